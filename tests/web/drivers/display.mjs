// A virtual X display for the browsers that need a window (WebKitGTK's MiniBrowser, Firefox with
// WebGL): Xvfb picks a free display number itself and tells it on a pipe.
import { spawn } from 'node:child_process';

export function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                     { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let log = '';
  xvfb.stderr.on('data', (d) => { log = (log + d).slice(-2000); });
  return new Promise((resolve, reject) => {
    let out = '';
    xvfb.once('error', (e) => reject(new Error(`Xvfb cannot start: ${e.message} (apt-get install xvfb)`)));
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${log}`)));
    xvfb.stdio[3].on('data', (d) => {
      out += d;
      if (!out.includes('\n')) return;
      resolve({ display: ':' + out.trim(), stop: () => xvfb.kill() });
    });
  });
}
