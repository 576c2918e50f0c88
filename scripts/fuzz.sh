#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan and UBSan) in build-fuzz/ and runs each
# for SECONDS (default 60) on its corpus: grammar (the compile), table (the table loader and a
# parse), parse (texts with the tables of fuzz/tables.txt), void (the void-language reader),
# step (the stepping interface with break points the input picks) and api (the C++ interface
# and the tree and check printers: a grammar compiled in memory, then a text). Two targets run
# at a time, one process each. Prints executions, coverage and findings per target and exits
# non-zero on any finding; the reproducers stay in build-fuzz/findings/TARGET/.
#
#   scripts/fuzz.sh [SECONDS]            all targets
#   FUZZ_TARGETS="grammar void" scripts/fuzz.sh 600
#
# The corpus of each target grows in build-fuzz/corpus/TARGET/ from run to run; the seeds are
# made afresh in build-fuzz/seeds/TARGET/ from examples/, tests/, fuzz/tables.txt (each table
# with its own texts) and fuzz/corpus/. Inputs that the memory budget rightly ends (runaway
# compiles, note [fuzz budget] in fuzz/fuzz_util.h) are not findings: they are kept in
# build-fuzz/runaway/TARGET/ and the target is started again for the rest of its time.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
tavo_need clang libclang-rt-dev cmake make

seconds=${1:-60}
case "$seconds" in '' | *[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;; esac
targets=${FUZZ_TARGETS:-grammar table parse void step api}
parallel=${FUZZ_PARALLEL:-2}
src=$PWD
B=$src/build-fuzz

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVO_FUZZ=ON -DTAVO_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(tavo_jobs)" >/dev/null

work=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}" )/tavo-fuzz-run.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- Seeds ---
rm -rf "$B/seeds"
mkdir -p "$B/seeds"/{grammar,table,parse,void,step,api}
grammars=$(ls examples/*.GR examples/client/*.GR tests/lr/golden/*/*.GR fuzz/tables/*.GR)
n=0
for g in $grammars fuzz/corpus/grammar/*; do
  [ -f "$g" ] || continue
  n=$((n + 1))
  cp "$g" "$B/seeds/grammar/seed-$n"
  cp "$g" "$B/seeds/void/seed-$n"
done
# Table images: the example tables without the 36 bytes of the area-file header.
(
  cd "$work"
  for g in $grammars; do
    d=$(mktemp -d "$work/t.XXXXXX")
    cp "$src/$g" "$d/"
    (cd "$d" && "$B/tavo" "$(basename "$g")" </dev/null >/dev/null 2>&1) || true
    for t in "$d"/*.LRS; do
      [ -f "$t" ] && tail -c +37 "$t" >"$B/seeds/table/$(basename "$g" .GR).img"
    done
    rm -rf "$d"
  done
)
# The tables of the parse and step targets: the first byte of an input picks one by its line in
# fuzz/tables.txt, and each is seeded with the texts listed beside it there. A step input has two
# more bytes, the seed of its break points: none, all of them, and two mixes. An api input is
# the grammar, a NUL and the text; the grammars of tests/ come with an empty text.
byte() { printf "\\$(printf %03o "$1")"; }
k=0
while read -r g texts; do
  case "$g" in '' | '#'*) continue ;; esac
  for t in $texts; do
    leaf=$(basename "$t")
    { byte "$k"; cat "$t"; } >"$B/seeds/parse/$leaf"
    for mix in 0-0 255-255 18-52 201-7; do
      { byte "$k"; byte "${mix%-*}"; byte "${mix#*-}"; cat "$t"; } >"$B/seeds/step/$leaf-$mix"
    done
    { cat "$g"; byte 0; cat "$t"; } >"$B/seeds/api/$leaf"
  done
  k=$((k + 1))
done <fuzz/tables.txt
for g in tests/lr/golden/*/*.GR; do
  { cat "$g"; byte 0; } >"$B/seeds/api/$(basename "$(dirname "$g")")-$(basename "$g")"
done
for f in fuzz/corpus/{table,parse,void,step,api}/*; do
  [ -f "$f" ] && cp "$f" "$B/seeds/$(basename "$(dirname "$f")")/"
done

# --- Runs ---
# run_target T: fuzzes T for $seconds (again after a runaway input) and writes its summary line.
run_target() {
  local t=$1 log="$B/logs/$1.log" start=$SECONDS left runs=0 execs=0 cov=0 code=0 n
  local dict=()
  case "$t" in grammar | void | api) dict=(-dict="$src/fuzz/grammar.dict") ;; esac
  rm -rf "$B/findings/$t"
  mkdir -p "$B/corpus/$t" "$B/findings/$t" "$B/runaway/$t"
  : >"$log"
  left=$seconds
  while [ "$left" -gt 0 ]; do
    runs=$((runs + 1))
    code=0
    (cd "$B/runaway/$t" && TAVO_FUZZ_WORK="$work" "$B/fuzz/fuzz_$t" -max_total_time="$left" \
      -timeout=25 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$B/findings/$t/" "${dict[@]}" "$B/corpus/$t" "$B/seeds/$t" \
      >>"$log.run" 2>&1) || code=$?
    n=$(grep -a 'stat::number_of_executed_units:' "$log.run" | tail -1 | grep -o '[0-9]*$' || true)
    [ -n "$n" ] || n=$(grep -ao '^#[0-9]*' "$log.run" | tail -1 | tr -d '#' || true)
    execs=$((execs + ${n:-0}))
    n=$(grep -ao 'cov: [0-9]*' "$log.run" | tail -1 | grep -o '[0-9]*' || true)
    [ -n "$n" ] && cov=$n
    local runaway=0
    grep -aq '^==tavo-fuzz== runaway input' "$log.run" && runaway=1
    cat "$log.run" >>"$log"
    rm -f "$log.run"
    [ "$code" -eq 0 ] && [ "$runaway" -eq 1 ] || break
    left=$((seconds - (SECONDS - start)))
  done
  local found
  found=$(find "$B/findings/$t" -type f | wc -l)
  if [ "$code" -ne 0 ] && [ "$found" -eq 0 ]; then found=1; fi
  printf '%-8s executions %-10s coverage %-6s findings %s%s\n' "$t" "$execs" "$cov" "$found" \
    "$([ "$found" -gt 0 ] && echo " (exit $code; see $B/findings/$t/ and $log)")" \
    >"$B/logs/$t.summary"
}

mkdir -p "$B/logs"
set -- $targets
while [ $# -gt 0 ]; do
  batch=()
  for _ in $(seq "$parallel"); do
    [ $# -gt 0 ] || break
    batch+=("$1")
    shift
  done
  for t in "${batch[@]}"; do run_target "$t" & done
  wait
done

status=0
for t in $targets; do
  cat "$B/logs/$t.summary"
  grep -q 'findings 0$' "$B/logs/$t.summary" || status=1
done
exit $status
