#!/usr/bin/env bash
# Builds the program and runs the sample: compiles examples/SUMS.GR and parses examples/NUMS.TXT.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTAVO_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
out=build/sample
mkdir -p "$out"
cp examples/SUMS.GR examples/NUMS.TXT "$out"/
cd "$out"
../tavo SUMS.GR NUMS.TXT
