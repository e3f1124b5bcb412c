// A class's exam as files (docs/exam-files.md): the exam file a teacher
// makes and every student opens, what it sets (the same booklet sheet, or
// the same seeded rows, and the same time for everyone), and the result
// file a sitting writes, signed with the exam's key so that an edited one
// is seen as edited.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) {
    module.exports = factory(require('./hmac.js'), require('./flip.js'), require('./exam.js'), require('./rows.js'));
  } else {
    root.ExamFile = factory(root.Hmac, root.Flip, root.Exam, root.Rows);
  }
})(this, function (Hmac, Flip, Exam, Rows) {
  'use strict';

  var EXAM_EXT = 'vxexam';
  var RESULT_EXT = 'vxresult';
  var EXAM_FORMAT = 'vorlix-exam';
  var RESULT_FORMAT = 'vorlix-result';
  var VERSION = 1;       // both files' format; a reader refuses a higher one
  var KEY_BYTES = 32;
  var ID_HEX = 16;       // the exam's fingerprint: the first 64 bits of its digest
  var MAX_MINUTES = 60;
  var MAX_LENGTH = 60;   // a row's digits, as the settings allow
  var MAX_SHEET = 999;
  var MAX_ITEMS = 2000;  // questions or rows of one result: far more than an hour gives
  var MAX_TEXT = 80;

  // JSON with members in the order of their names at every depth: the text
  // a check code is made over, whatever order a file holds them in.
  function canonical(value) {
    if (Array.isArray(value)) return '[' + value.map(canonical).join(',') + ']';
    if (value && typeof value === 'object') {
      return '{' + Object.keys(value).sort().map(function (k) { return JSON.stringify(k) + ':' + canonical(value[k]); })
        .join(',') + '}';
    }
    return JSON.stringify(value);
  }

  function isInt(v, lo, hi) { return typeof v === 'number' && Math.floor(v) === v && v >= lo && v <= hi; }
  // A short line of text: no control characters, not blank.
  function isLine(v, max) { return typeof v === 'string' && v.trim() !== '' && v.length <= max && !/[\u0000-\u001f\u007f]/.test(v); }
  function isClass(v) { return typeof v === 'string' && /^[0-9A-Za-z-]{1,16}$/.test(v); }
  function isStudent(v) { return typeof v === 'string' && /^[0-9]{1,20}$/.test(v); }

  // The text of a file as the host read it (a byte-order mark dropped),
  // parsed; null when it is no JSON object.
  function parseObject(text) {
    if (typeof text !== 'string') return null;
    try {
      var v = JSON.parse(text.charAt(0) === '\ufeff' ? text.slice(1) : text);
      return v && typeof v === 'object' && !Array.isArray(v) ? v : null;
    } catch (e) {
      return null;
    }
  }

  // What an exam sets, checked member by member; the name of the first
  // member that is wrong, or null.
  function examFault(e) {
    if (!isLine(e.title, MAX_TEXT)) return 'title';
    if (!isClass(e['class'])) return 'class';
    if (!isInt(e.minutes, 1, MAX_MINUTES)) return 'minutes';
    if (typeof e.key !== 'string' || !/^[0-9a-f]{64}$/.test(e.key)) return 'key';
    if (e.kind === 'flip') {
      if (!isLine(e.booklet, MAX_TEXT)) return 'booklet';
      if (!isInt(e.sheet, 1, MAX_SHEET)) return 'sheet';
      return null;
    }
    if (e.kind === 'timed') {
      if (Exam.CONTENTS.indexOf(e.content) < 0) return 'content';
      if (!isInt(e.length, 1, MAX_LENGTH)) return 'length';
      if (!isInt(e.seed, 1, 0x7fffffff)) return 'seed';
      return null;
    }
    return 'kind';
  }

  // Only the members this format knows, in the file's order.
  function examOf(v) {
    var e = {format: EXAM_FORMAT, version: VERSION, title: v.title, 'class': v['class'], kind: v.kind, minutes: v.minutes};
    if (v.kind === 'flip') { e.booklet = v.booklet; e.sheet = v.sheet; }
    else { e.content = v.content; e.length = v.length; e.seed = v.seed; }
    e.key = v.key;
    return e;
  }

  // A new exam: `fields` as the make-exam screen sets them, `bytes(n)` n
  // random bytes (crypto.getRandomValues in the page). The seed of a timed
  // test's rows comes from the same bytes when none is given.
  function make(fields, bytes) {
    var key = Hmac.hex(bytes(KEY_BYTES));
    var v = {title: fields.title, 'class': fields['class'], kind: fields.kind, minutes: fields.minutes, key: key,
             booklet: fields.booklet, sheet: fields.sheet, content: fields.content, length: fields.length,
             seed: fields.seed};
    if (v.kind === 'timed' && v.seed === undefined) {
      var b = bytes(4);
      v.seed = (((b[0] & 0x7f) << 24) | (b[1] << 16) | (b[2] << 8) | b[3]) || 1;
    }
    var e = examOf(v);
    var fault = examFault(e);
    if (fault) throw new Error('exam member ' + fault);
    return e;
  }

  function examText(e) { return JSON.stringify(e, null, 2) + '\n'; }

  // {exam} or {error: 'notJson' | 'notExam' | 'newer' | 'bad', version, member}.
  function parseExam(text) {
    var v = parseObject(text);
    if (!v) return {error: 'notJson'};
    if (v.format !== EXAM_FORMAT) return {error: 'notExam'};
    if (!isInt(v.version, 1, Infinity)) return {error: 'bad', member: 'version'};
    if (v.version > VERSION) return {error: 'newer', version: v.version};
    var fault = examFault(v);
    if (fault) return {error: 'bad', member: fault};
    return {exam: examOf(v)};
  }

  // The exam's fingerprint: results carry it, so that results of another
  // exam of the same title are never ranked with these.
  function examId(e) { return Hmac.hex(Hmac.sha256(Hmac.utf8(canonical(examOf(e))))).slice(0, ID_HEX); }

  // What every student of the exam sits: the booklet and its fixed sheet of
  // questions, or the seeded rows made in the same order for everyone.
  function plan(e) {
    if (e.kind === 'flip') {
      var book = Flip.booklet(e.booklet);
      return {kind: 'flip', book: book, sheet: Flip.questions(Flip.sheetSeed(book.name, e.sheet), Flip.QUESTIONS),
              seconds: e.minutes * 60};
    }
    var rand = Flip.random(e.seed);
    return {kind: 'timed', seconds: e.minutes * 60, content: e.content, length: e.length,
            make: function () { return Exam.row(e.content, e.length, rand, Rows); }};
  }

  // The figures each kind's result holds; all whole or real numbers >= 0.
  var FIGURES = {
    flip: ['right', 'done', 'questions', 'seconds', 'pages', 'keys', 'rate'],
    timed: ['netKph', 'grossKph', 'rate', 'keyRate', 'chars', 'errors', 'seconds', 'speed', 'rows']
  };

  function figuresOf(kind, f) {
    var out = {};
    FIGURES[kind].forEach(function (k) { out[k] = f[k]; });
    return out;
  }

  function figuresFault(kind, f) {
    if (!f || typeof f !== 'object') return 'figures';
    for (var i = 0; i < FIGURES[kind].length; i++) {
      var v = f[FIGURES[kind][i]];
      if (typeof v !== 'number' || !isFinite(v) || v < 0) return FIGURES[kind][i];
    }
    return null;
  }

  // A flipping question: {num, line, first, last, answer, entered (as
  // typed, two decimals), right, seconds, wrong (pages)}; a timed test's
  // row: {num, want, typed, errors}.
  function itemFault(kind, it) {
    if (!it || typeof it !== 'object' || !isInt(it.num, 1, MAX_ITEMS)) return true;
    if (kind === 'flip') {
      return !isInt(it.line, 1, Flip.LINES) || !isInt(it.first, 1, Flip.PAGES) || !isInt(it.last, 1, Flip.PAGES) ||
             typeof it.answer !== 'string' || typeof it.entered !== 'string' || typeof it.right !== 'boolean' ||
             !Array.isArray(it.wrong);
    }
    return typeof it.want !== 'string' || typeof it.typed !== 'string' || !isInt(it.errors, 0, Infinity);
  }

  // A result: `sitting` {student, finished (local time text), figures,
  // items}; the check code is the HMAC of the rest under the exam's key.
  function result(e, sitting) {
    var body = {format: RESULT_FORMAT, version: VERSION,
                exam: {id: examId(e), title: e.title, 'class': e['class'], kind: e.kind},
                student: sitting.student, finished: sitting.finished,
                figures: figuresOf(e.kind, sitting.figures), items: sitting.items};
    if (!isStudent(body.student)) throw new Error('student number');
    body.check = Hmac.check(e.key, canonical(body));
    return body;
  }

  function resultText(r) { return JSON.stringify(r, null, 1) + '\n'; }

  // A result file read against the exam: {result} when it is whole and
  // this exam's, else {error, student (when readable)}: 'notJson',
  // 'notResult', 'newer', 'otherExam', 'edited' (the check code does not
  // match: changed by someone without the exam file, or damaged), 'bad'
  // (signed, yet not what this format holds).
  function readResult(text, e) {
    var v = parseObject(text);
    if (!v) return {error: 'notJson'};
    if (v.format !== RESULT_FORMAT) return {error: 'notResult'};
    var student = isStudent(v.student) ? v.student : null;
    if (!isInt(v.version, 1, Infinity)) return {error: 'bad', student: student};
    if (v.version > VERSION) return {error: 'newer', version: v.version, student: student};
    if (!v.exam || typeof v.exam !== 'object' || v.exam.id !== examId(e)) return {error: 'otherExam', student: student};
    var code = v.check;
    var body = {};
    Object.keys(v).forEach(function (k) { if (k !== 'check') body[k] = v[k]; });
    if (typeof code !== 'string' || !Hmac.same(code, Hmac.check(e.key, canonical(body)))) {
      return {error: 'edited', student: student};
    }
    if (!student || typeof v.finished !== 'string' || figuresFault(e.kind, v.figures) || !Array.isArray(v.items) ||
        v.items.length > MAX_ITEMS || v.items.some(function (it) { return itemFault(e.kind, it); })) {
      return {error: 'bad', student: student};
    }
    return {result: {student: student, finished: v.finished, figures: figuresOf(e.kind, v.figures), items: v.items,
                     check: code}};
  }

  // A result's file name: class, student and the time to the second, so
  // that a second sitting never replaces the first (the ranking names both).
  function resultName(e, student, stamp) { return e['class'] + '-' + student + '-' + stamp + '.' + RESULT_EXT; }

  function hasExt(name, ext) {
    var n = String(name).toLowerCase();
    return n.length > ext.length + 1 && n.slice(-(ext.length + 1)) === '.' + ext;
  }

  return {EXAM_EXT: EXAM_EXT, RESULT_EXT: RESULT_EXT, EXAM_FORMAT: EXAM_FORMAT, RESULT_FORMAT: RESULT_FORMAT,
          VERSION: VERSION, MAX_MINUTES: MAX_MINUTES, MAX_SHEET: MAX_SHEET, FIGURES: FIGURES, canonical: canonical,
          make: make, examText: examText, parseExam: parseExam, examId: examId, plan: plan, result: result,
          resultText: resultText, readResult: readResult, resultName: resultName, hasExt: hasExt, isStudent: isStudent, isClass: isClass};
});
