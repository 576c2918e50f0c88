#!/usr/bin/env bash
# Checks that the source folders depend on each other one way, as note [layers] in
# CMakeLists.txt states: support at the bottom; void (the grammar reader) and table (the compact
# table, its loader and engine form) on it; the compile (lr) on table and void; the parse
# (runtime) on table alone; the C++ interface (tavo) on both; the driver on top. A folder may use
# its own folder and the folders it stands on, never another.
#
#   scripts/layers.sh [ROOT]
#       the includes: a file of one folder may include headers of its own folder and of the
#       folders it stands on. ROOT: the source tree (default: the one of this script).
#   scripts/layers.sh --objects DIR...
#       the links: every object file below the DIRs (named FOLDER/FILE.o after the folder that
#       holds it, as CMake lays them out) may need only symbols that objects of its own folder,
#       of the folders it stands on or of no folder here define (the C and C++ libraries).
# Prints every include or symbol that runs the wrong way and exits non-zero when there is one.
set -euo pipefail

declare -A uses=(
  [support]=""
  [void]="support"
  [table]="support"
  [lr]="table void support"
  [runtime]="table support"
  [tavo]="runtime lr table void support"
  [driver]="tavo runtime lr table void support"
)

# may_use FOLDER OTHER: true when a file of FOLDER may use OTHER (a folder of the map).
may_use() {
  [[ "$1" == "$2" ]] && return 0
  local u
  for u in ${uses[$1]}; do [[ "$u" == "$2" ]] && return 0; done
  return 1
}

map_text() {
  local f
  for f in "${!uses[@]}"; do printf '%s:%s\n' "$f" "${uses[$f]}"; done
}

if [[ "${1:-}" == "--objects" ]]; then
  shift
  (( $# > 0 )) || { echo "layers: --objects needs a folder" >&2; exit 2; }
  # One line a symbol: FOLDER OBJECT KIND NAME, KIND D (a global definition), W (a weak or
  # common one: inline functions and templates, defined wherever used) or U (needed).
  listing=$(
    find "$@" -type f -name '*.o' -print0 | sort -z | while IFS= read -r -d '' obj; do
      folder=$(basename "$(dirname "$obj")")
      [[ -n "${uses[$folder]+set}" ]] || continue
      nm -P "$obj" | awk -v f="$folder" -v o="$folder/$(basename "$obj")" '
        $2 == "U" { print f, o, "U", $1; next }
        $2 ~ /^[TDBRGS]$/ { print f, o, "D", $1; next }
        $2 ~ /^[WVuvwC]$/ { print f, o, "W", $1 }'
    done)
  report=$(awk -v map="$(map_text)" '
    BEGIN {
      n = split(map, rows, "\n")
      for (i = 1; i <= n; i++) {
        split(rows[i], kv, ":"); m = split(kv[2], us, " ")
        ok[kv[1], kv[1]] = 1
        for (j = 1; j <= m; j++) ok[kv[1], us[j]] = 1
      }
    }
    $3 == "D" { if (!(($4) in where)) where[$4] = $2; folder_of[$4] = $1 }
    $3 != "U" { has[$4] = has[$4] " " $1 }
    $3 == "U" { need[++needs] = $0 }
    END {
      for (i = 1; i <= needs; i++) {
        split(need[i], w, " ")
        if (!(w[4] in where)) continue
        found = 0
        m = split(has[w[4]], fs, " ")
        for (j = 1; j <= m && !found; j++) found = (w[1], fs[j]) in ok
        if (!found) print w[2] ": needs " w[4] " defined in " where[w[4]]
      }
    }' <<<"$listing" | sort -u | c++filt)
  if [[ -n "$report" ]]; then
    echo "$report"
    echo "layers: an object needs a symbol that only a folder it may not use defines" >&2
    exit 1
  fi
  echo "layers: every object links with its own folder and the folders it stands on"
  exit 0
fi

root="${1:-$(dirname "$0")/..}"
bad=0
for dir in "${!uses[@]}"; do
  [[ -d "$root/$dir" ]] || continue
  while IFS= read -r -d '' file; do
    while IFS= read -r line; do
      # #include "FOLDER/NAME" or <FOLDER/NAME>
      if [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([A-Za-z0-9_]+)/ ]]; then
        to="${BASH_REMATCH[1]}"
        if [[ -n "${uses[$to]+set}" ]] && ! may_use "$dir" "$to"; then
          inc="${line#*include}"
          echo "${file#"$root"/}: includes ${inc#"${inc%%[![:space:]]*}"} from a folder it may not use"
          bad=1
        fi
      fi
    done < "$file"
  done < <(find "$root/$dir" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cc' -o -name '*.inc' \) -print0)
done
if (( bad )); then
  echo "layers: a folder includes only its own headers and those of the folders it stands on" >&2
  exit 1
fi
echo "layers: every include runs downwards"
