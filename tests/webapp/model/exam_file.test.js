// The exam file and the result file: made, written and read back; every
// way a file can be refused; the same booklet sheet and rows for every
// sitter; an edited result seen as edited.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const ExamFile = require('../../../webapp/js/model/exam_file.js');
const Flip = require('../../../webapp/js/model/flip.js');
const Drill = require('../../../webapp/js/model/drill.js');
const Exam = require('../../../webapp/js/model/exam.js');
const C = require('./class_exam.js');

test('an exam made is read back as it was made, of either kind', () => {
  for (const kind of ['flip', 'timed']) {
    const e = C.exam(kind);
    assert.match(e.key, /^[0-9a-f]{64}$/);
    const text = ExamFile.examText(e);
    assert.ok(text.includes('\n  "title": '), 'written for people to read too');
    const back = ExamFile.parseExam(text);
    assert.deepStrictEqual(back, {exam: e}, kind);
    for (const [k, v] of Object.entries(C.FIELDS[kind])) assert.strictEqual(back.exam[k], v, k);
    assert.strictEqual(e.format, 'vorlix-exam');
    assert.strictEqual(e.version, 1);
  }
  assert.ok(C.exam('timed').seed >= 1, 'a timed test gets a seed of its own');
  assert.notStrictEqual(C.exam('timed', 1).seed, C.exam('timed', 2).seed);
  assert.notStrictEqual(C.exam('flip', 1).key, C.exam('flip', 2).key);
  // A byte-order mark before the text, and members a later edition of the
  // same format adds, are no reason to refuse.
  const e = C.exam('flip');
  assert.deepStrictEqual(ExamFile.parseExam('\ufeff' + JSON.stringify(Object.assign({note: 'x'}, e))), {exam: e});
});

test('what is no exam of this format is refused, and says why', () => {
  const good = C.exam('timed');
  const as = (changes) => JSON.stringify(Object.assign({}, good, changes));
  const without = (member) => { const v = Object.assign({}, good); delete v[member]; return JSON.stringify(v); };
  const CASES = [
    ['', {error: 'notJson'}],
    ['{"format": "vorlix-exam", ', {error: 'notJson'}],
    ['[1, 2]', {error: 'notJson'}],
    ['"text"', {error: 'notJson'}],
    ['日前时间,类型\r\n', {error: 'notJson'}],
    [as({format: 'vorlix-result'}), {error: 'notExam'}],
    [without('format'), {error: 'notExam'}],
    [as({version: 2}), {error: 'newer', version: 2}],
    [as({version: 0}), {error: 'bad', member: 'version'}],
    [as({version: '1'}), {error: 'bad', member: 'version'}],
    [as({version: 1.5}), {error: 'bad', member: 'version'}],
    [as({title: ''}), {error: 'bad', member: 'title'}],
    [as({title: '   '}), {error: 'bad', member: 'title'}],
    [as({title: 'a\nb'}), {error: 'bad', member: 'title'}],
    [as({title: 'x'.repeat(81)}), {error: 'bad', member: 'title'}],
    [as({class: ''}), {error: 'bad', member: 'class'}],
    [as({class: '2027 A'}), {error: 'bad', member: 'class'}],
    [as({class: 2027}), {error: 'bad', member: 'class'}],
    [as({minutes: 0}), {error: 'bad', member: 'minutes'}],
    [as({minutes: 61}), {error: 'bad', member: 'minutes'}],
    [as({minutes: 2.5}), {error: 'bad', member: 'minutes'}],
    [as({key: 'ab'}), {error: 'bad', member: 'key'}],
    [as({key: good.key.toUpperCase()}), {error: 'bad', member: 'key'}],
    [without('key'), {error: 'bad', member: 'key'}],
    [as({kind: 'drill'}), {error: 'bad', member: 'kind'}],
    [as({content: 'letters'}), {error: 'bad', member: 'content'}],
    [as({length: 0}), {error: 'bad', member: 'length'}],
    [as({length: 61}), {error: 'bad', member: 'length'}],
    [as({seed: 0}), {error: 'bad', member: 'seed'}],
    [as({seed: 2 ** 31}), {error: 'bad', member: 'seed'}],
    [as({kind: 'flip'}), {error: 'bad', member: 'booklet'}],
    [as({kind: 'flip', booklet: '中国银行', sheet: 0}), {error: 'bad', member: 'sheet'}],
    [as({kind: 'flip', booklet: '中国银行', sheet: 1000}), {error: 'bad', member: 'sheet'}],
  ];
  for (const [text, want] of CASES) assert.deepStrictEqual(ExamFile.parseExam(text), want, text.slice(0, 60));
  assert.deepStrictEqual(ExamFile.parseExam(null), {error: 'notJson'}, 'a file the host could not read');
  assert.throws(() => C.exam('flip', 1, {class: ''}), /class/, 'no exam is made that would be refused');
});

