#!/usr/bin/env bash
# Builds the library with the `default` preset and runs examples/varo_demo.
# Arguments are handed to the demo program.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash tools/setup.sh
cmake --preset default
cmake --build --preset default
echo "---- build/default/examples/varo_demo $*"
build/default/examples/varo_demo "$@"
