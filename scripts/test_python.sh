#!/usr/bin/env bash
# Tests the Python package (python/): builds it for Debian's python3 into a staging folder and
# runs its pytest tests there, the trees and messages compared with the tavo program of
# build-test/ (scripts/test.sh builds it first); then builds it for the python3 first on PATH,
# when that is another interpreter, and runs the smoke test with it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
tavo_need python3 python3-dev python3-pytest python3-distributed python3-dask pybind11-dev
tavo_bin=${TAVO_BIN:-build-test/tavo}
[ -x "$tavo_bin" ] || { echo "scripts/test_python.sh: no tavo program at $tavo_bin" >&2; exit 1; }
./scripts/python.sh /usr/bin/python3 --target build-python/stage-debian
TAVO_BIN="$tavo_bin" PYTHONPATH=build-python/stage-debian \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests
first=$(command -v python3)
if [ "$("$first" -c 'import sys; print(sys.executable)')" != "$(/usr/bin/python3 -c 'import sys; print(sys.executable)')" ]; then
  ./scripts/python.sh "$first" --target build-python/stage-path
  PYTHONPATH=build-python/stage-path "$first" python/tests/smoke.py
fi
