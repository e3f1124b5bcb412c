// Voucher flipping: the booklet from its name, the questions from a seed,
// a question's right total, the pages a sum got wrong, and the stored row.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const Flip = require('../../../webapp/js/model/flip.js');

test('a booklet is its name', async (t) => {
  const book = Flip.booklet('中国人民银行');
  await t.test('100 pages of five amounts, 4 to 9 digits with two decimals, none starting with 0', () => {
    assert.strictEqual(book.pages.length, 100);
    const lengths = new Set();
    for (const page of book.pages) {
      assert.strictEqual(page.length, 5);
      for (const cents of page) {
        assert.ok(Number.isInteger(cents) && cents >= 1000 && cents <= 999999999, String(cents));
        lengths.add(String(cents).length);
      }
    }
    assert.deepStrictEqual([...lengths].sort(), [4, 5, 6, 7, 8, 9]);
  });
  await t.test('the same name gives the same pages; another name others', () => {
    assert.deepStrictEqual(Flip.booklet('中国人民银行').pages, book.pages);
    assert.notDeepStrictEqual(Flip.booklet('中国银行').pages, book.pages);
  });
  await t.test('the seed of a name is fixed (booklets stay the same in every edition)', () => {
    assert.strictEqual(Flip.seedOf(''), 0x811c9dc5 | 0);
    assert.strictEqual(Flip.seedOf('a'), 0xe40c292c | 0);
    assert.strictEqual(Flip.booklet('练习').pages[0].length, 5);
    assert.deepStrictEqual(Flip.booklet('test').pages[0], Flip.booklet('test').pages[0]);
  });
});

test('questions name a line and twenty pages in a row inside the booklet', () => {
  const qs = Flip.questions(42, 500);
  const lines = new Set(), starts = new Set();
  for (const q of qs) {
    assert.ok(q.line >= 1 && q.line <= 5);
    assert.ok(q.first >= 1 && q.last <= 100);
    assert.strictEqual(q.last - q.first + 1, 20);
    lines.add(q.line);
    starts.add(q.first);
  }
  assert.strictEqual(lines.size, 5);
  assert.ok(starts.has(1) && starts.has(81), 'both ends of the booklet come up');
  assert.deepStrictEqual(Flip.questions(42, 3), qs.slice(0, 3));
});

// A small booklet of known amounts: page p, line l holds p * 100 + l cents
// (page 3 line 2 is 3.02).
function knownBook() {
  const pages = [];
  for (let p = 1; p <= 100; p++) pages.push([1, 2, 3, 4, 5].map((l) => p * 100 + l));
  return {name: 'known', pages};
}

test('a question\'s right total and printed amounts', () => {
  const book = knownBook();
  // Pages 21 to 40, line 3: sum of p from 21 to 40 is 610, so 61000 + 20 * 3 cents.
  assert.strictEqual(Flip.answer(book, {line: 3, first: 21, last: 40}), 61060);
  assert.strictEqual(Flip.printed(123456789), '1,234,567.89');
  assert.strictEqual(Flip.printed(1005), '10.05');
  assert.strictEqual(Flip.typed(123456789), '1234567.89');
  for (const [entry, cents] of [['', 0], ['4315.62', 431562], ['4315', 431500], ['4315.6', 431560], ['.5', 50], ['7.', 700]]) {
    assert.strictEqual(Flip.centsOf(entry), cents, entry);
  }
});

// Keys as text: amounts typed, + and - between them, E Enter, B Backspace.
function keys(s, text, start = 1000, step = 500) {
  let now = start;
  const results = [];
  for (const k of text.split(' ')) {
    results.push(Flip.press(s, {E: 'Enter', B: 'Backspace'}[k] || k, now));
    now += step;
  }
  return {results, now};
}

// Every page of a question typed: its amounts each followed by +; a page
// changed to null is turned without adding.
function amounts(book, q, change = {}) {
  const out = [];
  for (let p = q.first; p <= q.last; p++) {
    const a = p in change ? change[p] : Flip.typed(book.pages[p - 1][q.line - 1]);
    if (a !== null) out.push(...a.split(''));
    out.push('+');
  }
  return out.join(' ');
}

