#!/usr/bin/env bash
# Compile time against bison: generates languages of several sizes and two shapes
# (bench/compile_gen.py), compiles each with TAVO (`tavo G.GR`, standard input from /dev/null)
# and the same language with bison (`bison -o /dev/null g.y`) in turn RUNS times, and prints the
# median wall time of each, the median of the pairs' ratios and how TAVO's time grows against the
# number of rules (the exponent k of time ~ rules^k from the row before of the same shape).
#   bench/compile.sh [BUILD_DIR [RUNS]]   (default: build-bench, 5 runs)
# A benchmark, not a test: the machine's other load shows in the times.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-5}
. "$root/scripts/deps.sh"
tavo_need bison python3 cmake g++
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVO_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target tavo -j"$(tavo_jobs)" >/dev/null
tavo=$(cd "$build" && pwd)/tavo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall time in seconds of one run of the command, in the current directory.
wall() {
  local t0 t1
  t0=$(date +%s.%N)
  "$@" </dev/null >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  t1=$(date +%s.%N)
  awk -v a="$t0" -v z="$t1" 'BEGIN { printf "%.4f", z - a }'
}

# The median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); printf "%.3f", (NR % 2) ? v[m] : (v[m] + v[m + 1]) / 2 }'; }

printf '%-22s %7s %9s %9s %7s %7s\n' grammar rules tavo_s bison_s ratio growth
last_shape= last_rules= last_time=
while read -r shape args; do
  dir=$work/${shape}_${args// /_}
  rules=$(python3 "$root/bench/compile_gen.py" "$shape" $args "$dir" | awk '{print $3}')
  cd "$dir"
  # TAVO and bison in turn, so that both see the same load; the ratio is the median of the
  # ratios of the pairs.
  ts=() bs=() rs=()
  for _ in $(seq "$runs"); do
    t1=$(wall "$tavo" G.GR)
    b1=$(wall bison -o /dev/null g.y)
    ts+=("$t1") bs+=("$b1")
    rs+=("$(awk -v t="$t1" -v b="$b1" 'BEGIN { printf "%.4f", (b > 0 ? t / b : 0) }')")
  done
  t=$(median "${ts[@]}")
  b=$(median "${bs[@]}")
  ratio=$(median "${rs[@]}")
  ratio=$(printf '%.2f' "$ratio")
  growth=-
  if [ "$shape" = "$last_shape" ]; then
    growth=$(awk -v t="$t" -v u="$last_time" -v r="$rules" -v s="$last_rules" \
      'BEGIN { if (u >= 0.002 && t > 0 && r > s) printf "%.2f", log(t / u) / log(r / s); else print "-" }')
  fi
  printf '%-22s %7d %9s %9s %7s %7s\n' "$shape ${args// /x}" "$rules" "$t" "$b" "$ratio" "$growth"
  last_shape=$shape last_rules=$rules last_time=$t
  cd "$work"
  rm -rf "$dir"
done <<'EOF'
expr 4 4 3
expr 8 10 12
expr 12 18 24
expr 16 30 50
expr 20 45 86
expr 30 45 90
expr 40 45 96
clause 10 3
clause 50 3
clause 100 4
clause 250 4
clause 400 4
EOF
