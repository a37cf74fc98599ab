// A small static file server for the browser build, on the loopback address only.
//   node tests/web/serve.mjs [folder=web/dist] [port=8080]   (port 0: any free port)
// As a module, startServer(folder, port) resolves to { server, url, sent }: `sent` counts, for
// every path asked for, the responses with a body and their bytes as sent.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

export function startServer(folder, port = 0) {
  const root = path.resolve(folder);
  const sent = new Map();  // path -> { count, bytes }
  const server = http.createServer((req, res) => {
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    const asked = rel;
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    // Nothing outside the served folder, whatever the path says.
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      // The build's precompressed copy (file.gz) goes to a browser that takes gzip, as a host
      // set up for them sends it (docs/web.md, "Hosting").
      const gz = file + '.gz';
      const zipped = /\bgzip\b/.test(req.headers['accept-encoding'] || '') && fs.existsSync(gz);
      const body = zipped ? gz : file;
      const size = zipped ? fs.statSync(gz).size : st.size;
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': size,
        'Cache-Control': 'no-cache',
        Vary: 'Accept-Encoding',
        ...(zipped ? { 'Content-Encoding': 'gzip' } : {}),
      });
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      const tally = sent.get(asked) || { count: 0, bytes: 0 };
      tally.count++;
      tally.bytes += size;
      sent.set(asked, tally);
      fs.createReadStream(body).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: actual } = server.address();
      resolve({ server, url: `http://127.0.0.1:${actual}/`, sent });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const folder = process.argv[2] || path.join(here, '..', '..', 'web', 'dist');
  const port = Number(process.argv[3] || 8080);
  const { url } = await startServer(folder, port);
  console.log(`serving ${path.resolve(folder)} at ${url}`);
}
