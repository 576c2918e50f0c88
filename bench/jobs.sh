#!/bin/sh
# The speed-up of -j on many texts: parses N generated JSON texts (10 MB each, seeds 1 to N)
# with one compiled table in one run, with -j 1, 2, 4 and 8, and prints the wall time of each
# and its speed-up over -j 1. Every run writes the same reports (checked).
#   bench/jobs.sh [BUILD_DIR] [N] [MB]   (defaults: build-bench, 8 texts, 10 MB)
# The texts come from the peers' generator (../shared/peers, built into the work directory);
# set CPUS to run the parses on chosen processors only (for example CPUS=12-14, through taskset).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
n=${2:-8}
mb=${3:-10}
peers=${PEERS:-$root/../shared/peers}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVO_BENCH=ON -DTAVO_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target tavo -j4 >/dev/null
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make -s -C "$peers" B="$work/peers" "$work/peers/gen" >/dev/null
cd "$work"
texts=
for s in $(seq 1 "$n"); do
  "$work/peers/gen" json "$mb" "$s" > "t$s.txt"
  texts="$texts t$s.txt"
done
cp "$root/examples/JSON.GR" .
"$build/tavo" JSON.GR >/dev/null
run() {
  if [ -n "$CPUS" ]; then taskset -c "$CPUS" "$@"; else "$@"; fi
}
now() { date +%s.%N; }
echo "$n texts of $mb MB, $(nproc) processors${CPUS:+, run on $CPUS}"
# With the parse reports (.PRS) written, and with --check (the parses alone).
for mode in reports --check; do
  base=
  for j in 1 2 4 8; do
    rm -f ./*.PRS
    t0=$(now)
    if [ "$mode" = reports ]; then
      run "$build/tavo" -j "$j" JSON.LRS $texts >/dev/null
    else
      run "$build/tavo" --check -j "$j" JSON.LRS $texts
    fi
    t1=$(now)
    sum=$(cat ./*.PRS 2>/dev/null | md5sum)
    if [ -z "$base" ]; then
      base=$(awk "BEGIN { print $t1 - $t0 }")
      first=$sum
    fi
    [ "$sum" = "$first" ] || { echo "-j $j wrote other reports"; exit 1; }
    awk "BEGIN { w = $t1 - $t0; printf \"%-8s -j %d  %7.2f s  speed-up %5.2f\\n\", \"$mode\", $j, w, $base / w }"
  done
done
