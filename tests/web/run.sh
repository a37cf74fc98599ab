#!/usr/bin/env bash
# The browser step of ./test.sh: installs what the browser build and its tests need when missing
# (Debian's emscripten, chromium, firefox-esr, webkit2gtk-driver with its MiniBrowser, xvfb, node
# and npm, the test's npm packages from the lock file), builds web/dist with web/build.sh, runs
# the browser test in headless chromium, then the engine checks in WebKitGTK and Firefox.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

extra="emscripten python3-fonttools zopfli chromium firefox-esr webkit2gtk-driver xvfb"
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
status=0
node "$root/tests/web/run-test.mjs" "$root/web/dist" || status=1
node "$root/tests/web/engines.mjs" "$root/web/dist" webkit firefox || status=1
exit $status
