// Seals a browser build as one release: names it by a hash of its files, writes that name into
// the page (<meta name="emberline-release">) and writes the offline worker (sw.js, from
// web/shell/sw.js) with the release's files and the SHA-256 of each, then writes a gzip copy
// (file.gz, by zopfli where it is installed: 4-8% smaller than gzip -9) of every file that
// compresses, for hosts that serve those. Run by web/build.sh; running it again on the same files
// gives the same release.
//   node web/tools/make_release.mjs <dist folder>
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.resolve(process.argv[2] || path.join(here, '..', 'dist'));
const WORKER = 'sw.js';
const META = /(<meta name="emberline-release" content=")[^"]*(">)/;

function filesOf(folder, prefix = '') {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((e) => {
    const rel = prefix + e.name;
    if (e.isDirectory()) return filesOf(path.join(folder, e.name), rel + '/');
    // A precompressed copy is another encoding of a file of the release, not a file of its own.
    return rel === WORKER || e.name.startsWith('.') || e.name.endsWith('.gz') ? [] : [rel];
  }).sort();
}

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

const files = filesOf(dist);
if (!files.includes('index.html')) throw new Error(`${dist} has no index.html`);
const pagePath = path.join(dist, 'index.html');
const page = fs.readFileSync(pagePath, 'utf8');
if (!META.test(page)) throw new Error('index.html has no <meta name="emberline-release">');

// The release's name covers every file, the page without its own name in it.
const whole = crypto.createHash('sha256');
for (const f of files) {
  const bytes = f === 'index.html' ? Buffer.from(page.replace(META, '$1$2')) : fs.readFileSync(path.join(dist, f));
  whole.update(`${f}\0${bytes.length}\0`).update(bytes);
}
const release = whole.digest('hex').slice(0, 16);
fs.writeFileSync(pagePath, page.replace(META, `$1${release}$2`));

const list = files.map((f) => ({ path: f, sha256: sha256(fs.readFileSync(path.join(dist, f))) }));
const template = fs.readFileSync(path.join(here, '..', 'shell', WORKER), 'utf8');
fs.writeFileSync(path.join(dist, WORKER), template.replace('__EMBERLINE_RELEASE__', release)
  .replace('__EMBERLINE_FILES__', JSON.stringify(list, null, 1).replace(/\n\s*/g, ' ')));

// The gzip copies, made again for every file (a copy left from another release would be served
// in its place). PNG is compressed already.
function gzipCopy(file) {
  try {
    execFileSync('zopfli', ['--gzip', file], { stdio: 'ignore' });
  } catch {
    fs.writeFileSync(file + '.gz', zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
  }
}
for (const old of fs.readdirSync(dist, { recursive: true }).filter((f) => f.endsWith('.gz'))) fs.rmSync(path.join(dist, old));
for (const f of [...files, WORKER].filter((name) => !name.endsWith('.png'))) gzipCopy(path.join(dist, f));
console.log(`release ${release}: ${files.length} files and ${WORKER}, with gzip copies`);
