// Releases of the browser build for the offline tests: a served folder whose contents can be
// replaced by another release while the browser has the first one cached, as a host is updated.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const sealTool = path.join(here, '..', '..', 'web', 'tools', 'make_release.mjs');

// The release id a sealed build's page carries.
export function releaseOf(folder) {
  const page = fs.readFileSync(path.join(folder, 'index.html'), 'utf8');
  return /<meta name="emberline-release" content="([^"]*)">/.exec(page)?.[1] ?? null;
}

// A copy of `dist` as another release: its script first sets window.emberlineTestBuild to
// `marker`, so a page tells which release its script came from; sealed like web/build.sh does.
export function otherRelease(dist, marker) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), `emberline-release-${marker}-`));
  fs.cpSync(dist, folder, { recursive: true });
  const js = path.join(folder, 'emberline.js');
  fs.writeFileSync(js, `window.emberlineTestBuild = ${JSON.stringify(marker)};\n` + fs.readFileSync(js, 'utf8'));
  execFileSync(process.execPath, [sealTool, folder], { stdio: 'ignore' });
  return folder;
}

// A folder to serve, holding a copy of `from`; deploy(release) replaces its contents with another
// release's (every file of the old one goes) and returns the folder it came from.
export function servedCopy(from) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'emberline-served-'));
  const deploy = (release) => {
    for (const name of fs.readdirSync(folder)) fs.rmSync(path.join(folder, name), { recursive: true, force: true });
    fs.cpSync(release, folder, { recursive: true });
    return release;
  };
  deploy(from);
  return { folder, deploy, remove: () => fs.rmSync(folder, { recursive: true, force: true }) };
}
