// A practice run as keys in, figures out: no page, no clock of its own (the
// caller hands in the time), so the scoring rules can be checked anywhere.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.Drill = factory();
})(this, function () {
  'use strict';

  // rows: the texts to type; more(): another row, for runs that go on
  // until their time is up; seconds: the run's length, 0 for none.
  function start(options) {
    var rows = options.rows.slice();
    return {rows: rows, more: options.more || null, seconds: options.seconds || 0,
            typed: [''], row: 0, total: 0, keys: 0, err: 0, bk: 0, errstr: '',
            start: null, end: 0, done: false, byTime: false};
  }

  function isDigit(c) { return c >= '0' && c <= '9'; }

  function finish(state, now, byTime) {
    state.done = true;
    state.byTime = byTime;
    state.end = byTime ? state.start + state.seconds * 1000 : now;
  }

  // Ends a timed run whose time is up; true when it has ended that way.
  function tick(state, now) {
    if (!state.done && state.seconds && state.start !== null && now - state.start >= state.seconds * 1000) {
      finish(state, now, true);
    }
    return state.done && state.byTime;
  }

  // One key: a digit or ".", "Backspace" or "Enter". What it did, or null
  // when it did nothing.
  function press(state, key, now) {
    if (state.done || tick(state, now)) return null;
    var want = state.rows[state.row];
    var typed = state.typed[state.row];
    if (key.length === 1 && (isDigit(key) || key === '.')) {
      if (typed.length >= want.length) return null;
      if (state.start === null) state.start = now;
      var wanted = want.charAt(typed.length);
      var ok = key === wanted;
      state.total++;
      state.keys++;
      if (!ok) {
        state.err++;
        if (isDigit(wanted)) state.errstr += wanted;
      }
      state.typed[state.row] = typed + key;
      return {type: 'key', key: key, ok: ok};
    }
    if (key === 'Backspace') {
      if (!typed.length) return null;
      state.bk++;
      state.typed[state.row] = typed.slice(0, -1);
      return {type: 'back'};
    }
    if (key === 'Enter') {
      if (!typed.length) return null;
      // What was left out of the row counts as mistyped.
      for (var i = typed.length; i < want.length; i++) {
        state.total++;
        state.err++;
        if (isDigit(want.charAt(i))) state.errstr += want.charAt(i);
      }
      state.row++;
      if (state.row >= state.rows.length && state.more) state.rows.push(state.more());
      if (state.row >= state.rows.length) finish(state, now, false);
      else state.typed[state.row] = '';
      return {type: 'enter', done: state.done};
    }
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

  function seconds(state, now) {
    if (state.start === null) return 0;
    return ((state.done ? state.end : now) - state.start) / 1000;
  }

  function remaining(state, now) {
    return state.seconds ? Math.max(0, state.seconds - seconds(state, now)) : 0;
  }

  // Speed counts the keys pressed, not the characters left out of a row;
  // the accuracy counts both.
  function figures(state, now) {
    var secs = seconds(state, now);
    var speed = secs > 0 ? state.keys * 60 / secs : 0;
    var rate = state.total > 0 ? (state.total - state.err) * 100 / state.total : 0;
    return {
      totalsec: state.byTime ? state.seconds : Math.max(1, Math.round(secs)),
      speed: Math.round(speed * 10) / 10,
      rate: Math.round(rate * 100) / 100,
      score: Math.round(speed * rate) / 100
    };
  }

  // The row of `records` for a finished run.
  function record(state, kind) {
    var f = figures(state, state.end);
    return {category: kind.category, totalsec: f.totalsec, speed: f.speed, rate: f.rate, score: f.score,
            totalnum: state.total, errnum: state.err, bknum: state.bk, errstr: state.errstr,
            typedesc: kind.typedesc, piaonum: kind.piaonum || 0};
  }

  return {start: start, press: press, tick: tick, nextKey: nextKey, seconds: seconds, remaining: remaining,
          figures: figures, record: record};
});