test('totals handed in: right, and wrong by a page', async (t) => {
  const book = knownBook();
  const sheet = [{line: 3, first: 21, last: 40}, {line: 1, first: 81, last: 100}, {line: 5, first: 1, last: 20}];
  const WRONG = [
    {name: 'every page added once: right', change: {}, right: true, wrong: []},
    {name: 'one amount mistyped', change: {25: '25.30'}, right: false, wrong: [25]},
    {name: 'a page left out', change: {30: null}, right: false, wrong: [30]},
  ];
  for (const c of WRONG) {
    await t.test(c.name, () => {
      const s = Flip.start(book, sheet);
      assert.strictEqual(s.page, 21, 'the booklet opens at the first question\'s first page');
      keys(s, amounts(book, sheet[0], c.change) + ' E');
      const a = s.answers[0];
      assert.strictEqual(a.right, c.right);
      assert.strictEqual(a.answer, 61060);
      assert.deepStrictEqual(a.wrong, c.wrong);
      assert.strictEqual(s.page, 81, 'the next question opens at its first page');
      assert.strictEqual(s.sum, 0);
    });
  }
  await t.test('an amount added on the wrong page: that page and its neighbour are wrong', () => {
    const s = Flip.start(book, sheet);
    // Page 21's amount, then + twice without an amount: page 22 skipped.
    keys(s, '2 1 . 0 3 + + ' + amounts(book, {line: 3, first: 23, last: 41}) + ' E');
    assert.strictEqual(s.answers[0].right, false);
    assert.deepStrictEqual(s.answers[0].wrong, [22, 41]);
  });
  await t.test('"-" takes back a wrong amount and turns back to its page', () => {
    const s = Flip.start(book, sheet);
    keys(s, '9 9 + 9 9 -');
    assert.strictEqual(s.page, 21);
    assert.strictEqual(s.sum, 0);
    keys(s, amounts(book, sheet[0]) + ' E');
    assert.strictEqual(s.answers[0].right, true);
    assert.deepStrictEqual(s.answers[0].wrong, []);
  });
  await t.test('the last amount typed and Enter without +: it is added', () => {
    const s = Flip.start(book, sheet);
    keys(s, amounts(book, sheet[0]).replace(/ \+$/, '') + ' E');
    assert.strictEqual(s.answers[0].right, true);
  });
});

test('what an entry takes', async (t) => {
  const book = knownBook();
  const ENTRY = [
    {name: 'a third decimal is refused', text: '1 . 2 3 4', entry: '1.23'},
    {name: 'a second point is refused', text: '1 . 2 .', entry: '1.2'},
    {name: 'Backspace takes back one', text: '1 2 B 3', entry: '13', bk: 1},
    {name: 'Backspace on nothing does nothing', text: 'B B 4', entry: '4', bk: 0},
    {name: 'twelve digits at most', text: '1 2 3 4 5 6 7 8 9 0 1 2 3', entry: '123456789012'},
    {name: 'keys of no meaning are ignored', text: '/ NumLock a 5', entry: '5'},
  ];
  for (const c of ENTRY) {
    await t.test(c.name, () => {
      const s = Flip.start(book, [{line: 1, first: 1, last: 20}]);
      keys(s, c.text);
      assert.strictEqual(s.entry, c.entry);
      if (c.bk !== undefined) assert.strictEqual(s.bk, c.bk);
    });
  }
  await t.test('"-" never turns back before the question\'s first page', async (t) => {
    // keys on a question of pages 21-40: page, sum, entry and amounts added after.
    const MINUS = [
      {name: 'on the first page: nothing, the amount typed stays', text: '5 -', page: 21, sum: 0, entry: '5', added: 0, did: null},
      {name: 'after one page: back to the first, its amount taken off', text: '5 + 5 -', page: 21, sum: 0, entry: '', added: 0},
      {name: 'then again: still the first page, nothing booked', text: '5 + 5 - 5 -', page: 21, sum: 0, entry: '5', added: 0, did: null},
      {name: 'two pages, one taken back: one amount added', text: '5 + 6 + 6 -', page: 22, sum: 500, entry: '', added: 1},
      {name: 'an empty "-" turns back without booking', text: '5 + 6 + -', page: 22, sum: 1100, entry: '', added: 2},
    ];
    for (const c of MINUS) {
      await t.test(c.name, () => {
        const s = Flip.start(book, [{line: 3, first: 21, last: 40}]);
        const {results} = keys(s, c.text);
        assert.strictEqual(s.page, c.page);
        assert.strictEqual(s.sum, c.sum);
        assert.strictEqual(s.entry, c.entry);
        assert.strictEqual(Flip.added(s.tape), c.added);
        assert.ok(s.tape.every((t) => t.page >= 21), 'nothing booked outside the question');
        if ('did' in c) assert.strictEqual(results[results.length - 1], c.did);
      });
    }
  });
  await t.test('pages stop at the booklet\'s covers', () => {
    const s = Flip.start(book, [{line: 1, first: 1, last: 20}]);
    keys(s, '+ + -');
    assert.strictEqual(s.page, 2);
    for (let i = 0; i < 120; i++) Flip.press(s, '+', 2000 + i);
    assert.strictEqual(s.page, 100);
  });
});

