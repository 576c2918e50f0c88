#!/usr/bin/env bash
# The browser test of `tavo serve` (tests/browser/serve.test.mjs): Debian's chromium, headless,
# driven through puppeteer-core from npm, which downloads no browser. Usage:
#   scripts/browser_test.sh [BUILD_DIR]     # default build-test (scripts/test.sh builds it)
# TAVO_SCREENSHOT=FILE.png also takes the README's picture of the page on CALC.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
build="${1:-build-test}"
tavo_need chromium nodejs graphviz
command -v npm >/dev/null || tavo_need npm
said=$("$build/tavo" serve --port 70000 2>&1 || true)
if [[ "$said" != *"--port takes"* ]]; then
  echo "$build/tavo has no 'serve' (build it with libcpp-httplib-dev and nlohmann-json3-dev)" >&2
  exit 1
fi
(cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)
TAVO_BIN="$PWD/$build/tavo" node --test tests/browser/serve.test.mjs
