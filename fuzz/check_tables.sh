#!/usr/bin/env bash
# Checks fuzz/tables.txt, the tables of the parse and step targets with the texts that seed
# them: every grammar of examples/ and examples/client/ is listed, every listed grammar compiles,
# and every text is accepted by its own table, or rejected when its name holds "_ERR". So a text
# that would seed the wrong table, or a new example that seeds none, fails the test suite.
#
#   fuzz/check_tables.sh TAVO_BINARY SOURCE_DIR
set -euo pipefail
tavo=$(realpath "$1")
src=$(realpath "$2")
list=$src/fuzz/tables.txt
work=$(mktemp -d "${TMPDIR:-/tmp}/tavo-fuzz-tables.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "fuzz/tables.txt: $*" >&2
  status=1
}

listed=$(awk '$1 !~ /^#/ && NF { print $1 }' "$list")
for g in "$src"/examples/*.GR "$src"/examples/client/*.GR; do
  [ -f "$g" ] || continue
  rel=${g#"$src"/}
  grep -qxF "$rel" <<<"$listed" || fail "$rel is not listed, so no texts seed its table"
done

n=0
while read -r g texts; do
  case "$g" in '' | '#'*) continue ;; esac
  n=$((n + 1))
  d=$work/$n
  mkdir "$d"
  if ! cp "$src/$g" "$d/" 2>/dev/null; then
    fail "table $((n - 1)): $g does not exist"
    continue
  fi
  (cd "$d" && "$tavo" "$(basename "$g")" </dev/null >"$d/compile.log" 2>&1) || true
  lrs=$(find "$d" -maxdepth 1 -name '*.LRS' | head -1)
  if [ -z "$lrs" ]; then
    fail "table $((n - 1)): $g does not compile: $(tail -1 "$d/compile.log")"
    continue
  fi
  [ -n "$texts" ] || fail "table $((n - 1)): $g has no texts"
  for t in $texts; do
    if [ ! -f "$src/$t" ]; then
      fail "table $((n - 1)): $t does not exist"
      continue
    fi
    case "$t" in *_ERR*) want=1 ;; *) want=0 ;; esac
    code=0
    "$tavo" --check "$lrs" "$src/$t" </dev/null >/dev/null 2>"$d/check.log" || code=$?
    [ "$code" -eq "$want" ] ||
      fail "table $((n - 1)): $t with $g exits $code, not $want: $(head -1 "$d/check.log")"
  done
done <"$list"
[ "$n" -gt 0 ] || fail "no table is listed"
exit $status