test('Enter with nothing typed for the question hands in nothing', () => {
  const book = knownBook();
  const sheet = Flip.questions(3, 3);
  const CASES = [
    // keys, then the totals handed in (cents) and the question in hand
    {keys: 'E', handed: [], q: 0},
    {keys: amounts(book, sheet[0]) + ' E E E', handed: [Flip.answer(book, sheet[0])], q: 1},
    {keys: '+ + E', handed: [], q: 0},                  // pages turned, nothing added
    {keys: '5 E E', handed: [500], q: 1},               // a total typed alone is handed in, once
    {keys: '5 + 5 - E', handed: [0], q: 1},             // added and taken back: something was typed
  ];
  for (const c of CASES) {
    const s = Flip.start(book, sheet);
    keys(s, c.keys);
    assert.deepStrictEqual(s.answers.map((a) => a.entered), c.handed, c.keys);
    assert.strictEqual(s.q, c.q, c.keys);
  }
});

test('a run\'s stored row', async (t) => {
  const book = knownBook();
  const sheet = Flip.questions(7, 10);
  await t.test('one right, one wrong, handed in with *', () => {
    const s = Flip.start(book, sheet);
    const first = keys(s, amounts(book, sheet[0]) + ' E', 1000, 500);
    // The third page's amount with its last digit one up: one mistyped digit.
    const third = Flip.typed(book.pages[sheet[1].first + 1][sheet[1].line - 1]);
    const near = third.slice(0, -1) + String((Number(third.slice(-1)) + 1) % 10);
    keys(s, amounts(book, sheet[1], {[sheet[1].first + 2]: near}) + ' E *', first.now, 500);
    assert.ok(s.done);
    const row = Flip.record(s, {category: 7, typedesc: '翻打传票'});
    assert.strictEqual(row.score, 1);
    assert.strictEqual(row.errnum, 1);
    assert.strictEqual(row.rate, 50);
    assert.strictEqual(row.piaonum, 40);
    assert.strictEqual(row.category, 7);
    assert.strictEqual(row.typedesc, '翻打传票');
    assert.strictEqual(row.errstr, third.slice(-1));
    assert.strictEqual(row.totalnum, s.keys);
    assert.strictEqual(s.answers[1].wrong.length, 1);
    assert.ok(row.totalsec >= 1);
  });
  await t.test('time up ends the run at its length and keeps its work', async (t) => {
    const q0 = sheet[0], q1 = sheet[1];
    const page = (q, p) => Flip.typed(book.pages[p - 1][q.line - 1]);
    // keys, then time up: what is handed in, what was in hand, the pages counted.
    const TIME_UP = [
      {name: 'one page added and 123 typed: the question in hand with its page, not handed in',
       keys: () => page(q0, q0.first).split('').join(' ') + ' + 1 2 3',
       answers: [{handed: false, added: 1}], pages: 1, score: 0, rate: 0, errnum: 0},
      {name: 'a question handed in, the next in hand with two pages, one taken back',
       keys: () => amounts(book, q0) + ' E ' + [q1.first, q1.first + 1, q1.first + 2].map((p) => page(q1, p).split('').join(' ') + ' +').join(' ') +
                   ' ' + page(q1, q1.first + 2).split('').join(' ') + ' -',
       answers: [{handed: true, right: true, added: 20}, {handed: false, added: 2}], pages: 22, score: 1, rate: 100, errnum: 0},
      {name: 'only an amount typed, never added: nothing in hand to keep',
       keys: () => '4 5 6', answers: [], pages: 0, score: 0, rate: 0, errnum: 0},
    ];
    for (const c of TIME_UP) {
      await t.test(c.name, () => {
        const s = Flip.start(book, sheet, 600);
        keys(s, c.keys(), 0, 100);
        assert.strictEqual(Flip.tick(s, 599999), false);
        assert.strictEqual(Flip.tick(s, 600000), true);
        assert.deepStrictEqual(s.answers.map((a) => {
          const o = {handed: a.handed, added: Flip.added(a.tape)};
          if (a.handed) o.right = a.right;
          return o;
        }), c.answers.map((a) => ({handed: a.handed, added: a.added, ...(a.handed ? {right: a.right} : {})})));
        const row = Flip.record(s, {category: 7, typedesc: 'x'});
        assert.strictEqual(row.totalsec, 600);
        assert.strictEqual(row.piaonum, c.pages);
        assert.strictEqual(row.score, c.score);
        assert.strictEqual(row.rate, c.rate);
        assert.strictEqual(row.errnum, c.errnum);
        assert.strictEqual(Flip.handedIn(s).length, c.answers.filter((a) => a.handed).length);
        // Stored: the one in hand with no total handed in, read back as such.
        const rows = Flip.questionRows(5, s);
        assert.deepStrictEqual(rows.map((r) => r.entered === ''), c.answers.map((a) => !a.handed));
        const back = Flip.readDetail(rows.map((r) => Object.fromEntries(Object.entries(r).map(([k, v]) => [k, String(v)]))));
        assert.deepStrictEqual(back.map((b) => b.handed), c.answers.map((a) => a.handed));
        assert.strictEqual(Flip.press(s, '1', 600001), null);
      });
    }
  });
  await t.test('a sheet handed in with * keeps no question in hand as not handed in', () => {
    const s = Flip.start(book, sheet, 600);
    keys(s, '1 2 + 3 4 + *', 0, 100);
    assert.deepStrictEqual(s.answers.map((a) => [a.handed, a.entered]), [[true, 4600]]);
  });
  await t.test('nothing before the first key: Enter and * do not start a run', () => {
    const s = Flip.start(book, sheet);
    assert.strictEqual(Flip.press(s, 'Enter', 5), null);
    assert.strictEqual(Flip.press(s, '*', 5), null);
    assert.strictEqual(s.begin, null);
    assert.ok(!s.done);
  });
});

