#!/usr/bin/env bash
# Builds tavo (release) and runs the examples in build/sample: compiles the sums, expression,
# JSON-like, INI and MINI grammars, parses their sample texts, parses faulty texts with saved tables,
# and shows one parse tree and one error report; then the options: a tree drawn in UTF-8
# (--utf8), the check mode (--check), the trees for tools (--tree=json) and a picture of the sums
# state machine (--dot, turned into SVG by Graphviz).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
tavo_need g++ cmake make graphviz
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
  ../tavo "$@" </dev/null || echo "(exit code $?)"
  echo
}
run SUMS.GR NUMS.TXT
run CALC.GR CALC.TXT
run CALC.LRS CALC_ERR.TXT
run JSON.GR JSON.TXT
run INI.GR INI.TXT
run INI.LRS INI_ERR.TXT
run MINI.GR MINI.TXT
show CALC.PRS
show CALC_ERR.ERR
echo
run --utf8 CALC.LRS CALC.TXT
echo "---- CALC.PRS (--utf8: the drawing is UTF-8 itself)"
head -n 16 CALC.PRS
echo
run --check CALC.LRS CALC.TXT CALC_ERR.TXT
run --tree=json SUMS.LRS NUMS.TXT
# Keywords are whole words and never names (WORDS): notable is a name, if is no name.
run --tree=sexp MINI.LRS MINI_NAMES.TXT
run --check MINI.LRS MINI_ERR.TXT
run --dot SUMS.GR
dot -Tsvg SUMS.DOT > SUMS.svg && echo "SUMS.svg: the state machine of the sums grammar"
echo "All output files are in $(pwd)"
