// Firefox over its own automation protocol, Marionette (a length-prefixed JSON stream on a local
// port; no separate driver program). Offers the same small Browser interface as webdriver.mjs.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { asyncScript, retry, tapAction } from './webdriver.mjs';

// A quiet profile: no first-run pages, update checks or telemetry; Marionette on a port of its
// choosing, written to the profile's MarionetteActivePort.
const PREFS = {
  'marionette.port': 0,
  'browser.shell.checkDefaultBrowser': false,
  'browser.startup.page': 0,
  'browser.startup.homepage_override.mstone': 'ignore',
  'startup.homepage_welcome_url': '',
  'browser.aboutwelcome.enabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
  'app.update.disabledForTesting': true,
  'network.connectivity-service.enabled': false,
  'browser.newtabpage.enabled': false,
};

class Connection {
  constructor(socket) {
    this.socket = socket;
    this.buffer = Buffer.alloc(0);
    this.pending = new Map();
    this.nextId = 1;
    this.hello = new Promise((resolve) => { this.onHello = resolve; });
    socket.on('data', (d) => this.receive(d));
    socket.on('close', () => {
      for (const p of this.pending.values()) p.reject(new Error('Firefox closed the connection'));
      this.pending.clear();
    });
  }
  receive(data) {
    this.buffer = Buffer.concat([this.buffer, data]);
    for (;;) {
      const colon = this.buffer.indexOf(0x3a);
      if (colon < 0) return;
      const length = Number(this.buffer.subarray(0, colon).toString());
      if (this.buffer.length < colon + 1 + length) return;
      const message = JSON.parse(this.buffer.subarray(colon + 1, colon + 1 + length).toString());
      this.buffer = this.buffer.subarray(colon + 1 + length);
      if (!Array.isArray(message)) {
        this.onHello(message);
        continue;
      }
      // [1, id, error, result]
      const p = this.pending.get(message[1]);
      this.pending.delete(message[1]);
      if (!p) continue;
      if (message[2]) p.reject(new Error(`${message[2].error}: ${message[2].message}`));
      else p.resolve(message[3]);
    }
  }
  send(name, params = {}) {
    const id = this.nextId++;
    const text = JSON.stringify([0, id, name, params]);
    this.socket.write(`${Buffer.byteLength(text)}:${text}`);
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }
}

// `prefs` adds to the profile's preferences (e.g. { 'webgl.disabled': true }).
export async function startFirefox({ display, width, height, prefs = {} }) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'emberline-firefox-'));
  fs.writeFileSync(path.join(profile, 'user.js'),
                   Object.entries({ ...PREFS, ...prefs }).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(''));
  const firefox = spawn('firefox-esr', ['--marionette', '--no-remote', '--profile', profile, 'about:blank'], {
    env: { ...process.env, DISPLAY: display, MOZ_CRASHREPORTER_DISABLE: '1' },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let log = '';
  firefox.stderr.on('data', (d) => { log = (log + d).slice(-1500); });
  const exited = new Promise((resolve) => firefox.once('exit', resolve));
  const stop = async () => {
    firefox.kill();
    await exited;
    fs.rmSync(profile, { recursive: true, force: true });
  };
  let conn;
  try {
    // A first start with a new profile may take a while on a busy machine; an exit ends the wait.
    const port = await retry('Firefox Marionette port', 1800, () => {
      if (firefox.exitCode !== null || firefox.signalCode !== null) return -1;
      const text = fs.readFileSync(path.join(profile, 'MarionetteActivePort'), 'utf8').trim();
      if (!text) throw new Error('no port yet');
      return Number(text);
    });
    if (port < 0) throw new Error(`Firefox ended at start (${firefox.exitCode ?? firefox.signalCode})`);
    const socket = await retry('Firefox Marionette', 100, () => new Promise((resolve, reject) => {
      const sock = net.connect(port, '127.0.0.1', () => resolve(sock));
      sock.once('error', reject);
    }));
    conn = new Connection(socket);
    await conn.hello;
  } catch (e) {
    await stop();
    throw new Error(`${e.message}; Firefox said: ${log.trim() || 'nothing'}`);
  }
  const session = await conn.send('WebDriver:NewSession', { capabilities: { alwaysMatch: { timeouts: { script: 60000 } } } });
  await conn.send('WebDriver:SetWindowRect', { width, height }).catch(() => {});
  return {
    name: 'Firefox',
    version: session.capabilities.browserVersion,
    goto: (url) => conn.send('WebDriver:Navigate', { url }),
    back: () => conn.send('WebDriver:Back'),
    reload: () => conn.send('WebDriver:Refresh'),
    run: async (fn, arg = null) => {
      const r = (await conn.send('WebDriver:ExecuteAsyncScript', { script: asyncScript(fn), args: [arg] })).value;
      if (r.error) throw new Error(r.error);
      return r.value;
    },
    tap: (x, y) => conn.send('WebDriver:PerformActions', { actions: [tapAction(x, y)] }),
    close: async () => {
      await conn.send('Marionette:Quit', { flags: ['eForceQuit'] }).catch(() => {});
      await stop();
    },
  };
}
