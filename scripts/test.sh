#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test
# (the Python package's too); then builds the library and the thread test with ThreadSanitizer
# and runs that.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
tavo_need g++ cmake make libgtest-dev libgmock-dev graphviz pkg-config \
  libcpp-httplib-dev nlohmann-json3-dev
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DTAVO_SANITIZE=ON >/dev/null
cmake --build build-test -j"$(tavo_jobs)"
ctest --test-dir build-test --output-on-failure -j"$(tavo_jobs)"
# The Python package, tested against the program just built.
./scripts/test_python.sh
# The playground's page in a real browser (headless chromium).
./scripts/browser_test.sh build-test
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DTAVO_SANITIZE_THREAD=ON >/dev/null
cmake --build build-tsan -j"$(tavo_jobs)" --target test_threads
TSAN_OPTIONS=halt_on_error=1 build-tsan/test_threads
# A short fuzzing run of every target (fuzz/), so that a regression the fuzzers find at once
# fails the tests too; scripts/fuzz.sh SECONDS runs longer campaigns.
./scripts/fuzz.sh "${TAVO_FUZZ_SECONDS:-20}"
