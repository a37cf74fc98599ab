#!/usr/bin/env bash
# Builds the browser version of the game into web/dist/ (index.html, emberline.js, emberline.wasm,
# emberline.data, the manifest, icons and the offline worker sw.js), ready for any static file
# server. Uses Debian's emscripten package; the build
# folder is build/web. Prints the size of each file, plain and after gzip -9.
#   web/build.sh [--debug]      --debug: unoptimised, with assertions (much larger)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/web"
dist="$root/web/dist"
type=Release
[ "${1:-}" = "--debug" ] && type=Debug

# Debian's emscripten runs its JavaScript tools with the system's node modules (acorn).
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# Compiler cache hits across checkouts in other folders (CI builds in a fresh clone).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
for tool in emcmake emcc python3 gzip; do
  if ! command -v "$tool" >/dev/null; then
    echo "web/build.sh: $tool is missing (apt-get install emscripten, or run tests/web/run.sh which installs it)" >&2
    exit 1
  fi
done
jobs=$(nproc 2>/dev/null || echo 2)

mkdir -p "$build"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" -DEMBER_TESTS=OFF -DEMBER_BENCH=OFF \
  -DEMBER_WEB_ASSETS="$build/assets" -DEMBER_WEB_ASSETS_STAMP="$build/assets.stamp" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }

# What the game loads at run time: its JSON (minified, the engine reads it the same), fonts and
# any other data files.
# The staged copy only replaces the previous one when something changed, so an unchanged
# package does not force a new link.
stage="$build/assets"
fresh="$build/assets.new"
rm -rf "$fresh"
mkdir -p "$fresh" "$build"
python3 - "$root/Assets" "$fresh" <<'PY'
import json, os, shutil, sys
src, dst = sys.argv[1], sys.argv[2]
# Notes, scripts and editor sources stay behind; everything else may be loaded by the game.
skip = {'.md', '.txt', '.py', '.sh', '.blend', '.blend1', '.psd', '.xcf', '.kra', '.aseprite', '.ase', '.svg'}

def strip_comments(text):
    # The engine's JSON reader allows // and /* */ comments; the package does not need them.
    out, i, n, in_string = [], 0, len(text), False
    while i < n:
        c = text[i]
        if in_string:
            out.append(c)
            if c == '\\' and i + 1 < n:
                out.append(text[i + 1])
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            out.append(c)
        elif text.startswith('//', i):
            while i < n and text[i] != '\n':
                i += 1
            continue
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            i = n if end < 0 else end + 2
            out.append(' ')
            continue
        else:
            out.append(c)
        i += 1
    return ''.join(out)
for folder, dirs, files in os.walk(src):
    dirs.sort()
    for name in sorted(files):
        ext = os.path.splitext(name)[1].lower()
        # The font licence travels with the font.
        if name.startswith('.') or (ext in skip and name != 'OFL.txt'):
            continue
        rel = os.path.relpath(os.path.join(folder, name), src)
        out = os.path.join(dst, rel)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        if ext == '.json':
            with open(os.path.join(folder, name), encoding='utf-8') as f:
                text = f.read()
            try:
                data = json.loads(strip_comments(text))
            except ValueError:
                shutil.copyfile(os.path.join(folder, name), out)  # the game reports it as it is
                continue
            with open(out, 'w', encoding='utf-8') as f:
                json.dump(data, f, ensure_ascii=False, separators=(',', ':'), allow_nan=False)
        else:
            shutil.copyfile(os.path.join(folder, name), out)
PY

if [ -d "$stage" ] && diff -rq "$stage" "$fresh" >/dev/null 2>&1; then
  rm -rf "$fresh"
else
  rm -rf "$stage"
  mv "$fresh" "$stage"
  touch "$build/assets.stamp"
fi
[ -f "$build/assets.stamp" ] || touch "$build/assets.stamp"

cmake --build "$build" -j "$jobs" --target emberline

rm -rf "$dist"
mkdir -p "$dist"
cp "$root/web/shell/index.html" "$root/web/shell/manifest.webmanifest" "$dist/"
cp -r "$root/web/icons" "$dist/icons"
for f in emberline.js emberline.wasm emberline.data; do
  cp "$build/app/$f" "$dist/$f"
done
# One release: its name in the page and the offline worker with the list of its files.
node "$root/web/tools/make_release.mjs" "$dist"

total=0
totalGz=0
printf '%-30s %10s %10s\n' file bytes gzip-9
while IFS= read -r f; do
  bytes=$(wc -c <"$dist/$f")
  gz=$(gzip -9 -c "$dist/$f" | wc -c)
  total=$((total + bytes))
  totalGz=$((totalGz + gz))
  printf '%-30s %10d %10d\n' "$f" "$bytes" "$gz"
done < <(cd "$dist" && find . -type f | sed 's|^\./||' | sort)
printf '%-30s %10d %10d\n' total "$total" "$totalGz"
echo "web/dist is ready: serve it with any static file server, e.g. node tests/web/serve.mjs web/dist"
