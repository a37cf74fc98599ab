// The browser build on a phone-sized touch screen in headless chromium: the page starts and
// draws the game, can be installed, a tap starts the level and a drag steers with the right
// coordinates, the screen stays on while playing, a hidden tab stops the game and its sound, the
// bot wins a level whose progress survives a reload, a new release and an offline reload, a
// storage that cannot be read is never written over, and the download fits its size budget.
// Prints one line per check, the start-up times and sizes, and "N passed, N failed".
//   node tests/web/run-test.mjs [dist folder=web/dist]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { LEVEL_FRAMES } from './limits.mjs';
import { decodePng } from './png.mjs';
import { otherRelease, releaseOf, servedCopy } from './releases.mjs';
import { startServer } from './serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.resolve(process.argv[2] || path.join(here, '..', '..', 'web', 'dist'));
const VIEW = { width: 390, height: 844, dpr: 2 };
// Bytes as sent gzipped (see gzipSizes). The first visit is what the page fetches itself: the
// page, the program, its package, the manifest and the icon it links (the offline worker then
// copies the whole release, the other icons too, mostly from the browser's HTTP cache). The
// first visit's budget is 550 KB (docs/web.md, "Budgets").
const FIRST_VISIT = ['index.html', 'emberline.js', 'emberline.wasm', 'emberline.data', 'manifest.webmanifest', 'icons/icon-192.png'];
const FIRST_VISIT_BUDGET = 550 * 1000;
const RELEASE_BUDGET = 1000 * 1000;
const GameState = { Ready: 1, Playing: 2, Pause: 3, Fail: 4, Complete: 5 };

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ` (${detail})` : ''}`);
  return ok;
}

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      const found = execFileSync('which', [name], { encoding: 'utf8' }).trim();
      if (found) return found;
    } catch {}
  }
  throw new Error('chromium is not installed (apt-get install chromium)');
}

// Asks `fn` in the page until it answers something truthy; throws with `what` after `ms`.
// An async `fn` is asked again until its promise gives a truthy answer: page.waitForFunction
// takes any promise for a truthy answer and would hand back its `false` at once.
async function waitFor(page, what, fn, arg, ms = 20000) {
  if (fn.constructor.name !== 'AsyncFunction') {
    try {
      const handle = await page.waitForFunction(fn, arg, { timeout: ms, polling: 50 });
      return await handle.jsonValue();
    } catch (e) {
      throw new Error(`timed out waiting for ${what}`);
    }
  }
  const end = Date.now() + ms;
  for (;;) {
    const answer = await page.evaluate(fn, arg);
    if (answer) return answer;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await browserFrames(page, 1);
  }
}

// Resolves after the page's next `n` animation frames (the browser's, whether or not the game
// steps in them).
const browserFrames = (page, n) => page.evaluate((count) => new Promise((resolve) => {
  let left = count;
  const next = () => (--left <= 0 ? resolve() : requestAnimationFrame(next));
  requestAnimationFrame(next);
}), n);

const state = (page) => page.evaluate(() => window.emberline.state());
const frames = (page) => page.evaluate(() => window.emberline.frames());

// Distinct colours of the screenshot (4 bits a channel, only colours covering at least 0.05% of
// the screen) and the share of the most common one.
async function lookAt(page, file, options = {}) {
  const png = await page.screenshot({ path: file, ...options });
  const { width, height, rgba } = decodePng(png);
  const counts = new Map();
  let warm = 0;
  const n = width * height;
  for (let i = 0; i < n; i++) {
    const r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2];
    const key = ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
    counts.set(key, (counts.get(key) || 0) + 1);
    if (r > 180 && r > b + 60) warm++;  // lava, embers, glow
  }
  let top = 0, distinct = 0;
  for (const c of counts.values()) {
    top = Math.max(top, c);
    if (c >= n * 0.0005) distinct++;
  }
  return { width, height, distinct, topShare: top / n, warm, hudTop: hudTop({ width, height, rgba }) };
}

// The top row of the settings gear (the HUD's orange at the top left), or -1.
function hudTop({ width, height, rgba }) {
  for (let y = 0; y < height * 0.3; y++) {
    let hits = 0;
    for (let x = 0; x < width * 0.25; x++) {
      const i = (y * width + x) * 4;
      if (rgba[i] > 200 && rgba[i + 1] > 90 && rgba[i + 1] < 190 && rgba[i + 2] < 90) hits++;
    }
    if (hits >= 3) return y;
  }
  return -1;
}

// Touch input through the browser's own input pipeline (real touchstart/move/end events).
class Finger {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
  }
  async send(type, x, y) {
    await this.cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
    });
  }
  // A tap holds the finger down over a few of the page's frames, as a player's does.
  async tap(x, y) {
    await this.send('touchStart', x, y);
    await browserFrames(this.page, 4);
    await this.send('touchEnd', x, y);
  }
}

// Where a UI control is on the page once it stands still (present and unmoved over five frames
// counted from this call), or null when it stays hidden. With `want` ('shown' or 'hidden') it
// waits for that as well, so a control still standing where it was before a tap took effect is
// not taken for the answer; when that never comes, the control as it is then.
async function settledPoint(page, path, what, want) {
  await page.evaluate((p) => { if (window.__settle) delete window.__settle[p]; }, path);
  const settled = waitFor(page, what, ([p, w]) => {
    const pt = window.emberline.uiPoint(p);
    const frame = window.emberline.state().frame;
    const key = pt ? `${pt.x.toFixed(1)},${pt.y.toFixed(1)}` : 'none';
    const seen = (window.__settle ||= {});
    if (!seen[p] || seen[p].key !== key) seen[p] = { key, since: frame };
    if (w === 'shown' && !pt) return false;
    if (w === 'hidden' && pt) return false;
    return frame >= seen[p].since + 5 && { pt };
  }, [path, want]).then((r) => r.pt);
  if (!want) return settled;
  return settled.catch(() => page.evaluate((p) => window.emberline.uiPoint(p), path));
}

// Real touch taps on the settings: the gear opens the panel and changes no setting, a switch
// flips once, the gear closes the panel again. (A finger that reached the UI both as a touch and
// as the pointer once counted twice: the gear opened and shut at once and the switches flipped
// back.)
async function checkSettingsByTouch(page, finger) {
  const gear = 'Setting/SettingBtn', music = 'Setting/SettingBtn/MusicBtn';
  const before = await state(page);
  const g = await settledPoint(page, gear, 'the settings gear');
  check('the settings gear is on the screen', g !== null);
  if (!g) return;
  await finger.tap(g.x, g.y);
  const m = await settledPoint(page, music, 'the music switch to settle', 'shown');
  let s = await state(page);
  check('a touch tap on the gear opens the settings and changes no setting',
        m !== null && s.music === before.music && s.vibrator === before.vibrator,
        `music switch ${m ? 'shown' : 'hidden'}, music ${before.music} -> ${s.music}, vibration ${before.vibrator} -> ${s.vibrator}`);
  if (!m) return;
  // Each tap flips the switch once: off, then on again (so the rest of the test has music).
  const flips = [];
  for (const want of [1 - before.music, before.music]) {
    await finger.tap(m.x, m.y);
    await waitFor(page, 'the music setting to change',
                  (w) => window.emberline.state().music === w, want, 5000).catch(() => {});
    // A second flip would come within the same tap's frames: give it those frames.
    const f = (await state(page)).frame;
    await waitFor(page, 'a few frames', (f0) => window.emberline.state().frame >= f0 + 10, f);
    flips.push((await state(page)).music);
  }
  s = await state(page);
  check('a touch tap on a switch flips it once', flips[0] === 1 - before.music && flips[1] === before.music &&
        s.vibrator === before.vibrator, `music ${before.music} -> ${flips.join(' -> ')}`);
  await finger.tap(g.x, g.y);
  const gone = await settledPoint(page, music, 'the switches to slide away', 'hidden');
  s = await state(page);
  check('a touch tap on the gear closes the settings', gone === null && s.gameState === before.gameState,
        `music switch ${gone ? 'still shown' : 'hidden'}, state ${before.gameState} -> ${s.gameState}`);
}

// Chromium's own check that the page can be put on the home screen, and the manifest's look.
async function checkInstallable(page, cdp) {
  const { installabilityErrors: errors } = await cdp.send('Page.getInstallabilityErrors');
  check('the game can be installed (no installability errors)', errors.length === 0,
        errors.map((e) => e.errorId).join(', '));
  const m = await page.evaluate(async () => {
    const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
    const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;
    return {
      manifest,
      page: getComputedStyle(document.body).backgroundColor,
      theme: document.querySelector('meta[name="theme-color"]').content,
      background: rgb(manifest.background_color),
    };
  });
  check('the manifest: standalone, portrait, the loading screen\'s colours',
        m.manifest.display === 'standalone' && m.manifest.orientation === 'portrait' &&
        m.background === m.page && m.manifest.theme_color === m.theme,
        `${m.manifest.display}, ${m.manifest.orientation}, background ${m.background} on a ${m.page} page`);
}

// Hides or shows the tab as the browser would tell the page.
function setHiddenOn(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Asks the page's offline worker registration for an update, as a browser does by itself at a
// start, and follows the new worker's states until it is 'installed' (waiting for the old
// release's pages to close). An install that fails ('redundant') is asked for again, twice at
// most. Resolves to { installed, states } at the latest after `ms`.
function newReleaseInstalled(page, ms) {
  return page.evaluate(async (limit) => {
    const registration = await navigator.serviceWorker.getRegistration();
    const states = [];
    return new Promise((resolve) => {
      let asks = 0;
      const finish = (installed) => {
        clearTimeout(timer);
        resolve({ installed, states });
      };
      const timer = setTimeout(() => finish(false), limit);
      const ask = () => {
        asks++;
        registration.update().catch((e) => states.push(`update failed: ${e.message}`));
      };
      const follow = (worker) => {
        states.push(worker.state);
        if (worker.state === 'installed') return finish(true);
        worker.addEventListener('statechange', () => {
          states.push(worker.state);
          if (worker.state === 'installed') finish(true);
          else if (worker.state === 'redundant' && asks < 3) ask();
        });
      };
      registration.addEventListener('updatefound', () => follow(registration.installing));
      if (registration.waiting) follow(registration.waiting);
      else if (registration.installing) follow(registration.installing);
      else ask();
    });
  }, ms);
}

// Waits until the offline worker of `release` is the active one (it takes over once no page of
// the old release is open); true when it is, false after `ms`.
async function releaseActivated(context, release, ms) {
  const mine = async (worker) => worker.evaluate(async (want) => {
    // RELEASE is the worker script's own constant; its state is the worker's own.
    if (typeof RELEASE === 'undefined' || RELEASE !== want) return null;
    if (self.serviceWorker.state === 'activated') return true;
    return new Promise((resolve) => self.serviceWorker.addEventListener('statechange', () => {
      if (self.serviceWorker.state === 'activated') resolve(true);
      else if (self.serviceWorker.state === 'redundant') resolve(false);
    }));
  }, release).catch(() => null);
  let timer;
  const late = new Promise((resolve) => { timer = setTimeout(() => resolve(false), ms); });
  const found = (async () => {
    for (const worker of context.serviceWorkers()) {
      const answer = await Promise.race([mine(worker), late]);
      if (answer !== null) return answer;
    }
    return false;
  })();
  const answer = await Promise.race([found, late]);
  clearTimeout(timer);
  return answer;
}

// Every file of the release (what the offline copy downloads too) as it is sent: its
// precompressed copy (file.gz) where the build made one, else after gzip -9.
function gzipSizes() {
  const files = fs.readdirSync(dist, { recursive: true })
    .filter((f) => !f.endsWith('.gz') && fs.statSync(path.join(dist, f)).isFile()).sort();
  const sizes = {};
  let total = 0;
  for (const f of files) {
    const bytes = fs.readFileSync(path.join(dist, f));
    const copy = path.join(dist, f + '.gz');
    const gz = fs.existsSync(copy) ? fs.statSync(copy).size : zlib.gzipSync(bytes, { level: 9 }).length;
    sizes[f] = { bytes: bytes.length, gzip: gz, precompressed: fs.existsSync(copy) };
    total += gz;
  }
  return { sizes, total };
}

// Debian's chromium, headless with a new profile in `userData`, as a 390x844 touch phone at 2
// device pixels a CSS pixel.
const asRoot = process.getuid?.() === 0;
function launchPhone(userData) {
  return chromium.launchPersistentContext(userData, {
    executablePath: findChromium(),
    headless: true,
    // Chromium's sandbox cannot run as root; as anyone else it stays on.
    chromiumSandbox: !asRoot,
    args: [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync',
      // WebGL 2 on the CPU rasteriser: the machine has no GPU.
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      // Sound may start only after a touch; the test touches like a player would.
      '--autoplay-policy=user-gesture-required',
    ],
    viewport: { width: VIEW.width, height: VIEW.height },
    deviceScaleFactor: VIEW.dpr,
    isMobile: true,
    hasTouch: true,
  });
}

// A first visit on a new profile until the offline copy is kept: the page's own downloads, then
// the offline worker's copy of the whole release, which takes the files the page fetched from the
// browser's HTTP cache. So the page, the program, its package and the manifest are sent once (the
// page once more under its own name, as the worker asks for index.html and the player for the
// folder), and every other file at least once (the browser fetches the icon it shows for itself,
// again whenever it likes).
async function checkFirstVisitDownload() {
  const { server, url, sent } = await startServer(dist, 0);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'emberline-first-'));
  const context = await launchPhone(profile);
  try {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(url);
    const kept = await waitFor(page, 'the offline copy', async () => {
      const r = await navigator.serviceWorker.ready;
      return r.active && (await caches.keys()).length === 1 && (await (await caches.open((await caches.keys())[0])).keys()).length;
    }, undefined, 60000).catch(() => 0);
    const release = fs.readdirSync(dist, { recursive: true })
      .filter((f) => !f.endsWith('.gz') && fs.statSync(path.join(dist, f)).isFile()).map((f) => '/' + f.split(path.sep).join('/'));
    const once = ['/index.html', '/emberline.js', '/emberline.wasm', '/emberline.data', '/manifest.webmanifest'];
    const twice = once.filter((f) => (sent.get(f)?.count ?? 0) > 1);
    const missing = release.filter((f) => !sent.has(f));
    const bytes = [...sent.values()].reduce((sum, t) => sum + t.bytes, 0);
    console.log(`download of a first visit with its offline copy: ${bytes} bytes sent`);
    // The worker is a file of the release too, but not one of its copy.
    check('a first visit with its offline copy downloads the page, the program and its package once',
          kept === release.filter((f) => f !== '/sw.js').length &&
          twice.length === 0 && missing.length === 0,
          `${kept} files kept${twice.length ? `; sent twice: ${twice.join(', ')}` : ''}${missing.length ? `; never sent: ${missing.join(', ')}` : ''}`);
  } finally {
    await context.close().catch(() => {});
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The screens a player sees, photographed in the browser at the phone's size (390x844 CSS pixels,
// drawn at 2 device pixels each) on a new profile: ready, play with the hint, paused by the
// settings, low power, failed with its reason, a won level with its counter counting, and the
// notice on a screen turned on its side. Every step waits on the game's state; each picture is
// checked to show the game. Written as web_<screen>_390x844.png into `folder`.
async function photographScreens(url, folder, watch) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'emberline-screens-'));
  const context = await launchPhone(profile);
  try {
    const page = context.pages()[0] || (await context.newPage());
    watch(page);
    const finger = new Finger(page, await context.newCDPSession(page));
    const cx = VIEW.width / 2, cy = VIEW.height * 0.7;
    const inState = (want, what, ms = 30000) => waitFor(page, what, (w) => {
      const st = window.emberline && window.emberline.state();
      return st && st.gameState === w && st;
    }, want, ms).catch(() => null);
    // Until `seconds` more of game time have passed (the game's clock, whatever the frame rate).
    const gameSeconds = async (seconds) => {
      const from = (await state(page)).gameTime;
      return waitFor(page, `${seconds} s of game time`, (t) => window.emberline.state().gameTime >= t && window.emberline.state(),
                     from + seconds, 60000).catch(() => null);
    };
    // The game's own screenshot key (1) stops its clock while the browser takes the picture, and
    // key 2 lets it run again: the picture is the state just checked.
    const showsGame = (look) => look.distinct >= 8 && look.topShare < 0.9;
    const photograph = async (name, ok, detail, judge = showsGame) => {
      await page.keyboard.press('1');
      await browserFrames(page, 3);
      const look = await lookAt(page, path.join(folder, `web_${name}_390x844.png`), { scale: 'css' });
      await page.keyboard.press('2');
      check(`screenshot ${name}: ${detail}`, ok && judge(look),
            `${look.width}x${look.height}, ${look.distinct} colours`);
    };

    await page.goto(url);
    await waitFor(page, 'the first frames', () => window.emberline && window.emberline.frames() >= 10);
    await settledPoint(page, 'Setting/SettingBtn', 'the settings gear').catch(() => null);
    let s = await state(page);
    await photograph('ready', s.gameState === GameState.Ready, 'the level waits for a touch');

    await finger.tap(cx, cy);
    s = (await inState(GameState.Playing, 'the level to start')) && (await gameSeconds(1.5));
    await photograph('hint', s && s.gameState === GameState.Playing, 'play begins with the hint');

    const gear = await settledPoint(page, 'Setting/SettingBtn', 'the settings gear').catch(() => null);
    if (gear) await finger.tap(gear.x, gear.y);
    await settledPoint(page, 'Setting/SettingBtn/MusicBtn', 'the settings to open', 'shown');
    s = await state(page);
    await photograph('pause', gear && s.gameState === GameState.Pause, 'paused by the settings');
    if (gear) await finger.tap(gear.x, gear.y);
    await settledPoint(page, 'Setting/SettingBtn/MusicBtn', 'the settings to close', 'hidden');
    if ((await state(page)).gameState === GameState.Pause) await finger.tap(cx, cy);  // TAP TO RESUME

    // Left alone, the stream eats the first stone only, runs low and then out of power.
    s = await waitFor(page, 'low power', () => { const st = window.emberline.state(); return st.lowPower && st; },
                      undefined, 120000).catch(() => null);
    s = s && (await gameSeconds(0.5));
    await photograph('lowpower', s && s.lowPower && s.gameState === GameState.Playing, 'the power runs low');
    s = (await inState(GameState.Fail, 'the level to fail', 120000)) && (await gameSeconds(1.0));
    await photograph('fail', s && s.gameState === GameState.Fail, 'failed, with its reason');

    // A won level (the developer key F5 completes it), its reward claimed: the coins fly into
    // the counter, which counts up.
    await page.goto(url);
    await waitFor(page, 'the game again', () => window.emberline && window.emberline.frames() >= 10);
    await settledPoint(page, 'Setting/SettingBtn', 'the settings gear').catch(() => null);
    await finger.tap(cx, cy);
    await inState(GameState.Playing, 'the level to start again');
    await page.keyboard.press('F5');
    await inState(GameState.Complete, 'the level complete');
    // The panel comes in after the level's end plays out.
    await waitFor(page, 'the reward button', () => window.emberline.uiPoint('Complete/CompleteBtn') !== null, undefined, 60000)
      .catch(() => {});
    const claim = await settledPoint(page, 'Complete/CompleteBtn', 'the reward button').catch(() => null);
    const coinsBefore = (await state(page)).money;
    if (claim) await finger.tap(claim.x, claim.y);
    s = await gameSeconds(0.2);
    await photograph('complete', claim && s && s.gameState === GameState.Complete, 'won, the coins counted in');
    s = await waitFor(page, 'the reward saved', (m) => { const st = window.emberline.state(); return st.money > m && st; },
                      coinsBefore, 30000).catch(() => null);
    check('the claimed reward reaches the saved coins', s !== null, s ? `coins ${coinsBefore} -> ${s.money}` : `coins ${coinsBefore}`);

    // The phone turned on its side: the run holds and the notice asks to turn it back.
    await page.setViewportSize({ width: VIEW.height, height: VIEW.width });
    await waitFor(page, 'the canvas on its side', (w) => window.emberline.state().width === w, VIEW.height * VIEW.dpr, 10000)
      .catch(() => {});
    const f = (await state(page)).frame;
    s = await waitFor(page, 'the notice drawn', (f0) => {
      const st = window.emberline.state();
      return st.turnNotice && st.frame >= f0 + 20 && st;
    }, f, 30000).catch(() => null);
    // The notice covers the game: a dark screen with the phone drawn in the lava's orange.
    await photograph('landscape', s !== null, 'the notice on a screen on its side',
                     (look) => look.width > look.height && look.topShare > 0.6 && look.warm > 500);
  } finally {
    await context.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  if (!fs.existsSync(path.join(dist, 'index.html'))) throw new Error(`${dist} has no build; run web/build.sh`);

  const { sizes, total } = gzipSizes();
  const firstVisit = FIRST_VISIT.reduce((sum, f) => sum + (sizes[f]?.gzip ?? 0), 0);
  for (const [f, s] of Object.entries(sizes)) {
    console.log(`size ${f}: ${s.bytes} bytes, ${s.gzip} ${s.precompressed ? 'as its precompressed copy' : 'after gzip -9'}`);
  }
  console.log(`download, gzipped: first visit ${firstVisit} bytes, the whole release ${total} bytes`);
  const stale = Object.entries(sizes).filter(([f, s]) => s.precompressed &&
    !zlib.gunzipSync(fs.readFileSync(path.join(dist, f + '.gz'))).equals(fs.readFileSync(path.join(dist, f))));
  check('every precompressed copy holds its file', stale.length === 0, stale.map(([f]) => f).join(', '));
  check('every file of the first visit is in the build', FIRST_VISIT.every((f) => sizes[f]), FIRST_VISIT.filter((f) => !sizes[f]).join(', '));
  check(`the first visit's download is under ${FIRST_VISIT_BUDGET / 1000} KB after gzip`, firstVisit < FIRST_VISIT_BUDGET,
        `${firstVisit} bytes`);
  check('the whole release is under 1 MB after gzip', total < RELEASE_BUDGET, `${total} bytes`);

  await checkFirstVisitDownload();

  // Served from a copy, so a test can put another release in its place as a host is updated.
  const served = servedCopy(dist);
  const { server, url } = await startServer(served.folder, 0);
  const userData = fs.mkdtempSync(path.join(os.tmpdir(), 'emberline-chromium-'));
  const context = await launchPhone(userData);
  // Records vibration requests (a headless browser has no motor).
  await context.addInitScript(() => {
    window.__vibrations = [];
    navigator.vibrate = function (pattern) {
      window.__vibrations.push(pattern);
      return true;
    };
  });

  const pageErrors = [];
  const watch = (page) => {
    page.on('pageerror', (e) => pageErrors.push(e.message));
    page.on('console', (m) => {
      if (m.type() === 'error') pageErrors.push(m.text());
      if (process.env.EMBER_WEB_TEST_VERBOSE) console.log(`  [page ${m.type()}] ${m.text()}`);
    });
  };
  const shots = fs.mkdtempSync(path.join(os.tmpdir(), 'emberline-shots-'));

  try {
    // ---- first visit: start, look, touch --------------------------------------------------------
    let page = context.pages()[0] || (await context.newPage());
    watch(page);
    await page.goto(url);
    await waitFor(page, 'the first frames', () => window.emberline && window.emberline.frames() >= 10);
    const times = await page.evaluate(() => window.emberline.times());
    const nav = await page.evaluate(() => {
      const e = performance.getEntriesByType('navigation')[0];
      return { domContentLoaded: e.domContentLoadedEventEnd, load: e.loadEventEnd };
    });
    let s = await state(page);
    console.log(
      `start-up (ms from navigation start): page loaded ${nav.load.toFixed(0)}, main ${times.main.toFixed(0)}, ` +
        `storage read ${times.storageRead.toFixed(0)}, first frame ${times.firstFrame.toFixed(0)} ` +
        `(session start ${s.sessionStartMs.toFixed(0)}, ` +
        `first frame step ${s.firstStepMs.toFixed(0)})`);
    const rate = await page.evaluate(() => ({ f: window.emberline.frames(), t: performance.now() }));
    const rate2 = await waitFor(page, 'thirty more frames', (f) => window.emberline.frames() >= f + 30 &&
                                { f: window.emberline.frames(), t: performance.now() }, rate.f);
    console.log(`frames per second: ${((1000 * (rate2.f - rate.f)) / (rate2.t - rate.t)).toFixed(1)}`);
    check('the saved data was read from the browser storage', (await page.evaluate(() => window.emberline.storage())) === 'ok');
    check('the canvas has the device pixels of the screen', s.width === VIEW.width * VIEW.dpr && s.height === VIEW.height * VIEW.dpr,
          `${s.width}x${s.height}`);
    check('the level waits for the first touch', s.gameState === GameState.Ready, `state ${s.gameState}`);
    check('C++ exceptions are caught in the browser build', await page.evaluate(() => window.emberline.exceptionsWork()));

    const look = await lookAt(page, path.join(shots, 'ready.png'));
    check('the screen shows the game (many colours, no single colour fills it, something glows)',
          look.distinct >= 8 && look.topShare < 0.9 && look.warm > 20,
          `${look.distinct} colours, top ${(100 * look.topShare).toFixed(1)}%, ${look.warm} warm pixels`);

    const cdp = await context.newCDPSession(page);
    await checkInstallable(page, cdp);
    const finger = new Finger(page, cdp);
    const cx = VIEW.width / 2, cy = VIEW.height * 0.7;
    await checkSettingsByTouch(page, finger);
    await finger.tap(cx, cy);
    s = await waitFor(page, 'the level to start after the tap',
                      (playing) => { const st = window.emberline.state(); return st.gameState === playing && st; },
                      GameState.Playing, 10000).catch(async () => state(page));
    check('a tap starts the level', s.gameState === GameState.Playing, `state ${s.gameState}`);
    const awake = await waitFor(page, 'the screen kept on', () => window.emberline.wakeLock() !== 'asking' && window.emberline.wakeLock())
      .catch(() => 'asking');
    check('the screen is kept on while playing', awake === 'held', awake);
    const audio = await page.evaluate(() => window.emberline.audioStates());
    check('the sound starts with the first touch', audio.length > 0 && audio.every((a) => a === 'running'), audio.join(','));

    // ---- a hidden tab stops the game and its sound at once -------------------------------------
    const setHidden = (hidden) => setHiddenOn(page, hidden);
    const before = (await state(page)).gameState;
    await setHidden(true);
    s = await state(page);
    check('a tab hidden during play pauses the level', before === GameState.Playing && s.gameState === GameState.Pause,
          `state ${before} -> ${s.gameState}`);
    const hiddenAudio = await page.evaluate(() => window.emberline.audioStates());
    const f0 = s.frame;
    // The browser keeps drawing frames (the tab is hidden only to the page): the game steps in none.
    await browserFrames(page, 20);
    const f1 = (await state(page)).frame;
    check('a hidden tab pauses the sound at once', s.hidden && s.audioPaused && hiddenAudio.every((a) => a !== 'running'),
          `paused ${s.audioPaused}, audio ${hiddenAudio.join(',')}`);
    check('a hidden tab stops the game', f1 === f0, `frames ${f0} -> ${f1}`);
    const asleep = await page.evaluate(() => window.emberline.wakeLock());
    check('the paused game lets the screen dim', asleep === 'released', asleep);
    await setHidden(false);
    s = await waitFor(page, 'the game to step again', (f) => {
      const st = window.emberline.state();
      return st.frame > f && st;
    }, f1, 10000).catch(async () => state(page));
    check('showing the tab again resumes the game and its sound', !s.hidden && !s.audioPaused && s.frame > f1,
          `frames ${f1} -> ${s.frame}`);
    await finger.tap(cx, cy);
    s = await waitFor(page, 'the level to resume after the tap',
                      (playing) => { const st = window.emberline.state(); return st.gameState === playing && st; },
                      GameState.Playing, 10000).catch(async () => state(page));
    check('a tap resumes the paused level', s.gameState === GameState.Playing, `state ${s.gameState}`);

    // Drag sideways and hold: the engine sees the finger held at the right pixel (origin lower
    // left). The level may end by now; only the input is judged.
    await finger.send('touchStart', cx, cy);
    for (let i = 1; i <= 6; i++) {
      await finger.send('touchMove', cx - 10 * i, cy);
      await browserFrames(page, 1);
    }
    const want = [(cx - 60) * VIEW.dpr, (VIEW.height - cy) * VIEW.dpr];
    // The engine takes the last move in its next step.
    s = await waitFor(page, 'the held finger at its last place', (w) => {
      const st = window.emberline.state();
      return st.held && Math.abs(st.pointer[0] - w[0]) <= 2 && Math.abs(st.pointer[1] - w[1]) <= 2 && st;
    }, want, 5000).catch(async () => state(page));
    check('a held finger is the pointer, in pixels from the lower left',
          s.held && Math.abs(s.pointer[0] - want[0]) <= 2 && Math.abs(s.pointer[1] - want[1]) <= 2,
          `held ${s.held} at ${s.pointer.map((v) => v.toFixed(0))}, expected ${want.map((v) => v.toFixed(0))}`);
    for (let i = 5; i >= -6; i--) {
      await finger.send('touchMove', cx - 10 * i, cy);
      await browserFrames(page, 1);
    }
    await finger.send('touchEnd', cx + 60, cy);
    s = await waitFor(page, 'the pointer released', () => {
      const st = window.emberline.state();
      return !st.held && st;
    }, undefined, 5000).catch(async () => state(page));
    check('lifting the finger releases the pointer', !s.held);
    const playing = await lookAt(page, path.join(shots, 'playing.png'));
    check('the game is still drawn while steering', playing.distinct >= 8 && playing.topShare < 0.9,
          `${playing.distinct} colours`);

    // ---- the bot wins a level; the progress is in the browser's storage ------------------------
    // A smaller screen for the bot's run: the level is the same and a software renderer draws it
    // several times faster. The run is bounded by frames, not by the machine's speed.
    await page.setViewportSize({ width: VIEW.width / 2, height: VIEW.height / 2 });
    const runStart = Date.now();
    await page.goto(url + '?autoplay&levels=1');
    const run = await waitFor(page, 'the bot to win a level or run out of frames', (most) => {
      const st = window.emberline.state();
      return st && ((st.level >= 1 && st.money > 0) || st.frame > most) && st;
    }, LEVEL_FRAMES, 900000);
    console.log(`the bot's level 1: ${((Date.now() - runStart) / 1000).toFixed(1)} s, ${run.frame} frames ` +
                `(at ${VIEW.width / 2}x${VIEW.height / 2})`);
    await page.setViewportSize({ width: VIEW.width, height: VIEW.height });
    await waitFor(page, 'the canvas back at the phone\'s size', (w) => window.emberline.state().width === w,
                  VIEW.width * VIEW.dpr, 10000).catch(() => {});
    await page.evaluate(() => window.emberline.persisted());
    const won = await page.evaluate(() => window.emberline.prefs());
    const level = won?.values?.Level?.int;
    const money = won?.values?.Money?.int;
    check('a won level and its coins are saved', level >= 1 && money > 0, `level ${level}, coins ${money}`);
    const vibrations = await page.evaluate(() => window.__vibrations.length);
    check('the game vibrates through the browser', vibrations > 0, `${vibrations} requests`);

    // ---- a reload finds the same progress ------------------------------------------------------
    // This visit's screen has a notch and a home bar: the insets the page reads from CSS
    // (env(safe-area-inset-*)) reach the engine in canvas pixels.
    await page.addInitScript(() => {
      document.addEventListener('DOMContentLoaded', () => {
        const style = document.createElement('style');
        style.textContent = '#safe-area-probe { padding-top: 47px !important; padding-bottom: 34px !important; }';
        document.head.appendChild(style);
      });
    });
    await page.goto(url);
    await waitFor(page, 'the reloaded page', () => window.emberline && window.emberline.frames() >= 5);
    s = await state(page);
    const again = await page.evaluate(() => window.emberline.prefs());
    check('the progress survives a reload', again?.values?.Level?.int === level && again?.values?.Money?.int === money,
          `level ${again?.values?.Level?.int}, coins ${again?.values?.Money?.int}`);
    check('the game runs with the saved progress', s.level === level && s.money === money, `level ${s.level}, coins ${s.money}`);
    const inset = s.safeArea;
    check('the safe area reaches the engine in pixels',
          inset.top === 47 * VIEW.dpr && inset.bottom === 34 * VIEW.dpr && inset.left === 0 && inset.right === 0,
          `top ${inset.top}, bottom ${inset.bottom}, left ${inset.left}, right ${inset.right}`);
    // The heads-up display in its place below the notch.
    await settledPoint(page, 'Setting/SettingBtn', 'the settings gear below the notch').catch(() => null);
    const notched = await lookAt(page, path.join(shots, 'notched.png'));
    check('the heads-up display moves below the notch', look.hudTop >= 0 &&
          Math.abs(notched.hudTop - (look.hudTop + inset.top)) <= 6,
          `gear top ${look.hudTop} without, ${notched.hudTop} with a ${inset.top} px notch`);

    // ---- another address of the game in the same tab, and back ---------------------------------
    await page.goto(url + '?seed=2');
    s = await waitFor(page, 'the game at another address',
                      () => window.emberline && window.emberline.frames() >= 10 && window.emberline.state(), undefined, 30000)
      .catch(() => null);
    check('another address of the game in the same tab starts the game', s && s.level === level, s ? `level ${s.level}` : 'no frames');
    await page.goBack();
    const back = await page.evaluate(() => (window.emberline ? window.emberline.frames() : 0));
    s = await waitFor(page, 'the game after going back',
                      (f) => window.emberline && window.emberline.frames() >= f + 10 && window.emberline.state(), back, 30000)
      .catch(() => null);
    check('going back starts the game again', s && s.level === level, s ? `level ${s.level}` : 'no frames');

    // ---- offline ---------------------------------------------------------------------------
    const releaseA = releaseOf(dist);
    const worker = await waitFor(page, 'the offline copy', async () => {
      const r = await navigator.serviceWorker.ready;
      return r.active && navigator.serviceWorker.controller && (await caches.keys());
    }, undefined, 60000).catch(() => null);
    check('the offline copy is kept under the name of the release', worker && worker.length === 1 &&
          worker[0] === `emberline-${releaseA}`, worker ? worker.join(', ') : 'no worker controls the page');

    // ---- a new release --------------------------------------------------------------------------
    // The host gets a new release while the game runs: it is fetched in the background, a reload
    // starts one release whole, and the next start runs the new one whole.
    const releaseB = releaseOf(served.deploy(otherRelease(dist, 'B')));
    const arrival = await newReleaseInstalled(page, 60000);
    check('a new release is fetched and checked in the background, then waits', arrival.installed,
          `the new worker went ${arrival.states.join(' -> ') || 'nowhere'}`);
    await page.reload();
    await waitFor(page, 'the game after the new release came', () => window.emberline && window.emberline.frames() >= 5);
    const whichRelease = () => page.evaluate(() => ({
      page: document.querySelector('meta[name="emberline-release"]').content,
      script: window.emberlineTestBuild || 'A',
    }));
    let running = await whichRelease();
    const whole = (r) => (r.page === releaseA && r.script === 'A') || (r.page === releaseB && r.script === 'B');
    check('a reload while a new release waits starts one release, whole', whole(running),
          `page ${running.page === releaseA ? 'A' : running.page === releaseB ? 'B' : running.page}, script ${running.script}`);
    // The game's last page closes, as a player leaves it: the new release takes over.
    await page.close();
    const activated = await releaseActivated(context, releaseB, 30000);
    page = await context.newPage();
    watch(page);
    await page.goto(url);
    s = await waitFor(page, 'the game of the new release', () => window.emberline && window.emberline.frames() >= 5 && window.emberline.state(),
                      undefined, 30000).catch(() => null);
    running = await whichRelease();
    const cachesNow = await page.evaluate(() => caches.keys());
    check('the next start runs the new release, whole, with the saved progress',
          activated && s && running.page === releaseB && running.script === 'B' && s.level === level && s.money === money,
          `new worker ${activated ? 'activated' : 'not activated'}, page ${running.page === releaseB ? 'B' : running.page}, ` +
          `script ${running.script}, level ${s?.level}, coins ${s?.money}`);
    check('the old release is no longer kept', cachesNow.length === 1 && cachesNow[0] === `emberline-${releaseB}`, cachesNow.join(', '));

    // ---- offline: the new release without a network ---------------------------------------------
    await context.setOffline(true);
    await page.reload();
    s = await waitFor(page, 'the game offline', () => window.emberline && window.emberline.frames() >= 5 && window.emberline.state(),
                      undefined, 30000).catch(() => null);
    check('offline, a reload starts the game with its saved progress', s && s.level === level && s.money === money,
          s ? `level ${s.level}, coins ${s.money}` : 'no frames');
    await context.setOffline(false);
    await page.close();

    // ---- a read of the saved data that never ends is said, with a retry ------------------------
    // (as when another page of the game holds the database). The first visit's read waits
    // forever; the retry loads the page again, whose read works.
    page = await context.newPage();
    watch(page);
    await page.addInitScript(() => {
      if (sessionStorage.getItem('emberline-test-stuck')) return;
      sessionStorage.setItem('emberline-test-stuck', '1');
      indexedDB.open = () => ({});  // a request that never answers
    });
    await page.goto(url);
    const stuck = await waitFor(page, 'the message about the slow storage', () => {
      const n = document.getElementById('notice');
      return n && !n.hidden && { text: n.innerText, storage: window.emberline.storage(), frames: window.emberline.frames() };
    }, undefined, 30000).catch(() => null);
    check('a read of the saved data that does not end is told to the player, the game waits',
          stuck && /saved progress/.test(stuck.text) && stuck.storage === 'loading' && stuck.frames === 0,
          stuck ? stuck.text.replace(/\s+/g, ' ').replace(/^ *EMBERLINE */, '').slice(0, 90) : 'no message');
    if (stuck) {
      const button = await page.evaluate(() => {
        const r = document.querySelector('#notice button').getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      const navigated = page.waitForEvent('load');
      await new Finger(page, await context.newCDPSession(page)).tap(button.x, button.y);
      await navigated;
      s = await waitFor(page, 'the game after trying again',
                        () => window.emberline && window.emberline.frames() >= 5 && window.emberline.state(), undefined, 30000)
        .catch(() => null);
      check('trying again starts the game with the saved progress', s && s.level === level && s.money === money,
            s ? `level ${s.level}, coins ${s.money}` : 'no frames');
    }
    await page.close();

    // ---- sound that never answers holds nothing up ---------------------------------------------
    // Without a sound device an audio context's resume() may never settle, and leaving the page
    // rejects what is pending: the game plays on and the page reports no error.
    page = await context.newPage();
    watch(page);
    await page.addInitScript(() => {
      AudioContext.prototype.resume = () => new Promise(() => {});
      AudioContext.prototype.suspend = () => Promise.reject(new DOMException('Navigated away from page', 'InvalidStateError'));
    });
    await page.goto(url);
    await waitFor(page, 'the page with silent sound', () => window.emberline && window.emberline.frames() >= 5);
    await new Finger(page, await context.newCDPSession(page)).tap(cx, cy);
    s = await waitFor(page, 'the level to start without sound',
                      (playing) => { const st = window.emberline.state(); return st.gameState === playing && st; },
                      GameState.Playing, 20000).catch(() => null);
    await setHiddenOn(page, true);
    await setHiddenOn(page, false);
    const silentErrors = await page.evaluate(() => window.emberline.errors());
    check('sound that never answers holds nothing up and raises no error', s && silentErrors.length === 0,
          s ? silentErrors.join(' | ') : 'the level did not start');
    await page.close();

    // ---- a storage that cannot be read is never written over -----------------------------------
    page = await context.newPage();
    watch(page);
    await page.addInitScript(() => {
      // The first open (the read at start) fails; later ones would work, so a page that saved
      // after a failed read would replace the player's progress.
      const open = indexedDB.open.bind(indexedDB);
      let first = true;
      indexedDB.open = function (...args) {
        if (first) {
          first = false;
          throw new Error('storage blocked for the test');
        }
        return open(...args);
      };
    });
    await page.goto(url);
    await waitFor(page, 'the page without storage', () => window.emberline && window.emberline.frames() >= 30);
    const broken = await page.evaluate(() => window.emberline.storage());
    // Play a little so the store has changes to write, then leave the page like a player.
    const cdp2 = await context.newCDPSession(page);
    await new Finger(page, cdp2).tap(cx, cy);
    await waitFor(page, 'some play without storage', (playing) => {
      const st = window.emberline.state();
      if (st.gameState !== playing) return false;
      window.__playedFrom ??= st.frame;
      return st.frame >= window.__playedFrom + 30;
    }, GameState.Playing, 20000).catch(() => {});
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    // Whatever copy to storage the hidden tab started is over.
    await page.evaluate(() => window.emberline.persisted());
    check('a failed read is reported as such', broken === 'failed', broken);
    await page.close();
    page = await context.newPage();
    watch(page);
    await page.goto(url);
    await waitFor(page, 'the page after the failed read', () => window.emberline && window.emberline.frames() >= 5);
    const kept = await page.evaluate(() => window.emberline.prefs());
    check('a failed read never overwrites the saved progress',
          kept?.values?.Level?.int === level && kept?.values?.Money?.int === money,
          `level ${kept?.values?.Level?.int}, coins ${kept?.values?.Money?.int}`);

    // ---- nothing went wrong on the way ---------------------------------------------------------
    check('no errors on the pages', pageErrors.length === 0, pageErrors.slice(0, 3).join(' | '));

    // ---- a browser without WebGL 2 says so on the page -----------------------------------------
    const plain = await chromium.launch({ executablePath: findChromium(), headless: true, chromiumSandbox: !asRoot,
                                          args: ['--headless', '--disable-gpu', '--disable-webgl', '--no-first-run'] });
    try {
      const p = await plain.newPage();
      // The program's download is held back at first: the page's hooks are there and give
      // nothing rather than throw.
      let letGo = () => {};
      const held = new Promise((r) => { letGo = r; });
      await p.route('**/emberline.wasm', async (route) => { await held; await route.continue(); });
      await p.goto(url, { waitUntil: 'domcontentloaded' });
      await waitFor(p, 'the page glue', () => !!window.emberline);
      const early = await p.evaluate(() => {
        const e = window.emberline;
        try {
          return { state: e.state(), exceptions: e.exceptionsWork(), point: e.uiPoint('Setting/SettingBtn'), frames: e.frames() };
        } catch (err) {
          return { threw: String(err) };
        }
      });
      check('the hooks give nothing until the program runs', !early.threw && early.state === null &&
            early.exceptions === null && early.point === null && early.frames === 0, early.threw || JSON.stringify(early));
      letGo();
      const notice = await waitFor(p, 'the message without WebGL 2', () => {
        const n = document.getElementById('notice');
        return n && !n.hidden && n.innerText;
      }, undefined, 30000).catch(() => null);
      check('a browser without WebGL 2 shows the message on the page', notice && /WebGL 2/.test(notice),
            notice ? notice.replace(/\s+/g, ' ').replace(/^ *EMBERLINE */, '').slice(0, 100) : 'no message');
    } finally {
      await plain.close();
    }

    // ---- the screens, photographed in the browser ----------------------------------------------
    // EMBER_WEB_SCREENSHOTS=docs/screenshots keeps them for docs/screenshots.md.
    const screens = process.env.EMBER_WEB_SCREENSHOTS ? path.resolve(process.env.EMBER_WEB_SCREENSHOTS) : shots;
    fs.mkdirSync(screens, { recursive: true });
    await photographScreens(url, screens, watch);
    check('no errors on the pages of the screenshots', pageErrors.length === 0, pageErrors.slice(0, 3).join(' | '));
    console.log(`screenshots in ${shots}${screens === shots ? '' : ` and ${screens}`}`);
  } finally {
    await context.close().catch(() => {});
    server.close();
    served.remove();
    fs.rmSync(userData, { recursive: true, force: true });
  }
}

try {
  await main();
} catch (e) {
  check('the browser test ran to the end', false, e.message);
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
