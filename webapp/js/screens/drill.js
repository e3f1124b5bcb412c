// A run being typed: its rows, live figures and the keypad. Every kind of
// run is one model (js/model/drill.js); the kinds differ in their rows. A
// timed test keeps rows ahead of the one in hand (js/model/exam.js); long
// rows are written in groups of four and wrap rather than shrink.
var Screens = window.Screens || (window.Screens = {});
Screens.drill = (function () {
  'use strict';
  var DRILL_ROWS = 6;
  var VOUCHERS = 5;
  var SHOWN = 8;       // rows drawn at once, of which the card shows those that fit
  var SHOWN_LONG = 6;  // the same when rows wrap: the one in hand and five ahead
  var BEHIND = 2;      // typed rows kept above the one in hand when there is room
  var GROUP = 4;       // digits of a long row in a group
  var GROUPED = 8;     // rows longer than this are grouped
  var MIN_PX = 24, MAX_PX = 34;

  var run = null;  // {kind, state, title, info, piao, voucher, prefs}

  // The keys a draw favours and the shares it draws them with.
  function sharesText(w) {
    return w.favoured.map(function (k) {
      return T('drill.share', {key: k, share: Math.round(w.shares[w.keys.indexOf(k)] * 100)});
    }).join('  ');
  }

  function weakInfo(w, recent) {
    if (!w.fromHistory) return T('drill.weakNone');
    if (!w.favoured.length) return T('drill.weakEven');
    return T(recent ? 'drill.weakRecent' : 'drill.weakLifetime', {runs: Keystats.RECENT_RUNS, shares: sharesText(w)});
  }

  function courseInfo(st) {
    var w = st.weights;
    return T(st.lesson.tip) + (w.favoured.length ? T('drill.courseShares', {shares: sharesText(w)}) : '');
  }

  // The recent per-key figures, or an older history's lifetime error
  // counts when no run has key rows yet.
  function weakWeights() {
    var figures = Store.recentKeys();
    var recent = Object.keys(figures).some(function (k) { return figures[k].wanted > 0; });
    var w = Rows.weights(recent ? figures : Rows.lifetime(Host.numErrCount()), '0123456789'.split(''));
    return {w: w, recent: recent};
  }

  // A class exam's timed test: what its file sets, the same rows in the
  // same order for every student.
  function prepareSitting(r, sitting) {
    var plan = sitting.plan, minutes = plan.seconds / 60;
    r.sitting = sitting;
    r.typedesc = Kinds.examDesc(Kinds.timedDesc(minutes, plan.content, plan.length));
    r.title = Kinds.name({category: Kinds.KINDS.timed.category, typedesc: r.typedesc, totalsec: plan.seconds});
    r.info = Screens.classExam.describe(sitting.exam);
    r.make = plan.make;
    r.options.rows = Exam.topUp([], 0, r.make);
    r.options.more = r.make;
    r.options.seconds = plan.seconds;
    return r;
  }

  // The rows and texts of a kind of run; null when it cannot start.
  function prepare(kind, c, prefs, sitting, lesson) {
    var K = Kinds.KINDS;
    var rand = Math.random;
    var r = {kind: kind, title: T(K[kind].text), info: '', voucher: kind === 'voucher', prefs: prefs,
             category: K[kind].category, typedesc: K[kind].desc, options: {rows: []}};
    if (sitting) return prepareSitting(r, sitting);
    if (kind === 'digits') {
      r.typedesc = Kinds.withLength(K.digits.desc, c.len);
      for (var i = 0; i < DRILL_ROWS; i++) r.options.rows.push(Rows.digits(c.len, rand));
    } else if (kind === 'voucher') {
      for (var v = 0; v < VOUCHERS; v++) r.options.rows.push(Rows.amount(rand));
      r.piao = c.piao;
    } else if (kind === 'custom') {
      r.options.rows = Rows.custom(c.nums);
      if (!r.options.rows.length) return null;
    } else if (kind === 'weak') {
      r.typedesc = Kinds.withLength(K.weak.desc, c.len);
      var weak = weakWeights();
      r.options.rows = Rows.weighted(DRILL_ROWS, c.len, weak.w, rand);
      r.info = weakInfo(weak.w, weak.recent);
    } else if (kind === 'course') {
      var figures = Store.recentKeys(), targets = {speed: prefs.courseSpeed, rate: prefs.courseRate};
      var st = Course.state(figures, targets, lesson === undefined ? Course.plan(figures, targets, prefs.courseLesson).suggested
                                                                   : lesson);
      r.lesson = st.index;
      r.options.rows = Course.rows(st, c.len, rand);
      r.typedesc = Kinds.courseDesc(st.index + 1);
      r.title = T('drill.courseTitle', {n: st.index + 1, name: T(st.lesson.name)});
      r.info = courseInfo(st);
    } else if (kind === 'timed') {
      var minutes = prefs.testMinutes, content = prefs.testContent;
      r.typedesc = Kinds.timedDesc(minutes, content, c.len);
      r.title = Kinds.name({category: K.timed.category, typedesc: r.typedesc, totalsec: minutes * 60});
      r.info = T('drill.timedInfo', {speed: prefs.targetSpeed, rate: prefs.targetRate,
                                     level: T('level.' + prefs.targetLevel)});
      r.make = function () { return Exam.row(content, c.len, rand, Rows); };
      r.options.rows = Exam.topUp([], 0, r.make);
      r.options.more = r.make;
      r.options.seconds = minutes * 60;
    }
    return r;
  }

  var clock = Format.clock;

  function renderStats(now) {
    var s = run.state;
    var f = Drill.figures(s, now);
    // Over the first instants a keystroke or two would show thousands per minute.
    App.text('liveSpeed', Drill.seconds(s, now) >= 2 ? f.speed.toFixed(1) : '--');
    App.text('liveRate', (f.total ? f.rate : 100).toFixed(1));
    App.text('liveErr', f.errors);
    App.text('liveBk', s.bk);
    if (s.seconds) {
      App.text('liveProgressName', T('live.left'));
      App.text('liveRow', clock(Drill.remaining(s, now)));
    } else {
      App.text('liveProgressName', T('live.progress'));
      App.text('liveRow', Math.min(s.row + 1, s.rows.length) + '/' + s.rows.length);
    }
  }

  function renderRows() {
    var s = run.state;
    App.text('cardTitle', run.voucher ? Flip.voucherTitle(run.piao, s.row + 1) : run.title);
    App.text('cardInfo', run.info);
    var first, last;
    if (s.seconds) {
      Exam.topUp(s.rows, s.row, run.make);
      var v = Exam.visible(s.row, s.rows.length, run.shown);
      first = v.first; last = v.last;
    } else {
      first = Math.max(0, Math.min(s.row - BEHIND, s.rows.length - run.shown));
      last = Math.min(s.rows.length, first + run.shown) - 1;
    }
    var box = App.$('rows');
    box.innerHTML = '';
    box.scrollTop = 0;
    var scored = Drill.scored(s);
    for (var r = first; r <= last; r++) {
      var want = s.rows[r];
      var line = document.createElement('div');
      line.className = 'row' + (r === s.row ? ' cur' : '');
      var top = document.createElement('div');
      top.className = 'want';
      // An amount stands right-aligned, its typed line beneath it from its first digit.
      var pad = run.voucher ? '¥ ' + new Array(run.amountWidth - want.length + 1).join('\u00a0') : '';
      if (pad) top.appendChild(document.createTextNode(pad));
      wantGroups(top, want);
      line.appendChild(top);
      if (r <= s.row) {  // rows still to come show only what to type
        var bottom = document.createElement('div');
        bottom.className = 'typed';
        if (pad) bottom.appendChild(document.createTextNode(pad));
        var end = typedSpans(bottom, r < scored.length ? scored[r] : null, grouped(want));
        if (r === s.row) {
          var cursor = document.createElement('span');
          cursor.className = 'cursor';
          cursor.textContent = '\u00a0';
          end.appendChild(cursor);
        }
        line.appendChild(bottom);
      }
      box.appendChild(line);
    }
    keepInView(box, s.row - first);
    var next = Drill.nextKey(s);
    KeypadView.mark(next);
    App.text('nextFinger', next ? T('drill.nextKey', {key: next, finger: T(Keypad.finger(next))}) : '');
  }

  // The rows drawn measured: those that do not fit the card are taken out,
  // so that the row in hand, its typed line and the next row show whole
  // however long the rows are and however they wrap.
  function keepInView(box, current) {
    var lines = Array.prototype.slice.call(box.children);
    if (!lines.length) return;
    var origin = lines[0].offsetTop;
    var fit = Card.fit(lines.map(function (l) { return l.offsetTop - origin; }),
                       lines.map(function (l) { return l.offsetTop - origin + l.offsetHeight; }),
                       current, box.clientHeight, BEHIND);
    lines.forEach(function (l, i) { if (i < fit.first || i > fit.last) box.removeChild(l); });
  }

  // A long row of digits is read in groups of four.
  function grouped(want) { return want.length > GROUPED && /^[0-9]+$/.test(want); }

  function group(box) {
    var g = document.createElement('span');
    g.className = 'grp';
    box.appendChild(g);
    return g;
  }

  function wantGroups(box, want) {
    if (!grouped(want)) { box.appendChild(document.createTextNode(want)); return; }
    for (var i = 0; i < want.length; i += GROUP) group(box).textContent = want.slice(i, i + GROUP);
  }

  // What was typed, each key in the mark it got when typed: right, wrong,
  // extra (typed where nothing was wanted, past the row's end too); once
  // the row is entered, the keys its scoring found skipped are shown struck
  // through where they were wanted. In the wanted row's groups when it has
  // them. The last group, where the cursor goes.
  var MARK = {ok: 'ok', sub: 'bad', ins: 'extra'};
  function typedCells(row) {
    if (row.enter === null) {
      return row.marks.map(function (m, t) { return {text: row.typed.charAt(t), cls: MARK[m], wanted: m !== 'ins'}; });
    }
    return row.align.steps.map(function (step) {
      if (step.op === 'del') return {text: step.w, cls: 'skip', wanted: true};
      return {text: row.typed.charAt(step.t), cls: MARK[row.marks[step.t]], wanted: step.op !== 'ins'};
    });
  }

  function typedSpans(box, row, groups) {
    var g = groups ? group(box) : box, wanted = 0;
    if (!row) return g;
    typedCells(row).forEach(function (cell) {
      if (groups && cell.wanted && wanted > 0 && wanted % GROUP === 0) g = group(box);
      var span = document.createElement('span');
      span.className = cell.cls;
      span.textContent = cell.text;
      g.appendChild(span);
      if (cell.wanted) wanted++;
    });
    if (groups && wanted > 0 && wanted % GROUP === 0 && wanted < row.want.length) g = group(box);
    return g;
  }

  // The type as large as the longest row allows, never below MIN_PX: a
  // row that does not fit then wraps between its groups, and the card
  // shows fewer rows.
  var CHAR_EM = 0.61, GAP_EM = 0.45;
  function fitRows(rows, keypad) {
    var longest = rows.reduce(function (n, r) {
      var chars = r.length + (run.voucher ? 2 : 0) + (grouped(r) ? Math.floor((r.length - 1) / GROUP) * GAP_EM / CHAR_EM : 0);
      return Math.max(n, chars);
    }, 1);
    var width = keypad ? 700 : 1080;
    var px = Math.floor(width / (longest * CHAR_EM));
    App.$('rows').style.fontSize = Math.max(MIN_PX, Math.min(MAX_PX, px)) + 'px';
    run.shown = px < MIN_PX ? SHOWN_LONG : SHOWN;
    App.$('rows').classList.toggle('wrap', px < MIN_PX);
  }

  // The course's furthest lesson after a run of any kind: when the figures
  // now reach further than before, it is kept, and the result says what opened.
  function unlocked(prefs) {
    var before = App.prefs();
    var plan = Course.plan(Store.recentKeys(), {speed: prefs.courseSpeed, rate: prefs.courseRate}, before.courseLesson);
    if (plan.unlocked <= before.courseLesson) return null;
    var from = before.courseLesson;
    before.courseLesson = plan.unlocked;
    App.savePrefs(before);
    return {from: from, to: plan.unlocked};
  }

  function finish() {
    var s = run.state;
    var record = Drill.record(s, {category: run.category, typedesc: run.typedesc,
                                  piaonum: run.voucher ? s.rows.length : 0});
    var group = Kinds.groupOf(record);
    var previous = null;
    if (group) {
      previous = Store.best(group);
    }
    var stats = Keystats.ofRun(s);
    var stored = Store.saveRun(record, Keystats.children(stats)) > 0;
    App.play('done');
    var done = run;
    run = null;
    var note = done.sitting ? Screens.examSit.finished(done.sitting, examFigures(record, stats, s), examItems(s)) : '';
    App.go('summary', {record: record, stats: stats, title: done.typedesc, kind: done.kind, stored: stored,
                       byTime: s.byTime,
                       sitting: done.sitting || null, note: note,
                       lesson: done.lesson, unlock: stored ? unlocked(done.prefs) : null,
                       best: group ? Progress.verdict(previous, record, stored) : '', previous: previous,
                       target: done.kind === 'timed' ? done.prefs : null});
  }

  // A sitting's figures and rows as its result file holds them.
  function examFigures(record, stats, s) {
    var k = Keystats.summary(record, stats);
    return {netKph: k.netKph, grossKph: k.grossKph, rate: record.rate, keyRate: k.keyRate, chars: record.totalnum,
            errors: record.errnum, seconds: record.totalsec, speed: record.speed, rows: s.entered.length};
  }
  function examItems(s) {
    return s.entered.map(function (row, i) {
      return {num: i + 1, want: row.want, typed: row.typed,
              errors: row.align.steps.filter(function (step) { return step.op !== 'ok'; }).length};
    });
  }

  return {
    show: function (arg) {
      var c = App.config();
      var prefs = App.prefs();
      var r = prepare(arg.kind, c, prefs, arg.sitting, arg.lesson);
      if (!r) { App.notice(T('drill.noCustom')); return; }
      run = r;
      run.state = Drill.start(r.options);
      run.amountWidth = run.state.rows.reduce(function (n, w) { return Math.max(n, w.length); }, 0);
      App.$('drill').classList.toggle('nokeypad', !prefs.keypad);
      if (prefs.keypad) KeypadView.build(App.$('keypad'));
      fitRows(run.state.rows, prefs.keypad);
      renderStats(Date.now());
      renderRows();
    },
    leave: function () { run = null; },
    // Esc or "/" with keys typed asks first; the clock stands while it asks,
    // but for an exam's sitting.
    back: function () {
      if (!run || !Drill.started(run.state)) return false;
      var r = run;
      App.ask(T(r.sitting ? 'ask.leaveExam' : r.state.seconds ? 'ask.leaveTimed' : 'ask.leaveRun'), function (yes, ms) {
        if (run !== r) return;
        if (yes) { App.go('menu'); return; }
        if (!r.sitting) Drill.pause(r.state, ms);
        renderStats(Date.now());
      }, !!r.sitting);
      return true;
    },
    key: function (key) {
      if (!run) return;
      var result = Drill.press(run.state, key, Date.now());
      if (result && result.type === 'key') {
        KeypadView.flash(key, result.ok);
        if (!result.ok) App.play('error');
      } else if (result && result.type === 'enter') {
        KeypadView.flash('Enter', true);
      }
      if (run.state.done) { finish(); return; }
      renderStats(Date.now());
      if (result) renderRows();
    },
    tick: function () {
      if (!run || run.state.start === null) return;
      if (Drill.tick(run.state, Date.now())) { finish(); return; }
      renderStats(Date.now());
    }
  };
})();
