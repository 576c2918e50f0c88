#!/usr/bin/env bash
# Builds tavo (release) and runs the examples in build/sample: compiles the sums, expression,
# JSON-like and INI grammars, parses their sample texts, parses faulty texts with saved tables,
# and shows one parse tree and one error report.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
tavo_need g++ cmake make
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTAVO_TESTS=OFF >/dev/null
cmake --build build -j"$(tavo_jobs)" --target tavo
out=build/sample
rm -rf "$out"
mkdir -p "$out"
cp examples/*.GR examples/*.TXT "$out"/
cd "$out"
# The reports draw their trees with code page 437 box characters; shown here in UTF-8.
show() {
  echo "---- $1"
  if command -v iconv >/dev/null 2>&1; then iconv -f CP437 -t UTF-8 "$1"; else cat "$1"; fi
}
run() {
  echo "\$ tavo $*"
  ../tavo "$@" </dev/null
  echo
}
run SUMS.GR NUMS.TXT
run CALC.GR CALC.TXT
run CALC.LRS CALC_ERR.TXT
run JSON.GR JSON.TXT
run INI.GR INI.TXT
run INI.LRS INI_ERR.TXT
show CALC.PRS
show CALC_ERR.ERR
echo "All output files are in $(pwd)"