// The mistyped characters (and so the per-digit figures) come only from an
// amount typed for a page of the question: page 21 line 3 of the known
// booklet is 21.03, page 22's 22.03.
test('per-digit figures only from a page\'s amount typed for that page', async (t) => {
  const book = knownBook();
  const sheet = [{line: 3, first: 21, last: 40}];
  const CASES = [
    {name: 'a total typed alone and handed in with Enter is no page\'s amount', text: '1 2 3 . 4 5 E', errstr: ''},
    {name: 'an amount added with + is compared with its page', text: '2 1 . 0 9 + E', errstr: '3'},
    {name: 'the last amount handed in with Enter after additions is its page\'s', text: '2 1 . 0 3 + 2 2 . 0 9 E', errstr: '3'},
    {name: 'an amount taken off with - is no page\'s', text: '9 9 + 9 9 - E', errstr: ''},
    // "-" stays inside the question; twenty "+" turn past its last page, to page 41 (41.03).
    {name: 'an amount added on a page outside the question is no page\'s', text: '+ '.repeat(20) + '4 1 . 0 9 + E', errstr: ''},
  ];
  for (const c of CASES) {
    await t.test(c.name, () => {
      const s = Flip.start(book, sheet);
      keys(s, c.text);
      assert.ok(s.done);
      assert.strictEqual(Flip.record(s, {category: 7, typedesc: 'x'}).errstr, c.errstr);
    });
  }
});

test('a run\'s time is rounded once, the same on its result and in its row', async (t) => {
  const book = knownBook();
  for (const [ms, whole] of [[53400, 53], [53600, 54], [300, 1]]) {
    await t.test(`${ms} ms`, () => {
      const s = Flip.start(book, [{line: 1, first: 1, last: 20}]);
      Flip.press(s, '1', 0);
      Flip.press(s, 'Enter', ms);
      assert.strictEqual(Flip.totalsec(s), whole);
      assert.strictEqual(Flip.record(s, {category: 7, typedesc: 'x'}).totalsec, whole);
    });
  }
});

