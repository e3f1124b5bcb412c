// The text catalogues: the look-up and its fall-backs, both catalogues key
// for key with the same places, and no text of the interface left in the
// screens' code or the page.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const Texts = require('../../../webapp/js/model/texts.js');
const zh = require('../../../webapp/js/texts/zh.js');
const en = require('../../../webapp/js/texts/en.js');

const WEBAPP = path.join(__dirname, '../../../webapp');

test('look-up, places and fall-backs', () => {
  Texts.define('zh', {'a.b': '第 {page} 页，共 {pages} 页', 'only.zh': '只有中文', 'list.sep': '、'});
  Texts.define('en', {'a.b': 'page {page} of {pages}', 'list.sep': ', '});
  assert.strictEqual(Texts.use('fr'), 'zh', 'a language without a catalogue is the default');
  assert.strictEqual(Texts.t('a.b', {page: 2, pages: 9}), '第 2 页，共 9 页');
  assert.strictEqual(Texts.list(['0', '2', '2', '8']), '0、2、2、8');
  assert.strictEqual(Texts.use('en'), 'en');
  assert.strictEqual(Texts.t('a.b', {page: 2, pages: 9}), 'page 2 of 9');
  assert.strictEqual(Texts.t('a.b', {page: 0}), 'page 0 of {pages}', 'a value not given leaves its place');
  assert.strictEqual(Texts.t('only.zh'), '只有中文', 'a key the catalogue lacks falls back to Chinese');
  assert.strictEqual(Texts.t('no.such'), 'no.such');
  assert.strictEqual(Texts.list(['0', '2']), '0, 2');
  assert.strictEqual(Texts.fill('{a}{a}{b}', {a: 'x', b: '$&'}), 'xx$&', 'values are taken as they are');
  assert.deepStrictEqual(Texts.places('{b} {a} {b}'), ['a', 'b']);
  Texts.define('en', {'r.n': '{n} runs', 'r.n.one': 'one run', 'list.sep': ', '});
  assert.deepStrictEqual([0, 1, '1', 2].map((n) => Texts.t('r.n', {n})), ['0 runs', 'one run', 'one run', '2 runs']);
  Texts.use('zh');
  assert.strictEqual(Texts.t('only.zh', {n: 1}), '只有中文', 'a language without singulars keeps its text');
});

test('the two catalogues hold the same keys with the same places', () => {
  // A singular form (key.one) is a language's own; its text has its key's places but n.
  const base = (cat) => Object.keys(cat).filter((k) => !k.endsWith(Texts.ONE)).sort();
  assert.deepStrictEqual(base(en), base(zh));
  for (const cat of [en, zh]) {
    for (const key of Object.keys(cat).filter((k) => k.endsWith(Texts.ONE))) {
      const of = key.slice(0, -Texts.ONE.length);
      assert.ok(of in zh && of in en, `${key}: no ${of}`);
      assert.ok(Texts.places(of in cat ? cat[of] : '').includes('n'), `${of} has no n`);
      assert.deepStrictEqual(Texts.places(cat[key]).filter((p) => p !== 'n'), Texts.places(cat[of]).filter((p) => p !== 'n'), key);
    }
  }
  for (const key of base(zh)) {
    assert.deepStrictEqual(Texts.places(en[key]), Texts.places(zh[key]), key);
    assert.ok(zh[key] !== '' && en[key] !== '', `${key} is empty`);
  }
  // Each language's own name is written in it, in both catalogues.
  for (const key of Object.keys(en)) {
    if (!key.startsWith('lang.')) assert.doesNotMatch(en[key], /\p{Script=Han}/u, `${key} holds Chinese in English`);
  }
});

// Chinese characters in the code of the screens and the page: each is a
// text that no catalogue holds. Stored values live in the model, not here.
test('no interface text outside the catalogues', () => {
  const files = ['tools.html', 'js/app.js', 'js/charts.js', 'js/keypad_view.js', 'js/form_view.js', 'js/result_view.js',
                 'js/answers_view.js', 'js/store.js',
                 ...fs.readdirSync(path.join(WEBAPP, 'js/screens')).map((f) => `js/screens/${f}`)];
  const found = [];
  for (const f of files) {
    const lines = fs.readFileSync(path.join(WEBAPP, f), 'utf8').split('\n');
    lines.forEach((line, i) => {
      const code = line.replace(/\/\/.*$/, '').replace(/<!--.*?-->/g, '');
      if (/\p{Script=Han}/u.test(code)) found.push(`${f}:${i + 1}: ${line.trim()}`);
    });
  }
  assert.deepStrictEqual(found, []);
});


test('every key the screens and the page use is in the catalogues', () => {
  const used = new Set();
  const sources = [fs.readFileSync(path.join(WEBAPP, 'tools.html'), 'utf8')];
  for (const dir of ['js', 'js/screens', 'js/model']) {
    for (const f of fs.readdirSync(path.join(WEBAPP, dir))) {
      if (f.endsWith('.js')) sources.push(fs.readFileSync(path.join(WEBAPP, dir, f), 'utf8'));
    }
  }
  for (const text of sources) {
    for (const m of text.matchAll(/\bT\('([\w.]+)'[,)]/g)) used.add(m[1]);
    for (const m of text.matchAll(/data-t="([\w.]+)"/g)) used.add(m[1]);
  }
  const missing = [...used].filter((k) => !(k in zh));
  assert.deepStrictEqual(missing, []);
});

// Booklets are stored by their Chinese names (configs.piaoname, the seed of
// their pages); the interface names each in its language.
test('every booklet offered has its name in both catalogues, the Chinese the stored one', () => {
  const Flip = require('../../../webapp/js/model/flip.js');
  Flip.NAMES.forEach((name, i) => {
    assert.strictEqual(zh[`booklet.${i}`], name);
    assert.ok(en[`booklet.${i}`] && !/\p{Script=Han}/u.test(en[`booklet.${i}`]), name);
  });
  assert.strictEqual(zh[`booklet.${Flip.NAMES.length}`], undefined, 'no name without its booklet');
});
