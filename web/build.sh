#!/usr/bin/env bash
# Builds the browser version of the game into web/dist/ (index.html, emberline.js, emberline.wasm,
# emberline.data, the manifest, icons and the offline worker sw.js), ready for any static file
# server, with a gzip copy (file.gz) of each file that compresses. Uses Debian's emscripten
# package; the build folder is build/web. Prints the size of each file, plain and as it is sent
# gzipped.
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
for tool in emcmake emcc python3 gzip node; do
  if ! command -v "$tool" >/dev/null; then
    echo "web/build.sh: $tool is missing (apt-get install emscripten, or run tests/web/run.sh which installs it)" >&2
    exit 1
  fi
done
jobs=${EMBER_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The build's own npm packages (the JavaScript minifier), exactly as the lock file names them.
if [ ! -d "$root/web/node_modules/terser" ] || [ "$root/web/package-lock.json" -nt "$root/web/node_modules/.package-lock.json" ]; then
  if ! command -v npm >/dev/null; then
    echo "web/build.sh: npm is missing (apt-get install npm, or run tests/web/run.sh which installs it)" >&2
    exit 1
  fi
  (cd "$root/web" && npm ci --prefer-offline --no-audit --no-fund)
fi

# Replaces a packaged font by a copy holding only the characters the game takes from it, when
# font_subset proves the copy draws the same; otherwise the whole font stays. The copy is a
# modified version under the font's licence, so it carries its own family name (the licence
# reserves the original one) beside the original copyright and licence.
subset_font() {
  local font=$1 cut="$1.subset" codepoints
  codepoints=$(node "$build/tools/font_subset.js" codepoints "$font")
  if ! "$fontpython" - "$font" "$cut" "$codepoints" <<'PY'
import sys
from fontTools import subset
from fontTools.ttLib import TTFont
src, dst, codepoints = sys.argv[1], sys.argv[2], sys.argv[3]
options = subset.Options()
options.layout_features = ['kern']  # the font code reads pair kerning only
options.hinting = False             # the distance field bake ignores hinting
options.drop_tables += ['DSIG']
# The original's timestamps stay: a cut made now would stamp the time into the font (the
# release would differ between two builds of one tree).
font = TTFont(src, recalcTimestamp=False)
subsetter = subset.Subsetter(options)
subsetter.populate(unicodes=[int(u[2:], 16) for u in codepoints.split(',')])
subsetter.subset(font)
family, style = 'Emberline Display', font['name'].getDebugName(2) or 'Regular'
for record in font['name'].names:
    name = {1: family, 3: f'{family} {style} (subset)', 4: f'{family} {style}',
            6: f'{family.replace(" ", "")}-{style}', 16: family}.get(record.nameID)
    if name is not None:
        record.string = name
font.save(dst)
PY
  then
    echo "web/build.sh: could not cut down $font; it is packaged whole" >&2
    rm -f "$cut"
  elif node "$build/tools/font_subset.js" same "$font" "$cut" >/dev/null; then
    mv "$cut" "$font"
  else
    echo "web/build.sh: the cut-down $font draws differently; it is packaged whole" >&2
    rm -f "$cut"
  fi
}
# Debian's python3-fonttools cuts the fonts down (installed by scripts/deps.sh); a python3 found
# first on the PATH may not have it.
fontpython=python3
python3 -c 'import fontTools' 2>/dev/null || fontpython=/usr/bin/python3

mkdir -p "$build"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" -DEMBER_TESTS=OFF -DEMBER_BENCH=OFF \
  -DEMBER_WEB_ASSETS="$build/assets" -DEMBER_WEB_ASSETS_STAMP="$build/assets.stamp" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
# The font tool first: it runs the page's own font code (see web/tools/font_subset.cpp).
cmake --build "$build" -j "$jobs" --target font_subset

# What the game loads at run time: its JSON (minified, the engine reads it the same), fonts and
# any other data files.
# The staged copy only replaces the previous one when something changed, so an unchanged
# package does not force a new link.
stage="$build/assets"
fresh="$build/assets.new"
rm -rf "$fresh"
mkdir -p "$fresh" "$build"
python3 - "$root/Assets" "$fresh" <<'PY'
import json, os, shutil, sys, zlib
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
        elif ext == '.atlas':
            # A baked font atlas (engine/render/FontAtlasFile.h): its header, then a zlib stream.
            # The package holds that stream stored rather than deflated: the same pixels, read
            # alike, which the release's gzip of the whole package compresses far better.
            with open(os.path.join(folder, name), 'rb') as f:
                data = f.read()
            try:
                pixels = zlib.decompress(data[24:])
            except zlib.error:
                shutil.copyfile(os.path.join(folder, name), out)  # the game reports it as it is
                continue
            with open(out, 'wb') as f:
                f.write(data[:24] + zlib.compress(pixels, 0))
        else:
            shutil.copyfile(os.path.join(folder, name), out)
PY
# Fonts are cut down to the characters the game takes from them; the atlas baked beside each
# (Assets/fonts/*.atlas) still fits, since font_subset proves the glyph layout the same.
while IFS= read -r -d '' font; do
  subset_font "$font"
done < <(find "$fresh" -name '*.ttf' -print0)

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
for f in emberline.wasm emberline.data; do
  cp "$build/app/$f" "$dist/$f"
done
# The packager stamps the script with a random id of the package (read only by a preload cache,
# which the game does not use), so two builds of one tree differed; the id is made of the
# package's own hash instead.
uuid=$(sha256sum "$build/app/emberline.data" | cut -c1-32 | sed -E 's/(.{8})(.{4})(.{4})(.{4})(.{12})/\1-\2-\3-\4-\5/')
sed -E "s/\"package_uuid\":\"[0-9a-f-]{36}\"/\"package_uuid\":\"$uuid\"/" "$build/app/emberline.js" >"$build/emberline.stamped.js"
grep -q "\"package_uuid\":\"$uuid\"" "$build/emberline.stamped.js" ||
  { echo "web/build.sh: the package id in emberline.js was not found" >&2; exit 1; }
# The runtime and our page glue in one script, minified as a whole: every name inside it may be
# shortened and every function nothing calls dropped, since nothing outside the script reads
# them; only `Module`, which the page fills in before the script runs, keeps its name.
node "$root/web/node_modules/terser/bin/terser" "$build/emberline.stamped.js" --compress passes=2 \
  --mangle 'reserved=[Module]' --toplevel --output "$dist/emberline.js"
# One release: its name in the page and the offline worker with the list of its files.
node "$root/web/tools/make_release.mjs" "$dist"

total=0
totalGz=0
printf '%-30s %10s %10s\n' file bytes gzipped
while IFS= read -r f; do
  bytes=$(wc -c <"$dist/$f")
  # As it is sent: its precompressed copy where there is one, else after gzip -9.
  if [ -f "$dist/$f.gz" ]; then gz=$(wc -c <"$dist/$f.gz"); else gz=$(gzip -9 -c "$dist/$f" | wc -c); fi
  total=$((total + bytes))
  totalGz=$((totalGz + gz))
  printf '%-30s %10d %10d\n' "$f" "$bytes" "$gz"
done < <(cd "$dist" && find . -type f ! -name '*.gz' | sed 's|^\./||' | sort)
printf '%-30s %10d %10d\n' total "$total" "$totalGz"
echo "web/dist is ready: serve it with any static file server, e.g. node tests/web/serve.mjs web/dist"
