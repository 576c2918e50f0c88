#!/bin/sh
# Builds and runs the client example in a directory of its own:
#   examples/client/build.sh BUILD_DIR [TEXT]
# BUILD_DIR holds the built tavo and libtavo.a (for instance build/ of the README's commands).
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: build.sh BUILD_DIR [TEXT]}" && pwd)
text=${2:-$here/SUMS.TXT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/tavo" "$here/SUMS.GR" >/dev/null
g++ -std=c++20 -I"$root" -I"$root/runtime" -I. -DLRX_STRUCT='"SUMS.STR"' \
  "$here/sums_client.cc" -x c++ SUMS.CC -x none "$build/libtavo.a" -lpthread -o sums_client
./sums_client SUMS.LRS "$text"
