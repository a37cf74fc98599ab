// The browser build in the other engines players use: WebKitGTK (the engine of every iPhone
// browser) through WebKitWebDriver and MiniBrowser, and Firefox ESR through Marionette, both in a
// virtual X display. The same checks in each: the page loads and draws, a tap starts the level,
// the bot wins level 1, a reload keeps level and coins, going to another address of the game in
// the same tab and back starts the game, and a browser without WebGL 2 says so on the page.
// Prints one line per check, each engine's figures and "N passed, N failed".
//   node tests/web/engines.mjs [dist folder=web/dist] [webkit|firefox ...]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startDisplay } from './drivers/display.mjs';
import { startFirefox } from './drivers/marionette.mjs';
import { startWebKit } from './drivers/webdriver.mjs';
import { LEVEL_FRAMES } from './limits.mjs';
import { startServer } from './serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.resolve(process.argv[2] || path.join(here, '..', '..', 'web', 'dist'));
const wanted = process.argv.slice(3).length ? process.argv.slice(3) : ['webkit', 'firefox'];
const WINDOW = { width: 390, height: 844 };
const GameState = { Ready: 1, Playing: 2 };

let passed = 0;
let failed = 0;
function check(engine, name, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} [${engine}] ${name}${detail ? ` (${detail})` : ''}`);
  return ok;
}

// Polls `fn(arg)` in the page every 100 ms until it gives something truthy; null after `ms`
// (a page that hangs is a failed check, never a hung test).
async function waitFor(browser, fn, arg = null, ms = 30000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await browser.run(fn, arg).catch(() => null);
    if (v) return v;
    if (Date.now() > end) return null;
    await new Promise((r) => setTimeout(r, 100));
  }
}

const gameRunning = (browser, minFrames, ms) =>
  waitFor(browser, (n) => window.emberline && window.emberline.frames() >= n && window.emberline.state(), minFrames, ms);
const pageErrors = (browser) => browser.run(() => (window.emberline ? window.emberline.errors() : []));

// Frames per second over the next `n` frames, measured in the page.
async function fps(browser, n = 60) {
  const a = await browser.run(() => ({ f: window.emberline.frames(), t: performance.now() }));
  const b = await waitFor(browser, (want) => window.emberline.frames() >= want && { f: window.emberline.frames(), t: performance.now() },
                          a.f + n, 60000);
  return b ? (1000 * (b.f - a.f)) / (b.t - a.t) : 0;
}

async function checkEngine(key, start, url) {
  const figures = {};
  const errors = [];
  const browser = await start({ webgl: true });
  const name = `${browser.name} ${browser.version}`;
  try {
    // ---- load and first frame -----------------------------------------------------------------
    await browser.goto(url);
    let s = await gameRunning(browser, 10, 60000);
    const times = s && (await browser.run(() => window.emberline.times()));
    if (!check(name, 'the page loads and draws the game', s && s.gameState === GameState.Ready &&
               (await browser.run(() => window.emberline.storage())) === 'ok',
               s ? `first frame at ${times.firstFrame.toFixed(0)} ms` : 'no frames')) return figures;
    figures.firstFrameMs = times.firstFrame;
    figures.fps = await fps(browser);

    // ---- a tap starts the level ---------------------------------------------------------------
    const at = await browser.run(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height * 0.7 };
    });
    await browser.tap(at.x, at.y);
    s = await waitFor(browser, (playing) => { const st = window.emberline.state(); return st.gameState === playing && st; },
                      GameState.Playing, 20000);
    check(name, 'a tap starts the level', !!s);
    errors.push(...(await pageErrors(browser)));

    // ---- the bot wins level 1 -----------------------------------------------------------------
    const t0 = Date.now();
    await browser.goto(url + '?autoplay&levels=1');
    // The run is bounded by frames once the page draws (a page that never draws fails sooner).
    s = (await gameRunning(browser, 1, 60000)) &&
        (await waitFor(browser, (most) => {
          const st = window.emberline.state();
          return ((st.level >= 1 && st.money > 0) || st.frame > most) && st;
        }, LEVEL_FRAMES, 900000));
    if (s && !(s.level >= 1 && s.money > 0)) s = null;
    figures.levelRunS = (Date.now() - t0) / 1000;
    figures.levelRunFrames = s ? s.frame : 0;
    if (!check(name, 'the bot wins level 1', !!s, s ? `${figures.levelRunS.toFixed(1)} s, ${s.frame} frames` : 'not won')) return figures;
    await browser.run(() => window.emberline.persisted());
    const won = { level: s.level, money: s.money };
    errors.push(...(await pageErrors(browser)));

    // ---- a reload keeps the level and the coins -----------------------------------------------
    await browser.reload();
    s = await gameRunning(browser, 5, 60000);
    check(name, 'a reload keeps the level and the coins', s && s.level === won.level && s.money === won.money,
          s ? `level ${s.level}, coins ${s.money}` : 'no frames');

    // ---- another address of the game in the same tab, and back --------------------------------
    // (WebKit once kept the first page's save open in its back/forward cache, and the second page
    // waited on it forever.)
    errors.push(...(await pageErrors(browser)));
    await browser.goto(url + '?seed=2');
    s = await gameRunning(browser, 10, 30000);
    check(name, 'another address of the game in the same tab starts the game', s && s.level === won.level,
          s ? `level ${s.level}` : `storage ${await browser.run(() => window.emberline && window.emberline.storage())}`);
    errors.push(...(await pageErrors(browser)));
    await browser.back();
    const before = await browser.run(() => (window.emberline ? window.emberline.frames() : 0));
    s = await waitFor(browser, (f) => window.emberline && window.emberline.frames() >= f + 10 && window.emberline.state(), before, 30000);
    const restored = await browser.run(() => (window.emberline ? window.emberline.pageshows() : 0));
    check(name, 'going back starts the game again', s && s.level === won.level,
          s ? `${restored ? 'from the back/forward cache' : 'loaded again'}, level ${s.level}` : 'no frames');
    errors.push(...(await pageErrors(browser)));
    check(name, 'no errors on the pages', errors.length === 0, errors.slice(0, 3).join(' | '));
  } finally {
    await browser.close();
  }

  // ---- no WebGL 2: said on the page -----------------------------------------------------------
  const plain = await start({ webgl: false });
  try {
    await plain.goto(url);
    const notice = await waitFor(plain, () => {
      const n = document.getElementById('notice');
      return n && !n.hidden && n.innerText;
    }, null, 60000);
    check(name, 'a browser without WebGL 2 shows the message on the page', notice && /WebGL 2/.test(notice),
          notice ? notice.replace(/\s+/g, ' ').replace(/^ *EMBERLINE */, '').slice(0, 100) : 'no message');
  } finally {
    await plain.close();
  }
  return figures;
}

async function main() {
  if (!fs.existsSync(path.join(dist, 'index.html'))) throw new Error(`${dist} has no build; run web/build.sh`);
  const { server, url } = await startServer(dist, 0);
  const display = await startDisplay();
  const engines = {
    webkit: (o) => startWebKit({ display: display.display, ...WINDOW, ...o }),
    // Firefox has no switch for WebGL on its command line: a preference turns it off.
    firefox: ({ webgl }) => startFirefox({ display: display.display, ...WINDOW, prefs: webgl ? {} : { 'webgl.disabled': true } }),
  };
  try {
    for (const key of wanted) {
      if (!engines[key]) throw new Error(`unknown engine ${key} (webkit, firefox)`);
      try {
        const f = await checkEngine(key, engines[key], url);
        console.log(`figures [${key}]: first frame ${f.firstFrameMs?.toFixed(0)} ms, ${f.fps?.toFixed(1)} fps, ` +
                    `level 1 won by the bot in ${f.levelRunS?.toFixed(1)} s (${f.levelRunFrames} frames)`);
      } catch (e) {
        check(key, 'the checks ran to the end', false, e.message);
      }
    }
  } finally {
    display.stop();
    server.close();
  }
}

try {
  await main();
} catch (e) {
  check('all', 'the engine checks ran', false, e.message);
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
