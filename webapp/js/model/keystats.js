// Per-key figures: a run's, as the rows of the host's `keystats` table, and
// the recent ones of every key as one aggregate select. A key's row holds
// how often it was wanted (count), how often it was then mistyped or
// skipped (errnum), how often it was pressed where nothing wanted it
// (extra), the keystrokes meant for it that have a time (timed, the run's
// first has none) and their total time (totalms, each since the keystroke
// before), and the keys typed in its place (typed). The rows "#1" to "#10"
// hold the run's tenths by time: the characters typed (count), the errors
// made (errnum) and the tenth's length (totalms); the row "rows" the rows
// entered (count) and those with an error (errnum). Every where and order text
// is made here from constants and numbers.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) {
    module.exports = factory(require('./keypad.js'), require('./progress.js'), require('./format.js'));
  } else {
    root.Keystats = factory(root.Keypad, root.Progress, root.Format);
  }
})(this, function (Keypad, Progress, Format) {
  'use strict';

  var TABLE = 'keystats';
  var PARTS = 10;
  var KEY_NAMES = Keypad.KEYS.map(function (k) { return k.key; });
  var RECENT_RUNS = 20;  // the window of the weights and of the course
  var ROWS_ROW = 'rows';

  function blankKey(key) { return {key: key, count: 0, errnum: 0, extra: 0, timed: 0, totalms: 0, typed: ''}; }

  // A finished run (js/model/drill.js's state): its keys in keypad order
  // (only those used) and its tenths.
  function ofRun(state) {
    var byKey = {};
    KEY_NAMES.forEach(function (k) { byKey[k] = blankKey(k); });
    var span = Math.max(1, state.end - state.start);
    var parts = [];
    for (var p = 0; p < PARTS; p++) parts.push({count: 0, errnum: 0, totalms: span / PARTS});
    function partOf(logIndex) {
      var t = state.log[logIndex].t;
      return parts[Math.min(PARTS - 1, Math.floor(t * PARTS / span))];
    }
    function timed(k, logIndex) {
      var ms = logIndex === null ? null : state.log[logIndex].ms;
      if (ms !== null) { k.timed++; k.totalms += ms; }
    }
    state.entered.forEach(function (row) {
      var steps = row.align.steps;
      steps.forEach(function (s, i) {
        if (s.op === 'ins') {
          byKey[row.typed.charAt(s.t)].extra++;
        } else {
          var k = byKey[s.w];
          k.count++;
          if (s.op !== 'ok') k.errnum++;
          if (s.op === 'sub') k.typed += row.typed.charAt(s.t);
          if (s.op !== 'del') timed(k, row.stamps[s.t]);
        }
        if (s.op !== 'del') {
          var part = partOf(row.stamps[s.t]);
          part.count++;
          if (s.op !== 'ok') part.errnum++;
        } else {
          // A skipped key is marked where the next key came.
          var next = null;
          for (var j = i + 1; j < steps.length && next === null; j++) if (steps[j].op !== 'del') next = row.stamps[steps[j].t];
          if (next === null) next = row.enter;
          if (next !== null) partOf(next).errnum++;
        }
      });
      if (row.enter !== null) { byKey.Enter.count++; timed(byKey.Enter, row.enter); }
    });
    state.log.forEach(function (l) { if (l.other && byKey[l.key]) byKey[l.key].extra++; });
    var keys = KEY_NAMES.map(function (k) { return byKey[k]; }).filter(function (k) { return k.count || k.extra; });
    parts.forEach(function (part) { part.totalms = Math.round(part.totalms); });
    var entered = state.entered.filter(function (r) { return r.enter !== null; });
    var wrong = entered.filter(function (r) { return r.align.errors > 0; }).length;
    return {keys: keys, parts: parts, rows: {count: entered.length, errnum: wrong}};
  }

  // The rows to insert for the run stored as `recordId`.
  function rows(recordId, stats) {
    var out = stats.keys.map(function (k) {
      return {record_id: recordId, keyname: k.key, count: k.count, errnum: k.errnum, extra: k.extra, timed: k.timed,
              totalms: Math.round(k.totalms), typed: k.typed};
    });
    out.push({record_id: recordId, keyname: ROWS_ROW, count: stats.rows.count, errnum: stats.rows.errnum, extra: 0,
              timed: 0, totalms: 0, typed: ''});
    stats.parts.forEach(function (p, i) {
      out.push({record_id: recordId, keyname: '#' + (i + 1), count: p.count, errnum: p.errnum, extra: 0, timed: 0,
                totalms: p.totalms, typed: ''});
    });
    return out;
  }

  // A run's key rows as the data layer stores them with their run.
  function children(stats) { return {table: TABLE, rows: rows(undefined, stats)}; }

  var num = Format.num;

  // A stored run's rows back as ofRun's figures; empty when it has none (a
  // run of an older edition).
  function read(stored) {
    var keys = [], parts = [], rowsEntered = {count: 0, errnum: 0};
    stored.forEach(function (r) {
      var name = String(r.keyname);
      var k = {key: name, count: num(r.count), errnum: num(r.errnum), extra: num(r.extra), timed: num(r.timed),
               totalms: num(r.totalms), typed: String(r.typed === null || r.typed === undefined ? '' : r.typed)};
      var m = /^#([0-9]+)$/.exec(name);
      if (m) parts[Number(m[1]) - 1] = {count: k.count, errnum: k.errnum, totalms: k.totalms};
      else if (name === ROWS_ROW) rowsEntered = {count: k.count, errnum: k.errnum};
      else if (KEY_NAMES.indexOf(name) >= 0) keys.push(k);
    });
    keys.sort(function (a, b) { return KEY_NAMES.indexOf(a.key) - KEY_NAMES.indexOf(b.key); });
    for (var i = 0; i < parts.length; i++) if (!parts[i]) parts[i] = {count: 0, errnum: 0, totalms: 0};
    return {keys: keys, parts: parts, rows: rowsEntered};
  }

  function runSelect(recordId) {
    return {table: TABLE, columns: 'keyname,count,errnum,extra,timed,totalms,typed',
            where: 'record_id=' + parseInt(recordId, 10), order: 'id'};
  }

  // The keys typed for others, most often first: [{typed, wanted, n}].
  function pairs(stats, most) {
    var seen = {};
    stats.keys.forEach(function (k) {
      for (var i = 0; i < k.typed.length; i++) {
        var id = k.typed.charAt(i) + k.key;
        seen[id] = seen[id] || {typed: k.typed.charAt(i), wanted: k.key, n: 0};
        seen[id].n++;
      }
    });
    var list = Object.keys(seen).map(function (id) { return seen[id]; });
    list.sort(function (a, b) { return b.n - a.n || KEY_NAMES.indexOf(a.wanted) - KEY_NAMES.indexOf(b.wanted) ||
                                       KEY_NAMES.indexOf(a.typed) - KEY_NAMES.indexOf(b.typed); });
    return list.slice(0, most || 5);
  }

  // The run's length in milliseconds: its tenths' lengths, which add up to
  // the time from the first key to the last; the whole seconds stored for a
  // run without key rows.
  function runMs(record, stats) {
    var ms = stats.parts.reduce(function (a, p) { return a + p.totalms; }, 0);
    return ms > 0 ? ms : Math.max(1, num(record.totalsec)) * 1000;
  }

  // The result screen's figures of a stored run (`records` row and its key
  // rows), by the usual 10-key test reckoning: net keystrokes are the
  // keystrokes counted less a penalty of one per error. Gross keystrokes:
  // every key pressed, the erased ones and each Backspace too. Counted: the
  // gross less the corrections (each erased key and its Backspace). Errors:
  // wrong, extra and skipped keys, so a point left out of an amount costs
  // as a wrong key does. Keystroke accuracy: net over gross; entry accuracy:
  // rows entered without an error over rows entered. Per hour of the run's
  // milliseconds.
  function summary(record, stats) {
    var corrections = 2 * num(record.bknum), counted = 0, errors = 0;
    stats.keys.forEach(function (k) {
      var skipped = k.errnum - k.typed.length;
      counted += k.count - skipped + k.extra;
      errors += k.errnum + k.extra;
    });
    var gross = counted + corrections, net = Math.max(0, counted - errors);
    var ms = runMs(record, stats);
    return {gross: gross, net: net, errors: errors, ms: ms,
            grossKph: Math.round(gross * 3600000 / ms), netKph: Math.round(net * 3600000 / ms),
            keyRate: gross ? Math.round(net * 10000 / gross) / 100 : 0,
            entryRate: stats.rows.count ? Math.round((stats.rows.count - stats.rows.errnum) * 10000 / stats.rows.count) / 100 : 0};
  }

  // How steady the speed was: the coefficient of variation of the tenths'
  // speeds (their standard deviation over their mean, in percent) and the
  // consistency, 100 less it (0 at the least). null for a run of fewer than
  // STEADY_CHARS characters, whose tenths hold a key or two each.
  var STEADY_CHARS = 20;
  function consistency(stats) {
    var parts = stats.parts.filter(function (p) { return p.totalms > 0; });
    var chars = parts.reduce(function (a, p) { return a + p.count; }, 0);
    if (parts.length < 2 || chars < STEADY_CHARS) return null;
    var speeds = parts.map(function (p) { return p.count * 60000 / p.totalms; });
    var mean = speeds.reduce(function (a, b) { return a + b; }, 0) / speeds.length;
    var variance = speeds.reduce(function (a, v) { return a + (v - mean) * (v - mean); }, 0) / speeds.length;
    var cv = Math.round(Math.sqrt(variance) / mean * 1000) / 10;
    return {cv: cv, value: Math.max(0, Math.round((100 - cv) * 10) / 10)};
  }

  // A key's error share and characters per minute, null where unknown.
  function keyRate(k) { return k.count ? k.errnum / k.count : null; }
  function keySpeed(k) { return k.timed && k.totalms > 0 ? k.timed * 60000 / k.totalms : null; }

  // Key rows of runs the history still holds: those of a deleted run (or
  // left by an older edition's half-done deletion) never count.
  var HELD = 'record_id IN (SELECT id FROM records)';

  // The window of the recent figures: the record ids of the last runs with
  // key rows, newest first.
  function windowSelect() {
    return {table: TABLE, columns: 'DISTINCT record_id', where: HELD, order: 'record_id DESC LIMIT ' + RECENT_RUNS};
  }

  // One aggregate select over the window: per key its sums, each run's
  // rows weighted by how recent it is (the oldest of the window 1, each
  // later id one more on top of the window's length, so the newest counts
  // about twice as much as the oldest).
  function recentSelect(ids) {
    var lo = Math.min.apply(null, ids.map(function (x) { return parseInt(x, 10); }).filter(isFinite));
    var w = '(record_id-' + lo + '+' + (RECENT_RUNS + 1) + ')';
    var items = [];
    KEY_NAMES.forEach(function (key, i) {
      var on = "CASE WHEN keyname='" + key + "' THEN " + w + '*';
      items.push('sum(CASE WHEN keyname=\'' + key + '\' THEN count END) AS r' + i,
                 'sum(' + on + 'count END) AS c' + i, 'sum(' + on + 'errnum END) AS e' + i,
                 'sum(' + on + 'timed END) AS n' + i, 'sum(' + on + 'totalms END) AS t' + i);
    });
    return {table: TABLE, columns: items.join(','), where: 'record_id>=' + lo + ' AND ' + HELD};
  }

  // The aggregate row back as figures per key: weighted sums, and `wanted`
  // the plain count of times the key was wanted.
  function readRecent(row) {
    var out = {};
    KEY_NAMES.forEach(function (key, i) {
      out[key] = {key: key, wanted: num(row['r' + i]), count: num(row['c' + i]), errnum: num(row['e' + i]), timed: num(row['n' + i]),
                  totalms: num(row['t' + i]), extra: 0, typed: ''};
    });
    return out;
  }

  // Each key's learning curve: its speed and error share in each of the
  // last WEEKS spans of seven days. Runs are told apart by their ids, which
  // grow with their time: one select finds the first run of each span, one
  // aggregate select sums each key's rows between those ids.
  var WEEKS = 8;
  var CURVE_KEYS = KEY_NAMES.filter(function (k) { return /^[0-9.]$/.test(k) || k === 'Enter'; });

  function weekStartsSelect(starts) {
    return {table: 'records', columns: starts.map(function (d, i) {
      return "min(CASE WHEN date_time>='" + d + "' THEN id END) AS w" + i;
    }).join(','), where: Progress.indexed("date_time>='" + starts[0] + "'")};
  }

  // firstIds: the first run id of each span (null where none is on or after it).
  function curvesSelect(firstIds) {
    var ids = firstIds.map(function (x) { var n = parseInt(x, 10); return isFinite(n) ? n : null; });
    var items = [];
    CURVE_KEYS.forEach(function (key, k) {
      ids.forEach(function (lo, w) {
        var hi = null;
        for (var j = w + 1; j < ids.length && hi === null; j++) hi = ids[j];
        var span = lo === null ? '0' : 'record_id>=' + lo + (hi === null ? '' : ' AND record_id<' + hi);
        var on = "CASE WHEN keyname='" + key + "' AND " + span + ' THEN ';
        CURVE_SUMS.forEach(function (c) { items.push('sum(' + on + c.column + ' END) AS ' + c.as + k + '_' + w); });
      });
    });
    var first = ids.filter(function (x) { return x !== null; })[0];
    return {table: TABLE, columns: items.join(','), where: first === undefined ? '0' : 'record_id>=' + first + ' AND ' + HELD};
  }
  var CURVE_SUMS = [{column: 'count', as: 'c'}, {column: 'errnum', as: 'e'}, {column: 'timed', as: 'n'},
                    {column: 'totalms', as: 'm'}];

  // The aggregate row back as [{key, weeks: [{count, errnum, timed, totalms,
  // rate (0..1, null without keystrokes), speed (keys a minute, null without
  // timed ones)}]}].
  function readCurves(row, weeks) {
    return CURVE_KEYS.map(function (key, k) {
      var points = [];
      for (var w = 0; w < weeks; w++) {
        var f = {};
        CURVE_SUMS.forEach(function (c) { f[c.column] = num(row && row[c.as + k + '_' + w]); });
        f.rate = keyRate(f);
        f.speed = keySpeed(f);
        points.push(f);
      }
      return {key: key, weeks: points};
    });
  }

  // The curves of the WEEKS spans up to `today`, the selects run by
  // `store` (js/store.js's one()): {starts (each span's first day), keys
  // (readCurves')}.
  function curves(store, today) {
    var starts = Progress.lastWeeks(today, WEEKS);
    var first = store.one(weekStartsSelect(starts));
    var ids = starts.map(function (d, i) { return first ? first['w' + i] : null; });
    var any = ids.some(function (x) { return x !== null && x !== undefined && x !== ''; });
    return {starts: starts, keys: readCurves(any ? store.one(curvesSelect(ids)) : {}, WEEKS)};
  }

  return {TABLE: TABLE, PARTS: PARTS, KEY_NAMES: KEY_NAMES, RECENT_RUNS: RECENT_RUNS, ofRun: ofRun, rows: rows,
          read: read, runSelect: runSelect, summary: summary, consistency: consistency, STEADY_CHARS: STEADY_CHARS, pairs: pairs,
          keyRate: keyRate, keySpeed: keySpeed, windowSelect: windowSelect, recentSelect: recentSelect, readRecent: readRecent,
          children: children, WEEKS: WEEKS, CURVE_KEYS: CURVE_KEYS, weekStartsSelect: weekStartsSelect,
          curvesSelect: curvesSelect, readCurves: readCurves, curves: curves};
});
