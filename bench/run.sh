#!/bin/sh
# Generates the benchmark texts (1, 10 and 100 MB of each language) and parses each in a process
# of its own, so that every line shows the peak memory of one parse.
#   bench/run.sh [BUILD_DIR]   (default: build-bench, configured with -DTAVO_BENCH=ON)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVO_BENCH=ON -DTAVO_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target bench_gen bench_parse -j4 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for lang in sums json; do
  case $lang in sums) gr=$root/examples/SUMS.GR ;; json) gr=$root/examples/JSON.GR ;; esac
  for mb in 1 10 100; do
    "$build/bench/bench_gen" $lang $mb $lang$mb.txt
    "$build/bench/bench_parse" "$gr" $lang$mb.txt
  done
done
