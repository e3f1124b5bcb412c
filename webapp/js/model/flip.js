// Voucher flipping (翻打传票) as the bank and accounting skills exams set
// it: a booklet of 100 vouchers, five amounts on each; a question names a
// line and twenty pages in a row; the left hand turns the pages, the right
// adds that line's amount of every page on the keypad and hands in the
// total. A question is right when its total is right to the cent.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./align.js'), require('./texts.js'));
  else root.Flip = factory(root.Align, root.Texts);
})(this, function (Align, Texts) {
  'use strict';

  var PAGES = 100;
  var LINES = 5;
  var PAGES_PER_QUESTION = 20;
  var QUESTIONS = 10;      // a sheet: more than most finish in the time
  var SECONDS = 600;       // the exams' ten minutes
  var MIN_DIGITS = 4;      // an amount's digits, its two decimals included
  var MAX_DIGITS = 9;
  var ENTRY_DIGITS = 12;   // what one entry may hold, decimals included
  // The booklet's name when `configs` holds none: the name the host's
  // first configuration row stores.
  var DEFAULT_NAME = '中国人民银行';
  // Booklets the settings offer (each name its own booklet); a name typed
  // into `configs` some other way is offered beside them.
  var NAMES = [DEFAULT_NAME, '中国工商银行', '中国农业银行', '中国银行', '中国建设银行', '交通银行', '练习传票'];

  // The same numbers from the same seed, on every system.
  function random(seed) {
    var s = seed | 0;
    return function () {
      s = (s + 0x6d2b79f5) | 0;
      var t = Math.imul(s ^ (s >>> 15), 1 | s);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  }

  // A booklet's seed from its name (FNV-1a over the UTF-16 units): the same
  // name is the same booklet, as a printed one is.
  function seedOf(name) {
    var h = 0x811c9dc5;
    var text = String(name);
    for (var i = 0; i < text.length; i++) {
      h ^= text.charCodeAt(i);
      h = Math.imul(h, 0x01000193);
    }
    return h | 0;
  }

  // An amount in cents of MIN_DIGITS to MAX_DIGITS digits, the first not 0.
  function amount(rand) {
    var digits = MIN_DIGITS + Math.floor(rand() * (MAX_DIGITS - MIN_DIGITS + 1));
    var cents = 1 + Math.floor(rand() * 9);
    for (var i = 1; i < digits; i++) cents = cents * 10 + Math.floor(rand() * 10);
    return cents;
  }

  // pages[p - 1][l - 1]: the amount in cents on line l of page p.
  function booklet(name) {
    var rand = random(seedOf(name));
    var pages = [];
    for (var p = 0; p < PAGES; p++) {
      var lines = [];
      for (var l = 0; l < LINES; l++) lines.push(amount(rand));
      pages.push(lines);
    }
    return {name: String(name), pages: pages};
  }

  // `count` questions: a line and PAGES_PER_QUESTION pages in a row that
  // start anywhere in the booklet.
  function questions(seed, count) {
    var rand = random(seed);
    var out = [];
    for (var i = 0; i < count; i++) {
      var first = 1 + Math.floor(rand() * (PAGES - PAGES_PER_QUESTION + 1));
      out.push({line: 1 + Math.floor(rand() * LINES), first: first, last: first + PAGES_PER_QUESTION - 1});
    }
    return out;
  }

  // The right total of a question, in cents.
  function answer(book, q) {
    var sum = 0;
    for (var p = q.first; p <= q.last; p++) sum += book.pages[p - 1][q.line - 1];
    return sum;
  }

  // Cents as the booklet prints them: thousands grouped, two decimals.
  function printed(cents) {
    var sign = cents < 0 ? '-' : '';
    var whole = String(Math.floor(Math.abs(cents) / 100));
    var frac = String(Math.abs(cents) % 100);
    return sign + whole.replace(/\B(?=(\d{3})+(?!\d))/g, ',') + '.' + (frac.length < 2 ? '0' : '') + frac;
  }

  // Cents as they are typed: no grouping, two decimals.
  function typed(cents) { return printed(cents).replace(/,/g, ''); }

  // An entry's cents: "4315.6" is 431560, "" is 0; a stored total may be
  // below zero.
  function centsOf(entry) {
    if (!entry) return 0;
    if (entry.charAt(0) === '-') return -centsOf(entry.slice(1));
    var parts = entry.split('.');
    var frac = ((parts[1] || '') + '00').slice(0, 2);
    return Number(parts[0] || '0') * 100 + Number(frac);
  }

  // The pages a question's additions got wrong: a page of the question whose
  // amount was not added once (left out, mistyped, added twice), or a page
  // outside it that was added.
  function wrongPages(book, q, tape) {
    var net = {};
    tape.forEach(function (t) { net[t.page] = (net[t.page] || 0) + t.cents; });
    var wrong = [];
    for (var p = 1; p <= PAGES; p++) {
      var want = p >= q.first && p <= q.last ? book.pages[p - 1][q.line - 1] : 0;
      if ((net[p] || 0) !== want) wrong.push(p);
    }
    return wrong;
  }

  // A run: the booklet, its sheet of questions, the clock from the first key.
  function start(book, sheet, seconds) {
    var s = {book: book, sheet: sheet, seconds: seconds === undefined ? SECONDS : seconds,
             q: 0, page: sheet.length ? sheet[0].first : 1, entry: '', sum: 0, tape: [], answers: [],
             keys: 0, bk: 0, begin: null, qBegin: null, end: 0, done: false, byTime: false};
    return s;
  }

  // A sheet ended by time keeps the question in hand with the pages added
  // to it, as not handed in: no total of it was given, so it is neither
  // right nor wrong, but its pages count. An amount typed and not added
  // went into no total and is dropped.
  function finish(s, now, byTime) {
    s.done = true;
    s.byTime = byTime;
    s.end = byTime ? s.begin + s.seconds * 1000 : now;
    if (byTime && s.tape.length && s.q < s.sheet.length) {
      var q = s.sheet[s.q];
      s.answers.push({line: q.line, first: q.first, last: q.last, answer: answer(s.book, q), entered: s.sum,
                      right: false, handed: false, tape: s.tape, wrong: [],
                      seconds: (s.end - (s.qBegin === null ? s.end : s.qBegin)) / 1000});
      s.tape = [];
      s.sum = 0;
    }
  }

  // A pause of `ms` (a question asked over the run) taken out of its clock.
  function pause(s, ms) {
    if (s.begin === null || s.done) return;
    s.begin += ms;
    if (s.qBegin !== null) s.qBegin += ms;
  }

  function tick(s, now) {
    if (!s.done && s.seconds && s.begin !== null && now - s.begin >= s.seconds * 1000) finish(s, now, true);
    return s.done && s.byTime;
  }

  function turn(s, by) { s.page = Math.min(PAGES, Math.max(1, s.page + by)); }

  // by: the key that added it, "+", "-" or "Enter" (handed in with it).
  function add(s, sign, by) {
    if (!s.entry) return false;
    var cents = sign * centsOf(s.entry);
    s.sum += cents;
    s.tape.push({page: s.page, cents: cents, entry: s.entry, by: by});
    s.entry = '';
    return true;
  }

  // The question in hand handed in with the sum as its total.
  function handIn(s, now) {
    add(s, 1, 'Enter');
    var q = s.sheet[s.q];
    var right = answer(s.book, q);
    s.answers.push({line: q.line, first: q.first, last: q.last, answer: right, entered: s.sum,
                    right: s.sum === right, handed: true, tape: s.tape, wrong: wrongPages(s.book, q, s.tape),
                    seconds: ((now - (s.qBegin === null ? now : s.qBegin)) / 1000)});
    s.q++;
    s.sum = 0;
    s.tape = [];
    s.entry = '';
    s.qBegin = now;
    if (s.q >= s.sheet.length) finish(s, now, false);
    else s.page = s.sheet[s.q].first;
  }

  // One key: a digit or "." types the amount; "+" adds it and turns to the
  // next page, "-" turns back a page and takes it off there (so "-" undoes a
  // "+"), never before the question's first page: there it does nothing;
  // Backspace takes back a character; Enter hands in the sum as the total
  // (nothing when nothing was typed for the question, as "*" does);
  // "*" hands in the whole sheet. What it did, or null when nothing.
  function press(s, key, now) {
    if (s.done || tick(s, now)) return null;
    var first = s.begin === null;
    var result = null;
    if (key.length === 1 && ((key >= '0' && key <= '9') || key === '.')) {
      var parts = (s.entry + key).split('.');
      if (parts.length > 2 || (parts[1] !== undefined && parts[1].length > 2) ||
          (s.entry + key).replace('.', '').length > ENTRY_DIGITS) return null;
      s.entry += key;
      s.keys++;
      result = {type: 'key'};
    } else if (key === 'Backspace') {
      if (!s.entry) return null;
      s.entry = s.entry.slice(0, -1);
      s.bk++;
      result = {type: 'back'};
    } else if (key === '+') {
      add(s, 1, '+');
      turn(s, 1);
      result = {type: 'page'};
    } else if (key === '-') {
      var q = s.sheet[s.q];
      if (q && s.page <= q.first) return null;
      turn(s, -1);
      add(s, -1, '-');
      result = {type: 'page'};
    } else if (key === 'Enter') {
      // Nothing typed for the question: a second Enter (a bounce, a key held
      // at the end) would hand in the next question as 0.00, lost for good.
      if (!s.entry && !s.tape.length) return null;
      if (first) s.begin = s.qBegin = now;
      handIn(s, now);
      return {type: 'answer', right: s.answers[s.answers.length - 1].right, done: s.done};
    } else if (key === '*') {
      if (first) return null;
      if (s.entry || s.tape.length) handIn(s, now);
      if (!s.done) finish(s, now, false);
      return {type: 'end', done: true};
    } else {
      return null;
    }
    if (first) s.begin = s.qBegin = now;
    return result;
  }

  // Keys typed: leaving or handing in now ends work under way.
  function started(s) { return s.begin !== null && !s.done; }

  function seconds(s, now) {
    if (s.begin === null) return 0;
    return ((s.done ? s.end : now) - s.begin) / 1000;
  }

  // The run's time as it is shown and stored: whole seconds, rounded once.
  function totalsec(s) { return s.byTime ? s.seconds : Math.max(1, Math.round(seconds(s, s.end))); }

  // The amounts a tape holds: each "+" less each "-" that took one back, and
  // the one handed in with Enter after additions (the last page's, its "+"
  // left out); an amount handed in with Enter alone is a total, no page's.
  function added(tape) {
    var n = 0, adding = false;
    tape.forEach(function (t) {
      if (t.by === '-') n--;
      else if (t.by === '+') { n++; adding = true; } else if (adding) n++;
    });
    return Math.max(0, n);
  }

  // The pages done: the amounts that went into the questions' totals, the
  // one in hand at the end by time included.
  function pagesDone(s) {
    return s.answers.reduce(function (n, a) { return n + added(a.tape); }, 0);
  }

  function handedIn(s) { return s.answers.filter(function (a) { return a.handed; }); }

  // The amounts of a question typed for a page of it: those added with "+"
  // on a page of the question, and the one handed in with Enter after such
  // additions (the last page's, its "+" left out). An amount handed in with
  // Enter alone is a total, no page's amount; one taken off again with "-"
  // was put right, as a key erased in a drill is.
  function pageAmounts(a) {
    var adding = false, kept = [];
    a.tape.forEach(function (t) {
      if (t.cents < 0) {
        for (var i = kept.length - 1; i >= 0; i--) {
          if (kept[i].page === t.page && kept[i].cents === -t.cents) { kept.splice(i, 1); break; }
        }
        return;
      }
      if (t.cents > 0 && (t.by === '+' || adding)) kept.push(t);
      if (t.by === '+') adding = true;
    });
    return kept.filter(function (t) { return t.page >= a.first && t.page <= a.last; });
  }

  // The row of `records`: the score is the right totals, the accuracy their
  // share of those handed in, the errors the wrong totals handed in; errstr the
  // characters of a page's amount that the amount typed for it missed or
  // mistyped, by the same minimal alignment as a drill's rows.
  function record(s, kind) {
    var secs = seconds(s, s.end);
    var right = s.answers.filter(function (a) { return a.right; }).length;
    var handed = handedIn(s).length;
    var errstr = '';
    s.answers.forEach(function (a) {
      pageAmounts(a).forEach(function (t) {
        Align.align(typed(s.book.pages[t.page - 1][a.line - 1]), t.entry).steps.forEach(function (step) {
          if (step.op === 'sub' || step.op === 'del') errstr += step.w;
        });
      });
    });
    return {category: kind.category, totalsec: totalsec(s),
            speed: Math.round((secs > 0 ? s.keys * 60 / secs : 0) * 10) / 10,
            rate: handed ? Math.round(right * 10000 / handed) / 100 : 0,
            score: right, totalnum: s.keys, errnum: handed - right, bknum: s.bk, errstr: errstr,
            typedesc: kind.typedesc, piaonum: pagesDone(s)};
  }

  // Question sheets in order, one per run of a booklet: the n-th run of a
  // booklet gets the n-th sheet, as a class works through its sheets.
  function sheetSeed(name, n) { return seedOf(String(name) + '#' + n); }

  // A run's questions in the host's `questions` table (one row each), read
  // back for the run's detail; the question in hand at the end by time has
  // no total handed in (`entered` blank). Every where and order text is
  // made here from numbers.
  var TABLE = 'questions';

  // A question's time as it is stored, to a tenth of a second: the result
  // shows this figure too, so that both round it to the same whole second.
  function answerSeconds(a) { return Math.round(a.seconds * 10) / 10; }

  function questionRows(recordId, s) {
    return s.answers.map(function (a, i) {
      return {record_id: Number(recordId), num: i + 1, line: a.line, first_page: a.first, last_page: a.last,
              answer: typed(a.answer), entered: a.handed ? typed(a.entered) : '', seconds: answerSeconds(a),
              wrong: a.wrong.join(' ')};
    });
  }

  // A run's questions as the data layer stores them with their run.
  function children(s) { return {table: TABLE, rows: questionRows(undefined, s)}; }

  function detailSelect(recordId) {
    return {table: TABLE, columns: 'num,line,first_page,last_page,answer,entered,seconds,wrong',
            where: 'record_id=' + Number(recordId), order: 'num'};
  }

  function readDetail(rows) {
    return rows.map(function (r) {
      return {num: Number(r.num), line: Number(r.line), first: Number(r.first_page), last: Number(r.last_page),
              answer: centsOf(String(r.answer)), entered: centsOf(String(r.entered || '')),
              handed: String(r.entered === undefined || r.entered === null ? '' : r.entered) !== '', seconds: Number(r.seconds),
              wrong: String(r.wrong || '').split(' ').filter(Boolean).map(Number)};
    });
  }

  // A booklet as the interface names it; the stored name (configs.piaoname)
  // stays Chinese, and one of the user's own is shown as it is.
  function bookletName(name) {
    var i = NAMES.indexOf(String(name));
    return i < 0 ? String(name) : Texts.t('booklet.' + i);
  }

  // A voucher drill's card: the booklet as the interface names it, and the
  // voucher in hand (n from 1).
  function voucherTitle(name, n) { return Texts.t('drill.voucherTitle', {piao: bookletName(name), n: n}); }

  return {bookletName: bookletName, voucherTitle: voucherTitle, PAGES: PAGES, DEFAULT_NAME: DEFAULT_NAME, NAMES: NAMES, TABLE: TABLE, children: children, sheetSeed: sheetSeed, questionRows: questionRows, answerSeconds: answerSeconds,
          detailSelect: detailSelect, readDetail: readDetail, LINES: LINES, PAGES_PER_QUESTION: PAGES_PER_QUESTION, QUESTIONS: QUESTIONS, SECONDS: SECONDS,
          MIN_DIGITS: MIN_DIGITS, MAX_DIGITS: MAX_DIGITS, random: random, seedOf: seedOf, booklet: booklet,
          questions: questions, answer: answer, printed: printed, typed: typed, centsOf: centsOf,
          wrongPages: wrongPages, start: start, press: press, tick: tick, pause: pause, started: started, seconds: seconds,
          totalsec: totalsec, pagesDone: pagesDone, added: added, handedIn: handedIn,
          record: record};
});
