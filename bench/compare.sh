#!/usr/bin/env bash
# Parse speed and memory side by side: TAVO's engine (bench_parse, lr_parse_open_n with the
# tree built), a client of the public interface as a user writes it (bench_client: Table::load,
# table.parse(text), a pre-order walk over children() with name() and text()), the flex+bison
# peer of ../shared/peers (bison_LANG_arena, the fairer one) and the floor (one pass over every
# byte), on the same generated texts, in paired runs (each program in turn). Every program
# computes the peers' checksum of its tree; the script checks that node counts and checksums
# agree, then prints one Markdown table of medians: wall time, CPU time (user + system: TAVO
# runs a helper thread on large texts, the peers do not), peak memory and their ratios to the
# peer.
#
#   bench/compare.sh [WORK_DIR]       (default: a new folder under /tmp, removed afterwards)
#   SIZES="10 100"  text sizes in MB (10^6 bytes)     SEED=1   generator seed
#   RUNS=5          paired runs per text (3 from 100 MB on, unless set)
#   PIN="12"        processors to run on (taskset; one processor for a one-processor run),
#                   default none
#   PEERS=...       the peers' folder (default ../shared/peers beside the checkout)
#   TOOLS=1         also the program: `tavo --check` and `tavo --tree=json` (output to
#                   /dev/null, so its writing is counted but no disk)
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
cmake --build "$build" --target tavo bench_parse bench_client -j"$(tavo_jobs)" >/dev/null
cd "$work"
for g in SUMS JSON; do
  "$build/tavo" "$peers/grammars/$g.GR" </dev/null >/dev/null
done

# One timed run: wall seconds (to the microsecond), CPU seconds (user + system) and peak KiB.
timed() {
  local t0=$EPOCHREALTIME
  /usr/bin/time -f "%U %S %M" -o "$work/time" "${pin[@]}" "$@" >/dev/null 2>/dev/null || true
  local t1=$EPOCHREALTIME
  read -r u sy m <"$work/time"
  echo "$(awk -v a="$t0" -v b="$t1" -v u="$u" -v s="$sy" 'BEGIN { printf "%.6f %.2f", b - a, u + s }') $m"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The programs, by key: the command before the text's name.
progs=(engine client peer floor)
[ -n "${TOOLS:-}" ] && progs=(engine client check tree peer floor)
declare -A label=([engine]="TAVO engine (bench_parse)" [client]="TAVO public interface (bench_client)"
                  [check]="tavo --check" [tree]="tavo --tree=json" [peer]="bison_LANG_arena"
                  [floor]="floor")
command_of() {  # key lang table
  case $1 in
    engine) echo "env TAVO_CHECKSUM=1 $build/bench/bench_parse $3" ;;
    client) echo "$build/bench/bench_client $3" ;;
    check) echo "$build/tavo --check $3" ;;
    tree) echo "$build/tavo --tree=json $3" ;;
    peer) echo "$work/peers/bison_$2_arena" ;;
    floor) echo "$work/peers/floor" ;;
  esac
}

echo "| text | MB | program | wall s | CPU s | MiB | wall / peer | CPU / peer | memory / peer | MB/s | nodes | tree |"
echo "|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---|"
for size in $SIZES; do
  for lang in sums json; do
    text=$work/$lang-$size.txt
    "$work/peers/gen" "$lang" "$size" "$SEED" >"$text"
    bytes=$(stat -c %s "$text")
    table=$work/$(echo "$lang" | tr a-z A-Z).LRS
    runs=${RUNS:-}
    [ -z "$runs" ] && { [ "$size" -ge 100 ] && runs=3 || runs=5; }
    # The trees: node count and checksum of each program, from one run each.
    "$work/peers/bison_${lang}_arena" "$text" >"$work/peer.out"
    pn=$(awk '{ print $2 }' "$work/peer.out")
    pc=$(awk '{ print $6 }' "$work/peer.out")
    declare -A nodes=() trees=()
    TAVO_CHECKSUM=1 "$build/bench/bench_parse" "$table" "$text" >"$work/engine.out"
    nodes[engine]=$(sed -n 's/.* \([0-9]*\) nodes ok.*/\1/p' "$work/engine.out")
    ec=$(sed -n 's/.*checksum \([0-9a-f]*\).*/\1/p' "$work/engine.out")
    "$build/bench/bench_client" "$table" "$text" >"$work/client.out" 2>/dev/null || true
    nodes[client]=$(awk '{ print $2 }' "$work/client.out")
    cc=$(awk '{ print $4 }' "$work/client.out")
    nodes[peer]=$pn
    nodes[floor]=""; nodes[check]=""; nodes[tree]=""
    trees[peer]=""; trees[floor]=""; trees[check]=""; trees[tree]=""
    trees[engine]="same"
    [ "${nodes[engine]}" = "$pn" ] && [ "$ec" = "$pc" ] || trees[engine]="DIFFER (${nodes[engine]} $ec)"
    trees[client]="same"
    [ "${nodes[client]}" = "$pn" ] && [ "$cc" = "$pc" ] || trees[client]="DIFFER (${nodes[client]} $cc)"
    for k in "${progs[@]}"; do : >"$work/$k.wall"; : >"$work/$k.cpu"; : >"$work/$k.mem"; done
    for _ in $(seq "$runs"); do
      for k in "${progs[@]}"; do
        # shellcheck disable=SC2046
        read -r w c m < <(timed $(command_of "$k" "$lang" "$table") "$text")
        echo "$w" >>"$work/$k.wall"; echo "$c" >>"$work/$k.cpu"; echo "$m" >>"$work/$k.mem"
      done
    done
    pw=$(median <"$work/peer.wall"); pcpu=$(median <"$work/peer.cpu"); pm=$(median <"$work/peer.mem")
    for k in "${progs[@]}"; do
      w=$(median <"$work/$k.wall"); c=$(median <"$work/$k.cpu"); m=$(median <"$work/$k.mem")
      name=${label[$k]/LANG/$lang}
      awk -v l="$lang" -v b="$bytes" -v name="$name" -v w="$w" -v c="$c" -v m="$m" -v pw="$pw" \
        -v pc="$pcpu" -v pm="$pm" -v n="${nodes[$k]}" -v tree="${trees[$k]}" -v floor="$([ "$k" = floor ] && echo 1)" 'BEGIN {
          mb = b / 1e6
          if (floor) { printf "| %s | %.0f | %s | %.3f | %.2f | %.0f | | | | %.0f | | |\n", l, mb, name, w, c, m / 1024, mb / w; exit }
          printf "| %s | %.0f | %s | %.3f | %.2f | %.0f | %.2f | %s | %.2f | %.0f | %s | %s |\n",
                 l, mb, name, w, c, m / 1024, w / pw, (pc > 0 ? sprintf("%.2f", c / pc) : "n/a"),
                 m / pm, mb / w, n, tree }'
    done
  done
done