test('every sitter of an exam gets the same pages, questions, rows and time', () => {
  const flip = C.exam('flip');
  const a = ExamFile.plan(flip), b = ExamFile.plan(JSON.parse(ExamFile.examText(flip)));
  assert.deepStrictEqual(a.book.pages, b.book.pages);
  assert.deepStrictEqual(a.sheet, b.sheet);
  assert.strictEqual(a.sheet.length, Flip.QUESTIONS);
  assert.strictEqual(a.seconds, 600);
  assert.deepStrictEqual(a.book.pages, Flip.booklet('中国工商银行').pages, 'the booklet of that name');
  assert.notDeepStrictEqual(ExamFile.plan(C.exam('flip', 1, {sheet: 4})).sheet, a.sheet, 'another sheet');

  // The rows as a run asks for them: topped up ahead while typing.
  const rowsTyped = (e, count) => {
    const p = ExamFile.plan(e);
    const s = Drill.start({rows: Exam.topUp([], 0, p.make), more: p.make, seconds: p.seconds});
    let now = 0;
    while (s.row < count) {
      for (const k of s.rows[s.row]) Drill.press(s, k, now += 50);
      Drill.press(s, 'Enter', now += 50);
      Exam.topUp(s.rows, s.row, p.make);
    }
    return s.rows.slice(0, count);
  };
  const timed = C.exam('timed');
  const rows = rowsTyped(timed, 30);
  assert.deepStrictEqual(rowsTyped(JSON.parse(ExamFile.examText(timed)), 30), rows);
  for (const r of rows) assert.match(r, /^[0-9]{12}$/);
  assert.notDeepStrictEqual(rowsTyped(C.exam('timed', 1, {seed: timed.seed + 1}), 30), rows, 'another seed');
  assert.strictEqual(ExamFile.plan(timed).seconds, 300);
  for (const r of rowsTyped(C.exam('timed', 1, {content: 'amounts'}), 10)) assert.match(r, /^[1-9][0-9]*\.[0-9]{2}$/);
});

test('a result read back against its exam, and every way it can fail', () => {
  const e = C.exam('flip');
  const text = C.resultText(e, '20270115', {right: 8});
  const ok = ExamFile.readResult(text, e);
  assert.strictEqual(ok.error, undefined);
  assert.strictEqual(ok.result.student, '20270115');
  assert.strictEqual(ok.result.figures.right, 8);
  assert.strictEqual(ok.result.items.length, 10);
  const v = JSON.parse(text);
  assert.deepStrictEqual(v.exam, {id: ExamFile.examId(e), title: e.title, class: e.class, kind: 'flip'});
  assert.ok(!text.includes(e.key), 'the key stays in the exam file');

  const edit = (fn) => { const w = JSON.parse(text); fn(w); return JSON.stringify(w); };
  const CASES = [
    ['the number of right totals raised', edit((w) => { w.figures.right = 10; }), 'edited'],
    ['the time cut', edit((w) => { w.figures.seconds = 300; }), 'edited'],
    ['another student number', edit((w) => { w.student = '20270116'; }), 'edited'],
    ['a question\'s mark changed', edit((w) => { w.items[0].right = true; }), 'edited'],
    ['a figure added', edit((w) => { w.figures.bonus = 1; }), 'edited'],
    ['the check code removed', edit((w) => { delete w.check; }), 'edited'],
    ['the check code of another result', edit((w) => { w.check = JSON.parse(C.resultText(e, '20270115', {right: 10})).check; }), 'edited'],
    ['cut short', text.slice(0, text.length / 2), 'notJson'],
    ['not a result', ExamFile.examText(e), 'notResult'],
    ['a newer format', edit((w) => { w.version = 2; }), 'newer'],
    ['of another exam', C.resultText(C.exam('flip', 2), '20270115'), 'otherExam'],
    ['of another exam with the same title and class', C.resultText(C.exam('flip', 1, {sheet: 4}), '20270115'), 'otherExam'],
    ['its exam\'s title changed', edit((w) => { w.exam.title = 'x'; }), 'edited'],
  ];
  for (const [what, t, error] of CASES) assert.strictEqual(ExamFile.readResult(t, e).error, error, what);
  assert.strictEqual(ExamFile.readResult(edit((w) => { w.figures.right = 10; }), e).student, '20270115',
                     'the edited file is named with the number it shows');

  // Order of members and white space are not the result: the code covers
  // the values.
  const reordered = JSON.stringify(Object.fromEntries(Object.entries(v).reverse()));
  assert.deepStrictEqual(ExamFile.readResult(reordered, e), ok);

  // Signed with the key, yet not what the format holds (a program of
  // another make with the exam file): refused all the same.
  const signed = (changes) => {
    const r = ExamFile.result(e, {student: '1', finished: 'x', figures: C.figures('flip', changes), items: C.items('flip', 2)});
    return ExamFile.resultText(r);
  };
  assert.strictEqual(ExamFile.readResult(signed({right: -1}), e).error, 'bad');
  assert.strictEqual(ExamFile.readResult(signed({seconds: 'ten'}), e).error, 'bad');
  assert.throws(() => ExamFile.result(e, {student: '12a', finished: '', figures: C.figures('flip', {}), items: []}), /student/);
});

test('a timed test\'s result holds its rows', () => {
  const e = C.exam('timed');
  const r = ExamFile.readResult(C.resultText(e, '7', {netKph: 10234}, 66), e).result;
  assert.strictEqual(r.figures.netKph, 10234);
  assert.deepStrictEqual(Object.keys(r.figures), ExamFile.FIGURES.timed);
  assert.strictEqual(r.items.length, 66);
  assert.deepStrictEqual(r.items[0], {num: 1, want: '123456789012', typed: '123456789013', errors: 1});
});

test('file names', () => {
  const e = C.exam('flip');
  assert.strictEqual(ExamFile.resultName(e, '20270115', '20270101-093000'), '2027A-20270115-20270101-093000.vxresult');
  const CASES = [['a.vxresult', true], ['A.VXRESULT', true], ['.vxresult', false], ['a.vxresult.txt', false],
                 ['avxresult', false], ['a.vxexam', false]];
  for (const [name, want] of CASES) assert.strictEqual(ExamFile.hasExt(name, ExamFile.RESULT_EXT), want, name);
  for (const [n, want] of [['0', true], ['20270115', true], ['', false], ['1 2', false], ['1'.repeat(21), false]]) {
    assert.strictEqual(ExamFile.isStudent(n), want, n);
  }
});
