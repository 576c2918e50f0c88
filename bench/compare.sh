#!/usr/bin/env bash
# Parse speed and memory side by side: TAVO (bench_parse, the parse with the tree built) against
# the flex+bison peers of ../shared/peers (bison_LANG_arena, the fairer one) and the floor (one
# pass over every byte), on the same generated texts, in paired runs (TAVO, peer, floor, in
# turn). Checks that the node count and the checksum of the trees agree, then prints one
# Markdown table of medians and ratios.
#
#   bench/compare.sh [WORK_DIR]       (default: a new folder under /tmp, removed afterwards)
#   SIZES="10 100"  text sizes in MB (10^6 bytes)     SEED=1   generator seed
#   RUNS=5          paired runs per text (3 from 100 MB on, unless set)
#   PIN="12,13"     processors to run on (taskset), default none
#   PEERS=...       the peers' folder (default ../shared/peers beside the checkout)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
tavo_need g++ cmake make bison flex time
peers=${PEERS:-$root/../shared/peers}
if [ ! -f "$peers/Makefile" ]; then
  echo "compare.sh: the peers are not at $peers (set PEERS)" >&2
  exit 2
fi
SIZES=${SIZES:-"10 100"}
SEED=${SEED:-1}
if [ -n "${1:-}" ]; then
  work=$1
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
pin=()
[ -n "${PIN:-}" ] && pin=(taskset -c "$PIN")

# Builds: the peers into a folder of their own, TAVO's benchmark in Release.
make -s -C "$peers" B="$work/peers" all >&2
build=$root/build-bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVO_BENCH=ON -DTAVO_TESTS=OFF >/dev/null
cmake --build "$build" --target tavo bench_parse -j"$(tavo_jobs)" >/dev/null
cd "$work"
for g in SUMS JSON; do
  "$build/tavo" "$peers/grammars/$g.GR" </dev/null >/dev/null
done

# One timed run: wall seconds (to the microsecond) and peak KiB of the command.
timed() {
  local t0=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$work/time" "${pin[@]}" "$@" >"$work/out" 2>/dev/null || true
  local t1=$EPOCHREALTIME
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }') $(cat "$work/time")"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "| text | MB | TAVO s | peer s | TAVO/peer wall | TAVO MiB | peer MiB | TAVO/peer memory | TAVO MB/s | peer MB/s | floor MB/s | nodes | trees |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"
for size in $SIZES; do
  for lang in sums json; do
    text=$work/$lang-$size.txt
    "$work/peers/gen" "$lang" "$size" "$SEED" >"$text"
    bytes=$(stat -c %s "$text")
    table=$work/$(echo "$lang" | tr a-z A-Z).LRS
    runs=${RUNS:-}
    [ -z "$runs" ] && { [ "$size" -ge 100 ] && runs=3 || runs=5; }
    # The trees: node count and checksum of both, from one run each.
    TAVO_CHECKSUM=1 "$build/bench/bench_parse" "$table" "$text" >"$work/tavo.out"
    "$work/peers/bison_${lang}_arena" "$text" >"$work/peer.out"
    tn=$(sed -n 's/.* \([0-9]*\) nodes ok.*/\1/p' "$work/tavo.out")
    tc=$(sed -n 's/.*checksum \([0-9a-f]*\).*/\1/p' "$work/tavo.out")
    pn=$(awk '{ print $2 }' "$work/peer.out")
    pc=$(awk '{ print $6 }' "$work/peer.out")
    trees="same"
    [ "$tn" = "$pn" ] && [ "$tc" = "$pc" ] || trees="DIFFER (TAVO $tn $tc, peer $pn $pc)"
    : >"$work/t.wall"; : >"$work/t.mem"; : >"$work/p.wall"; : >"$work/p.mem"; : >"$work/f.wall"
    for _ in $(seq "$runs"); do
      read -r w m < <(timed "$build/bench/bench_parse" "$table" "$text")
      echo "$w" >>"$work/t.wall"; echo "$m" >>"$work/t.mem"
      read -r w m < <(timed "$work/peers/bison_${lang}_arena" "$text")
      echo "$w" >>"$work/p.wall"; echo "$m" >>"$work/p.mem"
      read -r w m < <(timed "$work/peers/floor" "$text")
      echo "$w" >>"$work/f.wall"
    done
    tw=$(median <"$work/t.wall"); pw=$(median <"$work/p.wall"); fw=$(median <"$work/f.wall")
    tm=$(median <"$work/t.mem"); pm=$(median <"$work/p.mem")
    awk -v l="$lang" -v b="$bytes" -v tw="$tw" -v pw="$pw" -v fw="$fw" -v tm="$tm" -v pm="$pm" \
      -v n="$tn" -v trees="$trees" 'BEGIN {
        mb = b / 1e6; fl = fw > 0 ? sprintf("%.0f", mb / fw) : "n/a"
        printf "| %s | %.0f | %.3f | %.3f | %.2f | %.0f | %.0f | %.2f | %.0f | %.0f | %s | %s | %s |\n",
               l, mb, tw, pw, tw / pw, tm / 1024, pm / 1024, tm / pm, mb / tw, mb / pw, fl, n, trees }'
  done
done
