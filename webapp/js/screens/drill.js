// A run being typed: its rows, live figures and the keypad. Every kind of
// run is one model (js/model/drill.js); the kinds differ in their rows.
var Screens = window.Screens || (window.Screens = {});
Screens.drill = (function () {
  'use strict';
  var DRILL_ROWS = 6;
  var VOUCHERS = 5;
  var SHOWN = 8;  // rows on the card at once

  var run = null;  // {kind, state, title, info, piao, voucher, prefs}

  // The keys a draw favours and the shares it draws them with.
  function sharesText(w) {
    return w.favoured.map(function (k) {
      return k + '（' + Math.round(w.shares[w.keys.indexOf(k)] * 100) + '%）';
    }).join('  ');
  }

  function weakInfo(w, recent) {
    if (!w.fromHistory) return '还没有错误或按键记录，各数字出现的机会均等。';
    if (!w.favoured.length) return '各数字一样熟练，出现的机会均等。';
    return (recent ? '按最近 ' + Keystats.RECENT_RUNS + ' 次练习的错误率和速度侧重：' : '按以往的错误次数侧重：') + sharesText(w);
  }

  function courseInfo(st) {
    var w = st.weights;
    return st.lesson.tip + (w.favoured.length ? '  侧重：' + sharesText(w) : '');
  }

  // The recent per-key figures, or an older history's lifetime error
  // counts when no run has key rows yet.
  function weakWeights() {
    var figures = Keystats.recent(Host);
    var recent = Object.keys(figures).some(function (k) { return figures[k].wanted > 0; });
    var w = Rows.weights(recent ? figures : Rows.lifetime(Host.numErrCount()), '0123456789'.split(''));
    return {w: w, recent: recent};
  }

  // The rows and texts of a kind of run; null when it cannot start.
  function prepare(kind, c, prefs) {
    var K = Kinds.KINDS;
    var rand = Math.random;
    var r = {kind: kind, title: K[kind].desc, info: '', voucher: kind === 'voucher', prefs: prefs,
             category: K[kind].category, typedesc: K[kind].desc, options: {rows: []}};
    if (kind === 'digits') {
      for (var i = 0; i < DRILL_ROWS; i++) r.options.rows.push(Rows.digits(c.len, rand));
    } else if (kind === 'voucher') {
      for (var v = 0; v < VOUCHERS; v++) r.options.rows.push(Rows.amount(rand));
      r.piao = c.piao;
    } else if (kind === 'custom') {
      r.options.rows = Rows.custom(c.nums);
      if (!r.options.rows.length) return null;
    } else if (kind === 'weak') {
      var weak = weakWeights();
      r.options.rows = Rows.weighted(DRILL_ROWS, c.len, weak.w, rand);
      r.info = weakInfo(weak.w, weak.recent);
    } else if (kind === 'course') {
      var st = Course.state(Keystats.recent(Host), {speed: prefs.courseSpeed, rate: prefs.courseRate});
      r.options.rows = Course.rows(st, c.len, rand);
      r.typedesc = Kinds.courseDesc(st.index + 1);
      r.title = r.typedesc + '：' + st.lesson.name;
      r.info = courseInfo(st);
    } else if (kind === 'timed') {
      r.typedesc = Kinds.timedDesc(prefs.testMinutes);
      r.title = r.typedesc;
      r.info = '目标：速度 ≥ ' + prefs.targetSpeed + ' 字/分，正确率 ≥ ' + prefs.targetRate + '%。第一次按键开始计时，时间到自动结束。';
      for (var t = 0; t < SHOWN; t++) r.options.rows.push(Rows.digits(c.len, rand));
      r.options.more = function () { return Rows.digits(c.len, rand); };
      r.options.seconds = prefs.testMinutes * 60;
    }
    return r;
  }

  function clock(secs) {
    var s = Math.ceil(secs);
    return Math.floor(s / 60) + ':' + (s % 60 < 10 ? '0' : '') + (s % 60);
  }

  function renderStats(now) {
    var s = run.state;
    var f = Drill.figures(s, now);
    // Over the first instants a keystroke or two would show thousands per minute.
    App.text('liveSpeed', Drill.seconds(s, now) >= 2 ? f.speed.toFixed(1) : '--');
    App.text('liveRate', (f.total ? f.rate : 100).toFixed(1));
    App.text('liveErr', f.errors);
    App.text('liveBk', s.bk);
    if (s.seconds) {
      App.text('liveProgressName', '剩余');
      App.text('liveRow', clock(Drill.remaining(s, now)));
    } else {
      App.text('liveProgressName', '进度');
      App.text('liveRow', Math.min(s.row + 1, s.rows.length) + '/' + s.rows.length);
    }
  }

  function renderRows() {
    var s = run.state;
    App.text('cardTitle', run.voucher ? run.piao + '  第 ' + (s.row + 1) + ' 张' : run.title);
    App.text('cardInfo', run.info);
    var first = s.seconds ? Math.max(0, s.row - 2) : Math.max(0, Math.min(s.row - 2, s.rows.length - SHOWN));
    var box = App.$('rows');
    box.innerHTML = '';
    var scored = Drill.scored(s);
    for (var r = first; r < Math.min(s.rows.length, first + SHOWN); r++) {
      var want = s.rows[r];
      var line = document.createElement('div');
      line.className = 'row' + (r === s.row ? ' cur' : '');
      var top = document.createElement('div');
      top.className = 'want';
      top.textContent = (run.voucher ? '¥ ' : '') + want;
      line.appendChild(top);
      if (r <= s.row) {  // rows still to come show only what to type
        var bottom = document.createElement('div');
        if (run.voucher) bottom.appendChild(document.createTextNode('¥ '));
        typedSpans(bottom, r < scored.length ? scored[r] : null);
        if (r === s.row) {
          var cursor = document.createElement('span');
          cursor.className = 'cursor';
          cursor.textContent = '\u00a0';
          bottom.appendChild(cursor);
        }
        line.appendChild(bottom);
      }
      box.appendChild(line);
    }
    var next = Drill.nextKey(s);
    KeypadView.mark(next);
    App.text('nextFinger', next ? T('drill.nextKey', {key: next, finger: T(Keypad.finger(next))}) : '');
  }

  // What was typed, marked by the row's alignment: right, wrong, extra
  // (typed where nothing was wanted, past the row's end too) and skipped
  // (the wanted key shown struck through).
  function typedSpans(box, row) {
    if (!row) return;
    row.align.steps.forEach(function (step) {
      var span = document.createElement('span');
      span.className = {ok: 'ok', sub: 'bad', ins: 'extra', del: 'skip'}[step.op];
      span.textContent = step.op === 'del' ? step.w : row.typed.charAt(step.t);
      box.appendChild(span);
    });
  }

  // Long rows get a smaller type so that they still fit the card.
  function fitRows(rows, keypad) {
    var longest = rows.reduce(function (n, r) { return Math.max(n, r.length + (run.voucher ? 2 : 0)); }, 1);
    var width = keypad ? 700 : 1080;
    App.$('rows').style.fontSize = Math.max(14, Math.min(34, Math.floor(width / (longest * 0.62)))) + 'px';
  }

  function finish() {
    var s = run.state;
    var record = Drill.record(s, {category: run.category, typedesc: run.typedesc,
                                  piaonum: run.voucher ? s.rows.length : 0});
    var group = Kinds.groupOf(record);
    var previous = null;
    if (group) {
      var q = Progress.bestSelect(group);
      previous = Host.query('records', q.columns, q.where, q.order)[0] || null;
    }
    var stored = Host.insert('records', record);
    var stats = Keystats.ofRun(s);
    if (stored) {
      var id = parseInt(Host.getOne('records', 'max(id) AS id', '').id, 10);
      stored = id > 0 && Keystats.rows(id, stats).every(function (row) { return Host.insert(Keystats.TABLE, row); });
    }
    App.play('done');
    var done = run;
    run = null;
    App.go('summary', {record: record, stats: stats, title: done.typedesc, kind: done.kind, stored: stored,
                       best: group ? Progress.verdict(previous, record) : '', previous: previous,
                       target: done.kind === 'timed' ? done.prefs : null});
  }

  return {
    show: function (arg) {
      var c = App.config();
      var prefs = App.prefs();
      var r = prepare(arg.kind, c, prefs);
      if (!r) { App.notice('还没有设置自定义数字，请在“设置”中填写。'); return; }
      run = r;
      run.state = Drill.start(r.options);
      App.$('drill').classList.toggle('nokeypad', !prefs.keypad);
      if (prefs.keypad) KeypadView.build(App.$('keypad'));
      fitRows(run.state.rows, prefs.keypad);
      renderStats(Date.now());
      renderRows();
    },
    leave: function () { run = null; },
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
