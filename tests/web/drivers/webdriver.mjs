// A W3C WebDriver session over HTTP, as WebKitGTK's WebKitWebDriver serves it, driving its
// MiniBrowser. Offers the small Browser interface the engine checks use (see engines.mjs).
import { spawn } from 'node:child_process';
import net from 'node:net';

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.once('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// Resolves once `connect` succeeds, trying every 100 ms up to `tries` times; an error marked
// `final` ends the tries at once.
export async function retry(what, tries, connect) {
  for (let i = 0; ; i++) {
    try {
      return await connect();
    } catch (e) {
      if (i >= tries || e.final) throw new Error(`${what}: ${e.message}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }
}

// Runs `fn(arg)` in the page and hands back its (awaited) result, for both WebDriver flavours.
export function asyncScript(fn) {
  return `const done = arguments[arguments.length - 1];
    Promise.resolve().then(() => (${fn})(arguments[0]))
      .then((v) => done({ value: v === undefined ? null : v }), (e) => done({ error: String(e && e.stack || e) }));`;
}

export async function startWebKit({ display, width, height, webgl = true }) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, DISPLAY: display },
    stdio: ['ignore', 'ignore', 'ignore'],
  });
  const base = `http://127.0.0.1:${port}`;
  // Every request has an end: a browser that dies under the driver leaves its request open
  // forever (a failed check, never a hung test). Longer than the scripts' own 60 s.
  const call = async (method, path, body, ms = 90000) => {
    const r = await fetch(base + path, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(ms),
    });
    const j = await r.json();
    if (j.value && j.value.error) throw new Error(`${j.value.error}: ${j.value.message}`);
    return j.value;
  };
  const args = ['--automation'];
  if (!webgl) args.push('--enable-webgl=false');
  let session;
  let unanswered = 0;
  try {
    // Tried again while the driver is not yet listening, and once more when a browser it
    // started never answered.
    session = await retry('WebKitWebDriver', 100, () => call('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args } } },
    }, 60000).catch((e) => {
      if (e.name === 'TimeoutError' && ++unanswered >= 2) e.final = true;
      throw e;
    }));
  } catch (e) {
    driver.kill();
    throw e;
  }
  const s = `/session/${session.sessionId}`;
  await call('POST', `${s}/window/rect`, { width, height }).catch(() => {});
  await call('POST', `${s}/timeouts`, { script: 60000 });
  return {
    name: 'WebKitGTK',
    version: session.capabilities.browserVersion,
    goto: (url) => call('POST', `${s}/url`, { url }),
    back: () => call('POST', `${s}/back`, {}),
    reload: () => call('POST', `${s}/refresh`, {}),
    run: async (fn, arg = null) => {
      const r = await call('POST', `${s}/execute/async`, { script: asyncScript(fn), args: [arg] });
      if (r.error) throw new Error(r.error);
      return r.value;
    },
    tap: (x, y) => call('POST', `${s}/actions`, { actions: [tapAction(x, y)] }),
    close: async () => {
      await call('DELETE', s).catch(() => {});
      driver.kill();
    },
  };
}

// One finger down and up again at a point of the window (WebDriver's pointer actions).
export function tapAction(x, y) {
  return {
    type: 'pointer',
    id: 'finger',
    parameters: { pointerType: 'touch' },
    actions: [
      { type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
      { type: 'pointerDown', button: 0 },
      { type: 'pause', duration: 80 },
      { type: 'pointerUp', button: 0 },
    ],
  };
}
