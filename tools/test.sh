#!/usr/bin/env bash
# Builds the library and its tests with the `default` preset and runs the ctest
# suite (unit tests and packaging checks) but the tests of label `large`,
# which need several GB each (`ctest --preset large`, CI step `large`); exits
# nonzero on any failure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash tools/setup.sh
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"
cmake --workflow --preset default
