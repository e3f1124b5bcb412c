// A practice run as keys in, figures out: no page, no clock of its own (the
// caller hands in the time), so the scoring rules can be checked anywhere.
// Every keystroke is kept (the key, the key wanted then, the time since the
// keystroke before); a finished row is scored by its minimal alignment with
// the wanted text (js/model/align.js).
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./align.js'));
  else root.Drill = factory(root.Align);
})(this, function (Align) {
  'use strict';

  // rows: the texts to type; more(): another row, for runs that go on
  // until their time is up; seconds: the run's length, 0 for none.
  function start(options) {
    var rows = options.rows.slice();
    return {rows: rows, more: options.more || null, seconds: options.seconds || 0,
            // marks: each typed key's mark ('ok', 'sub' or 'ins'), fixed when it was typed
            typed: [''], stamps: [[]], marks: [[]], row: 0, done: false, byTime: false,
            // keystrokes: {key, want, ms (null for the first), t (ms since the first), other}
            log: [], last: null,
            // finished rows: {want, typed, stamps, marks, enter, align}
            entered: [],
            bk: 0, errstr: '',
            start: null, end: 0};
  }

  function isChar(c) { return c.length === 1 && ((c >= '0' && c <= '9') || c === '.'); }

  // The row in hand, scored as far as it goes.
  function openRow(state) {
    var typed = state.typed[state.row] || '';
    if (!typed.length || state.row >= state.rows.length) return null;
    return {want: state.rows[state.row], typed: typed, stamps: state.stamps[state.row], marks: state.marks[state.row],
            enter: null, align: Align.align(state.rows[state.row], typed, true)};
  }

  function finish(state, now, byTime) {
    state.done = true;
    state.byTime = byTime;
    state.end = byTime ? state.start + state.seconds * 1000 : now;
    if (byTime) {
      var partial = openRow(state);
      if (partial) enter(state, partial);
    }
  }

  function enter(state, row) {
    state.entered.push(row);
    row.align.steps.forEach(function (s) { if (s.op === 'sub' || s.op === 'del') state.errstr += s.w; });
  }

  // Ends a timed run whose time is up; true when it has ended that way.
  function tick(state, now) {
    if (!state.done && state.seconds && state.start !== null && now - state.start >= state.seconds * 1000) {
      finish(state, now, true);
    }
    return state.done && state.byTime;
  }

  function logKey(state, key, now, other) {
    var want = nextKey(state);
    state.log.push({key: key, want: want, ms: state.last === null ? null : now - state.last,
                    t: now - state.start, other: !!other});
    state.last = now;
    return state.log.length - 1;
  }

  // The mark of the key just typed, as the row typed so far reads then: it
  // stays the key's mark however later keys re-read the row, so a key never
  // changes colour after it was typed (the row is scored at Enter). A key
  // past the row's end that is not read as right is an extra one.
  function markOf(want, typed) {
    var steps = Align.align(want, typed, true).steps, op = 'ins';
    for (var i = steps.length - 1; i >= 0; i--) if (steps[i].t === typed.length - 1) { op = steps[i].op; break; }
    return typed.length > want.length && op !== 'ok' ? 'ins' : op;
  }

  // One key: a digit or ".", "Backspace" or "Enter". What it did, or null
  // when it did nothing. Keys typed past a row's end are taken: they are
  // shown and scored as extra keys. A key that does nothing once the run
  // has started is still kept as a keystroke.
  function press(state, key, now) {
    if (state.done || tick(state, now)) return null;
    var want = state.rows[state.row];
    var typed = state.typed[state.row];
    if (isChar(key)) {
      if (state.start === null) state.start = now;
      var at = logKey(state, key, now, false);
      state.typed[state.row] = typed + key;
      state.stamps[state.row].push(at);
      var mark = markOf(want, typed + key);
      state.marks[state.row].push(mark);
      return {type: 'key', key: key, ok: mark === 'ok', mark: mark};
    }
    if (state.start === null) return null;
    if (key === 'Backspace') {
      if (!typed.length) return null;
      state.bk++;
      logKey(state, key, now, false);
      state.typed[state.row] = typed.slice(0, -1);
      state.stamps[state.row].pop();
      state.marks[state.row].pop();
      return {type: 'back'};
    }
    if (key === 'Enter' && typed.length) {
      var e = logKey(state, key, now, false);
      enter(state, {want: want, typed: typed, stamps: state.stamps[state.row], marks: state.marks[state.row], enter: e,
                    align: Align.align(want, typed, false)});
      state.row++;
      if (state.row >= state.rows.length && state.more) state.rows.push(state.more());
      if (state.row >= state.rows.length) finish(state, now, false);
      else { state.typed[state.row] = ''; state.stamps[state.row] = []; state.marks[state.row] = []; }
      return {type: 'enter', done: state.done};
    }
    // Num Lock switches what the keys send; pressing it (to mend a run whose
    // keys came as arrows, or a tool doing so for each key) is no keystroke,
    // so it neither counts as an extra key nor cuts the next key's time.
    if (key.length === 1 || key === 'Enter') logKey(state, key, now, true);
    return null;
  }

  // The key the run waits for: the next character, or "Enter" once the row
  // is full; null when it is over.
  function nextKey(state) {
    if (state.done) return null;
    var want = state.rows[state.row];
    var typed = state.typed[state.row];
    return typed.length < want.length ? want.charAt(typed.length) : 'Enter';
  }

  // A pause of `ms` (a question asked over the run) taken out of its clock:
  // the run's time, a timed run's end and the next key's interval go on as
  // if it had not been.
  function pause(state, ms) {
    if (state.start === null || state.done) return;
    state.start += ms;
    if (state.last !== null) state.last += ms;
  }

  // Keys typed: leaving now would lose work.
  function started(state) { return state.start !== null && !state.done; }

  function seconds(state, now) {
    if (state.start === null) return 0;
    return ((state.done ? state.end : now) - state.start) / 1000;
  }

  function remaining(state, now) {
    return state.seconds ? Math.max(0, state.seconds - seconds(state, now)) : 0;
  }

  // The rows scored so far: those entered, and while the run goes on the
  // row in hand as far as it is typed.
  function scored(state) {
    var rows = state.entered.slice();
    if (!state.done) { var partial = openRow(state); if (partial) rows.push(partial); }
    return rows;
  }

  // The counts behind every figure.
  function tally(state) {
    var t = {ok: 0, sub: 0, ins: 0, del: 0, rows: 0, exact: 0};
    scored(state).forEach(function (r) {
      r.align.steps.forEach(function (s) { t[s.op]++; });
      if (r.enter !== null) { t.rows++; if (r.align.errors === 0) t.exact++; }
    });
    return t;
  }

  function round(x, places) { var f = Math.pow(10, places); return Math.round(x * f) / f; }

  // 字数: the wanted characters of the rows typed plus the extra keys;
  // errors: wrong, extra and skipped keys; accuracy: 字数 less errors over
  // 字数; speed: the characters standing in the rows per minute (Enter,
  // erased keys and skipped ones not counted); score: speed times accuracy.
  // Gross KPH: every keystroke per hour (Enter and Backspace included);
  // net KPH: only the right characters and the Enters of the rows. Keystroke
  // accuracy: keys right when pressed, erased ones included; entry
  // accuracy: rows entered without an error.
  function figures(state, now) {
    var secs = seconds(state, now);
    var t = tally(state);
    var total = t.ok + t.sub + t.del + t.ins;
    var errors = t.sub + t.ins + t.del;
    // The time is shown and stored in whole seconds (rounded once, here);
    // the speed is per minute of the run's milliseconds, so that a 5.3 s
    // run is not taken for a 5 s one.
    var totalsec = state.byTime ? state.seconds : Math.max(1, Math.round(secs));
    var speed = secs > 0 ? (t.ok + t.sub + t.ins) * 60 / secs : 0;
    var rate = total > 0 ? (total - errors) * 100 / total : 0;
    return {
      totalsec: totalsec,
      total: total, errors: errors,
      speed: round(speed, 1),
      rate: round(rate, 2),
      score: round(speed * rate / 100, 2)
    };
  }

  // The row of `records` for a finished run.
  function record(state, kind) {
    var f = figures(state, state.end);
    return {category: kind.category, totalsec: f.totalsec, speed: f.speed, rate: f.rate, score: f.score,
            totalnum: f.total, errnum: f.errors, bknum: state.bk, errstr: state.errstr,
            typedesc: kind.typedesc, piaonum: kind.piaonum || 0};
  }

  return {start: start, press: press, tick: tick, pause: pause, started: started, nextKey: nextKey, seconds: seconds, remaining: remaining,
          scored: scored, figures: figures, record: record};
});
