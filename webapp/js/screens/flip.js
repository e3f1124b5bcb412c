// Voucher flipping (js/model/flip.js): the booklet's page on the left, the
// question and the adding machine on the right; at the end every question
// with its right total, the one handed in and the pages that were wrong.
var Screens = window.Screens || (window.Screens = {});
Screens.flip = (function () {
  'use strict';
  var TAPE = 6;  // the last additions shown
  var run = null;  // {state, sitting}
  var last = null;  // the finished run's state, while its result shows
  var endedAt = null;  // when it ended by time: its result takes no key for a moment
  var sitting = null;  // a class exam's sitting (js/screens/exam_sit.js), or null for practice

  function $(id) { return App.$(id); }
  var clock = Format.clock;
  var lineName = AnswersView.lineName;

  function renderPage() {
    var s = run.state;
    App.text('flipBank', Flip.bookletName(s.book.name));
    App.text('flipPageNo', T('flip.pageNo', {page: s.page}));
    var body = $('flipLines');
    body.innerHTML = '';
    s.book.pages[s.page - 1].forEach(function (cents, i) {
      var tr = document.createElement('tr');
      var th = document.createElement('th');
      th.textContent = lineName(i + 1);
      var td = document.createElement('td');
      td.textContent = Flip.printed(cents);
      tr.appendChild(th); tr.appendChild(td); body.appendChild(tr);
    });
  }

  function renderSide(now) {
    var s = run.state;
    var q = s.sheet[s.q];
    App.text('flipQNo', T('flip.question', {n: s.q + 1, of: s.sheet.length}));
    App.text('flipQText', q ? T('flip.ask', {line: lineName(q.line), first: q.first, last: q.last}) : '');
    App.text('flipLeft', s.begin === null ? T('flip.startHint', {minutes: s.seconds / 60})
                                          : T('flip.left', {time: clock(s.seconds - Flip.seconds(s, now))}));
    App.text('flipEntry', s.entry || '0');
    App.text('flipSum', Flip.printed(s.sum));
    App.text('flipAdded', T('flip.added', {n: Flip.added(s.tape)}));
    var tape = $('flipTape');
    tape.innerHTML = '';
    tape.hidden = !run.tape;
    if (run.tape) s.tape.slice(-TAPE).forEach(function (t) {
      var li = document.createElement('li');
      var page = document.createElement('span');
      page.textContent = T('flip.tapeLine', {page: t.page});
      var amount = document.createElement('span');
      amount.textContent = Flip.printed(t.cents);
      li.appendChild(page);
      li.appendChild(amount);
      li.className = t.cents < 0 ? 'minus' : '';
      tape.appendChild(li);
    });
  }

  function render(now) {
    renderPage();
    renderSide(now);
  }

  function keysLine() {
    // An exam's sitting has no new sheet: its result waits for Esc.
    var open = Exam.keysOpen(endedAt, Date.now());
    App.text('flipResultKeys', T(sitting ? (open ? 'sit.resultKeys' : 'sit.wait') : open ? 'flip.resultKeys' : 'flip.wait'));
  }

  function showResult(s, stored, note) {
    last = s;
    endedAt = s.byTime ? Date.now() : null;
    $('flipWork').hidden = true;
    $('flipResult').hidden = false;
    var right = s.answers.filter(function (a) { return a.right; }).length;
    // An exam's sitting names the exam and the student, as a timed one does.
    App.text('flipResultTitle', sitting ? T(stored ? 'sit.over' : 'sit.overUnsaved', {title: sitting.exam.title})
                                        : T(stored ? 'flip.resultTitle' : 'flip.resultUnsaved'));
    App.text('flipResultNote', note || '');
    var line = T('flip.resultLine', {right: right, done: Flip.handedIn(s).length, of: s.sheet.length,
                                     time: clock(Flip.totalsec(s)), pages: Flip.pagesDone(s)});
    App.text('flipResultLine', sitting ? T('sit.studentLine', {student: sitting.student, line: line}) : line);
    AnswersView.draw($('flipAnswers'), s.answers.map(function (a, i) {
      return {num: i + 1, line: a.line, first: a.first, last: a.last, answer: a.answer, entered: a.entered,
              handed: a.handed, wrong: a.wrong, seconds: Flip.answerSeconds(a), added: Flip.added(a.tape)};
    }));
    keysLine();
  }

  function finish() {
    var s = run.state;
    var desc = sitting ? Kinds.examDesc(Kinds.KINDS.flip.desc) : Kinds.KINDS.flip.desc;
    var record = Flip.record(s, {category: Kinds.KINDS.flip.category, typedesc: desc});
    var stored = Store.saveRun(record, Flip.children(s)) > 0;
    App.play('done');
    run = null;
    App.unask();  // a sitting's question, when its time ran out meanwhile
    showResult(s, stored, sitting ? Screens.examSit.finished(sitting, examFigures(s, record), examItems(s)) : '');
  }

  // A sitting's figures and the questions handed in, as its result file
  // holds them (the one in hand when the time ran out was given no total).
  function examFigures(s, record) {
    return {right: record.score, done: Flip.handedIn(s).length, questions: s.sheet.length, seconds: record.totalsec,
            pages: record.piaonum, keys: record.totalnum, rate: record.rate};
  }
  function examItems(s) {
    var items = [];
    s.answers.forEach(function (a, i) {
      if (!a.handed) return;
      items.push({num: i + 1, line: a.line, first: a.first, last: a.last, answer: Flip.typed(a.answer),
                  entered: Flip.typed(a.entered), right: a.right, seconds: Flip.answerSeconds(a),
                  wrong: a.wrong});
    });
    return items;
  }

  function begin() {
    if (sitting) {
      run = {state: Flip.start(sitting.plan.book, sitting.plan.sheet, sitting.plan.seconds), tape: App.prefs().flipTape};
    } else {
      var c = App.config();
      var book = Flip.booklet(c.piao);
      var n = Store.count(Progress.countSelect(Kinds.filterWhere('flip')));
      run = {state: Flip.start(book, Flip.questions(Flip.sheetSeed(book.name, n), Flip.QUESTIONS)),
             tape: App.prefs().flipTape};
    }
    last = null;
    endedAt = null;
    $('flipWork').hidden = false;
    $('flipResult').hidden = true;
    render(Date.now());
  }

  // A question over the sheet; the clock stands while it asks, but for an
  // exam's sitting.
  function ask(text, onYes) {
    var r = run;
    App.ask(T(text), function (yes, ms) {
      if (run !== r) return;
      if (yes) { onYes(); return; }
      if (!sitting) Flip.pause(r.state, ms);
      renderSide(Date.now());
    }, !!sitting);
  }

  function press(key) {
    var result = Flip.press(run.state, key, Date.now());
    if (!result) return;
    if (run.state.done) { finish(); return; }
    render(Date.now());
  }

  return {
    show: function (arg) { sitting = arg && arg.sitting || null; begin(); },
    leave: function () { run = null; last = null; sitting = null; },
    // Esc or "/" with keys typed asks first; on the result, right after an
    // end by time, they wait like every key.
    back: function () {
      if (!run) return !Exam.keysOpen(endedAt, Date.now());
      if (!Flip.started(run.state)) return false;
      ask(sitting ? 'ask.leaveExam' : 'ask.leaveFlip', function () { App.go('menu'); });
      return true;
    },
    key: function (key) {
      // An exam is sat once: its result stays until Esc.
      if (!run) { if (key === 'Enter' && last && !sitting && Exam.keysOpen(endedAt, Date.now())) begin(); return; }
      if (key === '*' && Flip.started(run.state)) { ask(sitting ? 'ask.handInExam' : 'ask.handIn', function () { press('*'); }); return; }
      press(key);
    },
    tick: function () {
      if (!run) { if (last) keysLine(); return; }
      if (run.state.begin === null) return;
      if (Flip.tick(run.state, Date.now())) { finish(); return; }
      renderSide(Date.now());
    }
  };
})();
