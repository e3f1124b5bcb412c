// Contrast measured from a screenshot, as WCAG defines it: in each box the
// most frequent colour is the background and the ink is the colour of most
// contrast among those that cover enough of the box to be drawn on purpose
// (the smoothed edges of letters lie between the two, so they never win).
//
//   node contrast.js SHOT.png [--mark OUT.png] NAME=X,Y,W,H ...
//
// prints one JSON object: NAME -> {background, ink, ratio, pixels}; with
// --mark, a copy of the screenshot with the boxes drawn, to check by eye
// that each box holds what its name says.
'use strict';
const fs = require('node:fs');
const zlib = require('node:zlib');

const SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
const CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4};

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// An 8-bit, non-interlaced PNG of any colour type as RGB bytes.
function readPng(bytes) {
  if (!bytes.subarray(0, 8).equals(SIGNATURE)) throw new Error('not a PNG file');
  let at = 8, width = 0, height = 0, depth = 0, type = 0, interlace = 0, palette = null;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      depth = body[8]; type = body[9]; interlace = body[12];
    } else if (kind === 'PLTE') {
      palette = body;
    } else if (kind === 'IDAT') {
      data.push(body);
    } else if (kind === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  if (depth !== 8 || interlace !== 0 || !(type in CHANNELS)) {
    throw new Error(`unsupported PNG: depth ${depth}, colour type ${type}, interlace ${interlace}`);
  }
  const n = CHANNELS[type], stride = width * n;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let x = 0; x < stride; x++) {
      const a = x >= n ? out[x - n] : 0, b = up[x], c = x >= n ? up[x - n] : 0;
      const f = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      if (f === undefined) throw new Error(`bad PNG filter ${filter}`);
      out[x] = (line[x] + f) & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; i++) {
    if (type === 3) {
      palette.copy(rgb, i * 3, pixels[i] * 3, pixels[i] * 3 + 3);
    } else if (type === 0 || type === 4) {
      rgb.fill(pixels[i * n], i * 3, i * 3 + 3);
    } else {
      pixels.copy(rgb, i * 3, i * n, i * n + 3);
    }
  }
  return {width, height, rgb};
}

const CRC = (() => {
  const table = new Int32Array(256);
  for (let i = 0; i < 256; i++) {
    let c = i;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[i] = c;
  }
  return table;
})();

function crc32(buffer) {
  let c = -1;
  for (const b of buffer) c = CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

function chunk(kind, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(kind, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, tail]);
}

function writePng(image) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(image.width, 0);
  header.writeUInt32BE(image.height, 4);
  header[8] = 8; header[9] = 2;
  const stride = image.width * 3;
  const raw = Buffer.alloc((stride + 1) * image.height);
  for (let y = 0; y < image.height; y++) image.rgb.copy(raw, y * (stride + 1) + 1, y * stride, (y + 1) * stride);
  return Buffer.concat([SIGNATURE, chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// WCAG 2's relative luminance of a 0xRRGGBB colour, and the ratio of two.
function luminance(colour) {
  const lin = (v) => { const s = v / 255; return s <= 0.03928 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin((colour >> 16) & 0xff) + 0.7152 * lin((colour >> 8) & 0xff) + 0.0722 * lin(colour & 0xff);
}

function ratio(a, b) {
  const la = luminance(a), lb = luminance(b);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

function hex(colour) { return '#' + colour.toString(16).padStart(6, '0'); }

// A colour counts as ink when it covers this share of the box's pixels
// that are not background, or these many pixels, whichever is more.
const INK_SHARE = 0.04;
const INK_PIXELS = 12;

function measure(image, box) {
  const counts = new Map();
  const x1 = Math.min(image.width, box.x + box.w), y1 = Math.min(image.height, box.y + box.h);
  for (let y = Math.max(0, box.y); y < y1; y++) {
    for (let x = Math.max(0, box.x); x < x1; x++) {
      const i = (y * image.width + x) * 3;
      const c = (image.rgb[i] << 16) | (image.rgb[i + 1] << 8) | image.rgb[i + 2];
      counts.set(c, (counts.get(c) || 0) + 1);
    }
  }
  let background = 0, most = -1, total = 0;
  for (const [c, n] of counts) { total += n; if (n > most) { most = n; background = c; } }
  if (most < 0) throw new Error(`box ${JSON.stringify(box)} lies outside the picture`);
  const least = Math.max(INK_PIXELS, (total - most) * INK_SHARE);
  let ink = background, best = 1, pixels = 0;
  for (const [c, n] of counts) {
    if (c === background || n < least) continue;
    const r = ratio(c, background);
    if (r > best) { best = r; ink = c; pixels = n; }
  }
  return {background: hex(background), ink: hex(ink), ratio: Math.round(best * 100) / 100, pixels};
}

// Draws each box's outline in magenta, two pixels wide, just outside it.
function mark(image, boxes) {
  const out = {width: image.width, height: image.height, rgb: Buffer.from(image.rgb)};
  const put = (x, y) => {
    if (x < 0 || y < 0 || x >= out.width || y >= out.height) return;
    out.rgb[(y * out.width + x) * 3] = 255; out.rgb[(y * out.width + x) * 3 + 1] = 0; out.rgb[(y * out.width + x) * 3 + 2] = 255;
  };
  for (const b of boxes) {
    for (let d = 1; d <= 2; d++) {
      for (let x = b.x - d; x < b.x + b.w + d; x++) { put(x, b.y - d); put(x, b.y + b.h - 1 + d); }
      for (let y = b.y - d; y < b.y + b.h + d; y++) { put(b.x - d, y); put(b.x + b.w - 1 + d, y); }
    }
  }
  return out;
}

function main(args) {
  const image = readPng(fs.readFileSync(args[0]));
  let markTo = null;
  const boxes = [];
  for (let i = 1; i < args.length; i++) {
    if (args[i] === '--mark') { markTo = args[++i]; continue; }
    const m = /^([\w.-]+)=(-?\d+),(-?\d+),(\d+),(\d+)$/.exec(args[i]);
    if (!m) throw new Error(`not a box: ${args[i]} (NAME=X,Y,W,H)`);
    boxes.push({name: m[1], x: +m[2], y: +m[3], w: +m[4], h: +m[5]});
  }
  const result = {};
  for (const b of boxes) result[b.name] = measure(image, b);
  if (markTo) fs.writeFileSync(markTo, writePng(mark(image, boxes)));
  process.stdout.write(JSON.stringify(result) + '\n');
}

if (require.main === module) {
  try {
    main(process.argv.slice(2));
  } catch (e) {
    process.stderr.write(`contrast: ${e.message}\n`);
    process.exit(2);
  }
}

module.exports = {readPng, writePng, luminance, ratio, measure, mark};
