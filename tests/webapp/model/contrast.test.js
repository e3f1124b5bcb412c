// The contrast tool for the screenshots: WCAG's figures, the ink found
// among smoothed edges, and PNG files as ImageMagick writes them.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {spawnSync} = require('node:child_process');
const Contrast = require('../../support/contrast.js');

test('WCAG ratios', () => {
  const CASES = [
    [0x000000, 0xffffff, 21],
    [0xffffff, 0xffffff, 1],
    [0x777777, 0xffffff, 4.48],  // the grey just below AA
    [0x767676, 0xffffff, 4.54],  // the grey just above it
    [0x8895a5, 0xf4f6fa, 2.82],
  ];
  for (const [a, b, want] of CASES) {
    assert.strictEqual(Math.round(Contrast.ratio(a, b) * 100) / 100, want, a.toString(16));
    assert.strictEqual(Contrast.ratio(a, b), Contrast.ratio(b, a));
  }
});

// A picture of `w` x `h` filled with `bg`, then rectangles [x, y, w, h, colour].
function picture(w, h, bg, rects) {
  const rgb = Buffer.alloc(w * h * 3);
  const fill = (x0, y0, rw, rh, c) => {
    for (let y = y0; y < y0 + rh; y++) {
      for (let x = x0; x < x0 + rw; x++) {
        rgb[(y * w + x) * 3] = c >> 16; rgb[(y * w + x) * 3 + 1] = (c >> 8) & 0xff; rgb[(y * w + x) * 3 + 2] = c & 0xff;
      }
    }
  };
  fill(0, 0, w, h, bg);
  for (const r of rects) fill(...r);
  return {width: w, height: h, rgb};
}

test('the ink among smoothed edges and specks', async (t) => {
  // Dark text on white: 100 ink pixels, 120 of a mid grey and 80 of a
  // light one around them (edges), 3 red specks (a cursor's end).
  const image = picture(60, 30, 0xffffff, [
    [5, 5, 10, 10, 0x1d2733], [16, 5, 12, 10, 0x8a9099], [29, 5, 8, 10, 0xd0d3d8], [40, 5, 3, 1, 0xff0000]]);
  await t.test('ink and background of the box', () => {
    const m = Contrast.measure(image, {x: 0, y: 0, w: 60, h: 30});
    assert.strictEqual(m.background, '#ffffff');
    assert.strictEqual(m.ink, '#1d2733');
    assert.strictEqual(m.pixels, 100);
    assert.strictEqual(m.ratio, 15.11);
  });
  await t.test('a box of one colour has no ink: ratio 1', () => {
    assert.deepStrictEqual(Contrast.measure(image, {x: 45, y: 20, w: 10, h: 5}),
                           {background: '#ffffff', ink: '#ffffff', ratio: 1, pixels: 0});
  });
  await t.test('a box past the picture\'s edge is cut to it; one wholly outside is refused', () => {
    assert.strictEqual(Contrast.measure(image, {x: 50, y: 20, w: 100, h: 100}).background, '#ffffff');
    assert.throws(() => Contrast.measure(image, {x: 100, y: 100, w: 5, h: 5}), /outside/);
  });
  await t.test('light text on dark: the lightest frequent colour', () => {
    const dark = picture(40, 20, 0x1e2430, [[2, 2, 10, 10, 0xe8edf3], [13, 2, 10, 10, 0x8090a0]]);
    const m = Contrast.measure(dark, {x: 0, y: 0, w: 40, h: 20});
    assert.strictEqual(m.ink, '#e8edf3');
    assert.ok(m.ratio > 13, String(m.ratio));
  });
});

test('PNG files read back pixel for pixel', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'contrast-'));
  const image = picture(37, 23, 0xf4f6fa, [[3, 4, 9, 7, 0x3b6fb6], [20, 10, 10, 10, 0x1d2733], [0, 22, 37, 1, 0xc0392b]]);
  const file = path.join(dir, 'own.png');
  fs.writeFileSync(file, Contrast.writePng(image));
  await t.test('the tool\'s own files', () => {
    assert.ok(Contrast.readPng(fs.readFileSync(file)).rgb.equals(image.rgb));
  });
  // ImageMagick (the tests' screenshots) writes palettes, filters and grey.
  for (const [name, form] of [['24-bit', 'PNG24'], ['palette', 'PNG8'], ['with alpha', 'PNG32']]) {
    await t.test(`ImageMagick's ${name} PNG`, () => {
      const out = path.join(dir, `${form}.png`);
      const r = spawnSync('convert', [file, `${form}:${out}`]);
      assert.strictEqual(r.status, 0, String(r.stderr));
      assert.ok(Contrast.readPng(fs.readFileSync(out)).rgb.equals(image.rgb));
    });
  }
  await t.test('grey', () => {
    const out = path.join(dir, 'grey.png');
    assert.strictEqual(spawnSync('convert', [file, '-colorspace', 'Gray', '-depth', '8', `PNG24:${out}`]).status, 0);
    const grey = Contrast.readPng(fs.readFileSync(out));
    assert.strictEqual(grey.rgb[0], grey.rgb[1]);
    assert.strictEqual(grey.rgb[1], grey.rgb[2]);
  });
  await t.test('not a PNG, or one of 16 bits, is refused with its reason', () => {
    assert.throws(() => Contrast.readPng(Buffer.from('GIF89a')), /not a PNG/);
    const deep = path.join(dir, 'deep.png');
    assert.strictEqual(spawnSync('convert', [file, '-depth', '16', `PNG48:${deep}`]).status, 0);
    assert.throws(() => Contrast.readPng(fs.readFileSync(deep)), /depth 16/);
  });
  await t.test('the command: boxes in, figures out, a marked copy', () => {
    const marked = path.join(dir, 'marked.png');
    const r = spawnSync(process.execPath, [path.join(__dirname, '../../support/contrast.js'), file, '--mark', marked,
                                           'blue=0,0,15,15', 'dark=15,5,22,17'], {encoding: 'utf8'});
    assert.strictEqual(r.status, 0, r.stderr);
    const got = JSON.parse(r.stdout);
    assert.strictEqual(got.blue.ink, '#3b6fb6');
    assert.strictEqual(got.dark.ink, '#1d2733');
    const m = Contrast.readPng(fs.readFileSync(marked));
    assert.deepStrictEqual([...m.rgb.subarray((4 * 37 + 17) * 3, (4 * 37 + 17) * 3 + 3)], [255, 0, 255]);
    const bad = spawnSync(process.execPath, [path.join(__dirname, '../../support/contrast.js'), file, 'nobox'], {encoding: 'utf8'});
    assert.strictEqual(bad.status, 2);
    assert.match(bad.stderr, /not a box/);
  });
  fs.rmSync(dir, {recursive: true});
});
