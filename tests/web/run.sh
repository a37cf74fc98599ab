#!/usr/bin/env bash
# The browser step of ./test.sh: installs what the browser build and its test need when missing
# (Debian's emscripten and chromium, node and npm, the test's npm packages from the lock file),
# builds web/dist with web/build.sh and runs the browser test in headless chromium.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

extra="emscripten chromium"
# node and npm may come from elsewhere than Debian's packages (whose npm conflicts with some
# node builds); only what is missing is asked for.
command -v node >/dev/null || extra="$extra nodejs"
command -v npm >/dev/null || extra="$extra npm"
EMBER_EXTRA_PACKAGES="$extra" "$root/scripts/deps.sh"

cd "$root/tests/web"
if [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  # playwright-core brings no browser of its own: the test drives Debian's chromium.
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefer-offline --no-audit --no-fund
fi

"$root/web/build.sh"
node "$root/tests/web/run-test.mjs" "$root/web/dist"
