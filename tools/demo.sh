#!/usr/bin/env bash
# Builds the library and the inspector varo-msg with the `default` preset,
# writes one sample of every message the library builds with `varo-msg demo`,
# shows one of them and checks the whole capture, then runs examples/varo_demo.
# Arguments are handed to varo_demo.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash tools/setup.sh
cmake --preset default -DVARO_BUILD_INSPECTOR=ON
cmake --build --preset default --target varo-msg varo_demo
tool=build/default/tools/varo-msg/varo-msg
samples=build/default/demo-messages
echo "---- $tool demo $samples"
"$tool" demo "$samples"
echo "---- $tool show $samples/browser_policy.msg"
"$tool" show "$samples/browser_policy.msg"
echo "---- $tool check --quiet $samples/capture.bin"
if "$tool" check --quiet "$samples/capture.bin"; then
  echo "every sample reads cleanly (exit status 0)"
else
  echo "check: exit status $? (1: warnings, 2: errors; run it without --quiet to see them)"
fi
echo "---- build/default/examples/varo_demo $*"
build/default/examples/varo_demo "$@"
