// Draws the game's home-screen icons: a stream of lava bending up a dark basalt square to its
// glowing head, in the colours of the lava and the loading screen. Writes web/icons/*.png, which
// are committed; run it again only to change the drawing.
//   node web/tools/make_icons.mjs [folder=web/icons]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.resolve(process.argv[2] || path.join(here, '..', 'icons'));

// [file, size, scale of the drawing]: maskable icons keep the drawing inside the middle 80%
// that every phone's mask leaves visible.
const ICONS = [
  ['icon-192.png', 192, 1.0],
  ['icon-512.png', 512, 1.0],
  ['icon-maskable-512.png', 512, 0.78],
  ['apple-touch-icon.png', 180, 0.92],
];

const BASALT_CENTRE = [0x3a, 0x1a, 0x0e];
const BASALT_EDGE = [0x12, 0x08, 0x05];  // the loading screen's background
const LAVA_RIM = [0xb8, 0x26, 0x06];
const LAVA = [0xff, 0x7a, 0x1a];         // the loading bar's orange
const LAVA_CORE = [0xff, 0xe2, 0x8c];

// The stream: a cubic curve from the bottom edge up to the head, in units of the icon (0..1).
const CURVE = [[0.40, 1.05], [0.15, 0.62], [0.86, 0.58], [0.58, 0.26]];
const HEAD = CURVE[3];

function bezier(t) {
  const u = 1 - t;
  const w = [u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t];
  return [0, 1].map((k) => w.reduce((sum, wi, i) => sum + wi * CURVE[i][k], 0));
}
const POINTS = Array.from({ length: 97 }, (_, i) => bezier(i / 96));

// Distance from (x, y) to the stream and how far along it (0 tail .. 1 head) the closest point is.
function toStream(x, y) {
  let best = Infinity, along = 0;
  for (let i = 0; i + 1 < POINTS.length; i++) {
    const [ax, ay] = POINTS[i], [bx, by] = POINTS[i + 1];
    const dx = bx - ax, dy = by - ay;
    const t = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)));
    const d = Math.hypot(x - ax - t * dx, y - ay - t * dy);
    if (d < best) {
      best = d;
      along = (i + t) / (POINTS.length - 1);
    }
  }
  return { d: best, along };
}

const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);
const clamp01 = (v) => Math.max(0, Math.min(1, v));
const smooth = (e0, e1, v) => {
  const t = clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
};

function shade(u, v) {
  // Basalt: lighter in the middle, the loading screen's colour at the edges.
  let c = mix(BASALT_CENTRE, BASALT_EDGE, clamp01(Math.hypot(u - 0.5, v - 0.5) / 0.72));
  const { d, along } = toStream(u, v);
  const width = 0.045 + 0.035 * along;  // the stream swells towards its head
  const glow = Math.exp(-Math.max(0, d - width) / 0.05) * 0.55;
  c = mix(c, LAVA, glow);
  const body = 1 - smooth(width - 0.006, width + 0.006, d);
  const heat = 1 - clamp01(d / width);
  c = mix(c, mix(LAVA_RIM, mix(LAVA, LAVA_CORE, heat * heat), smooth(0.0, 0.55, heat)), body);
  // The head: a white-hot blob with a halo.
  const h = Math.hypot(u - HEAD[0], v - HEAD[1]);
  c = mix(c, LAVA, Math.exp(-h / 0.07) * 0.6);
  c = mix(c, mix(LAVA_CORE, LAVA, smooth(0.02, 0.1, h)), 1 - smooth(0.085, 0.1, h));
  return c;
}

function draw(size, scale) {
  const rgb = Buffer.alloc(size * size * 3);
  const samples = [0.25, 0.75];  // 2x2 samples a pixel for smooth edges
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      let acc = [0, 0, 0];
      for (const sy of samples) {
        for (const sx of samples) {
          const u = 0.5 + ((x + sx) / size - 0.5) / scale;
          const v = 0.5 + ((y + sy) / size - 0.5) / scale;
          acc = acc.map((a, i) => a + shade(u, v)[i] / 4);
        }
      }
      // Four levels a channel fewer: the same look, a smaller file.
      for (let i = 0; i < 3; i++) rgb[(y * size + x) * 3 + i] = Math.min(255, Math.round(acc[i] / 4) * 4);
    }
  }
  return rgb;
}

const CRC = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(buf) {
  let c = -1;
  for (const b of buf) c = CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}
function chunk(kind, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(kind, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
// The drawing's colours as at most 256: every colour while there are no more, else the 256 most
// used, each other colour (a few edge pixels) drawn with the nearest of them. Gives the palette
// and each pixel's index into it.
function toPalette(size, rgb) {
  const counts = new Map();
  for (let i = 0; i < size * size; i++) {
    const key = (rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  const kept = [...counts.entries()].sort((a, b) => b[1] - a[1] || a[0] - b[0]).slice(0, 256).map(([key]) => key);
  const index = new Map(kept.map((key, i) => [key, i]));
  const channels = (key) => [key >> 16, (key >> 8) & 255, key & 255];
  for (const key of counts.keys()) {
    if (index.has(key)) continue;
    const [r, g, b] = channels(key);
    let best = 0, bestD = Infinity;
    kept.forEach((k, i) => {
      const [kr, kg, kb] = channels(k);
      const d = (r - kr) ** 2 + (g - kg) ** 2 + (b - kb) ** 2;
      if (d < bestD) [best, bestD] = [i, d];
    });
    index.set(key, best);
  }
  const pixels = Buffer.alloc(size * size);
  for (let i = 0; i < size * size; i++) pixels[i] = index.get((rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2]);
  return { palette: Buffer.from(kept.flatMap(channels)), pixels };
}

// An 8-bit palette PNG (three quarters of the RGB file's size for the same look), rows
// unfiltered: differences of palette indices compress no better.
function encodePng(size, rgb) {
  const { palette, pixels } = toPalette(size, rgb);
  const raw = Buffer.alloc((size + 1) * size);
  for (let y = 0; y < size; y++) pixels.copy(raw, y * (size + 1) + 1, y * size, (y + 1) * size);
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;  // bits an index
  ihdr[9] = 3;  // palette
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr), chunk('PLTE', palette),
                        chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

fs.mkdirSync(out, { recursive: true });
for (const [file, size, scale] of ICONS) {
  const png = encodePng(size, draw(size, scale));
  fs.writeFileSync(path.join(out, file), png);
  console.log(`${file}: ${size}x${size}, ${png.length} bytes`);
}
