#!/usr/bin/env bash
# Checks that the includes of the source folders run one way: driver -> tavo -> runtime -> lr ->
# void -> support. A file of one folder may include headers of its own folder and of the folders
# below it, never of one above (tavo/, the C++ interface, sits above runtime/; the driver above
# both). Prints every include that runs upwards and exits non-zero when there is one.
#
#   scripts/layers.sh [ROOT]     ROOT: the source tree (default: the one of this script)
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
layers=(support void lr runtime tavo driver)

rank() {
  local i
  for i in "${!layers[@]}"; do
    if [[ "${layers[$i]}" == "$1" ]]; then echo "$i"; return; fi
  done
  echo -1
}

bad=0
for dir in "${layers[@]}"; do
  [[ -d "$root/$dir" ]] || continue
  own=$(rank "$dir")
  while IFS= read -r -d '' file; do
    while IFS= read -r line; do
      # #include "FOLDER/NAME" or <FOLDER/NAME>
      if [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([A-Za-z0-9_]+)/ ]]; then
        to=$(rank "${BASH_REMATCH[1]}")
        if (( to > own )); then
          inc="${line#*include}"
          echo "${file#"$root"/}: includes ${inc#"${inc%%[![:space:]]*}"} from a higher folder"
          bad=1
        fi
      fi
    done < "$file"
  done < <(find "$root/$dir" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cc' -o -name '*.inc' \) -print0)
done
if (( bad )); then
  echo "layers: includes must run driver -> tavo -> runtime -> lr -> void -> support" >&2
  exit 1
fi
echo "layers: every include runs downwards"