test('a question\'s time on the result is the one its detail reads back', () => {
  const book = knownBook();
  // Handed in 8.46 s after its first key: stored as 8.5, so shown as 9 on both.
  for (const ms of [8460, 8449, 2500, 9960, 120]) {
    const s = Flip.start(book, [{line: 1, first: 1, last: 20}]);
    keys(s, '1 E', 1000, ms);
    const stored = Flip.readDetail(Flip.questionRows(1, s).map((r) => Object.fromEntries(
      Object.entries(r).map(([k, v]) => [k, String(v)]))))[0].seconds;
    assert.strictEqual(Flip.answerSeconds(s.answers[0]), stored, String(ms));
  }
});

test('a run\'s questions stored and read back for its detail', () => {
  const book = knownBook();
  const sheet = [{line: 2, first: 1, last: 20}, {line: 4, first: 50, last: 69}];
  const s = Flip.start(book, sheet);
  keys(s, amounts(book, sheet[0]) + ' E');
  keys(s, '1 2 + 9 9 9 - E', 40000);  // a total below zero
  const rows = Flip.questionRows(12, s);
  assert.deepStrictEqual(rows.map((r) => [r.record_id, r.num, r.line, r.first_page, r.last_page, r.answer, r.entered]),
                         [[12, 1, 2, 1, 20, '210.40', '210.40'], [12, 2, 4, 50, 69, '1190.80', '-987.00']]);
  assert.strictEqual(rows[1].wrong, Array.from({length: 20}, (_, i) => 50 + i).join(' '),
                     '12 added and 999 taken off page 50, the 19 pages after it left out');
  const q = Flip.detailSelect(12);
  assert.strictEqual(q.where, 'record_id=12');
  assert.strictEqual(q.order, 'num');
  // Back as the host gives rows: every value a number or a text.
  const back = Flip.readDetail(rows.map((r) => Object.fromEntries(Object.entries(r).map(([k, v]) => [k, String(v)]))));
  assert.deepStrictEqual(back.map((b) => [b.num, b.answer, b.entered, b.wrong.length, b.handed]),
                         [[1, 21040, 21040, 0, true], [2, 119080, -98700, 20, true]]);
  assert.strictEqual(Flip.sheetSeed('a', 0) === Flip.sheetSeed('a', 1), false, 'each run its own sheet');
  assert.strictEqual(Flip.centsOf('-5.25'), -525);
});

test('a pause taken out of a sheet\'s clock and its question\'s time', () => {
  const book = knownBook();
  const sheet = [{line: 1, first: 1, last: 20}, {line: 2, first: 1, last: 20}];
  const s = Flip.start(book, sheet, 60);
  keys(s, '1 +', 0, 1000);
  assert.strictEqual(Flip.started(s), true);
  Flip.pause(s, 100000);
  assert.strictEqual(Flip.tick(s, 100000 + 59999), false, 'the pause is no time of the sheet');
  keys(s, 'E', 102000);
  assert.strictEqual(s.answers[0].seconds, 2);
  assert.strictEqual(Flip.tick(s, 160000), true);
  assert.strictEqual(Flip.started(s), false);
});

test('a booklet as the interface names it', () => {
  const Texts = require('../../../webapp/js/model/texts.js');
  const en = require('../../../webapp/js/texts/en.js');
  Texts.define('en', en);
  Texts.use('en');
  // Every booklet of the list by its catalogue name; a user's own as it is.
  Flip.NAMES.forEach((name, i) => assert.strictEqual(Flip.bookletName(name), en['booklet.' + i], name));
  for (const own of ['我的传票', '', '12']) assert.strictEqual(Flip.bookletName(own), own);
  // The voucher drill's card names the booklet so too.
  assert.strictEqual(Flip.voucherTitle(Flip.DEFAULT_NAME, 2), en['booklet.0'] + '  voucher 2');
  assert.strictEqual(Flip.voucherTitle('我的传票', 1), '我的传票  voucher 1');
  Texts.define('zh', require('../../../webapp/js/texts/zh.js'));
  Texts.use('zh');
  assert.strictEqual(Flip.voucherTitle(Flip.DEFAULT_NAME, 3), '中国人民银行  第 3 张');
});
