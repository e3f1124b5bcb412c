// The page's one way to its stored data: the only code that calls the
// host's table functions. Screens ask it for rows, a run, the bests and the
// recent key figures, and hand it a run to store or delete; the models make
// the selects (each naming its table), this file runs them. A run is stored
// with its child rows in one commit, and deleted from every table in one.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) {
    module.exports = function (host) {
      return factory(host, require('./model/progress.js'), require('./model/keystats.js'), require('./model/flip.js'));
    };
  } else {
    root.Store = factory(root.Host, root.Progress, root.Keystats, root.Flip);
  }
})(this, function (host, Progress, Keystats, Flip) {
  'use strict';

  var RUNS = 'records';
  // The tables whose rows belong to a run, by its id in PARENT.
  var CHILD_TABLES = [Keystats.TABLE, Flip.TABLE];
  var PARENT = 'record_id';

  function rows(select) { return host.query(select.table, select.columns, select.where || '', select.order || ''); }
  // The first row, {} when there is none.
  function one(select) { return host.getOne(select.table, select.columns, select.where || ''); }
  function count(select) { return host.count(select.table, select.where || ''); }

  // One run's record, null when it is not (or no longer) stored.
  function run(id) {
    var select = Progress.runSelect(id);
    var row = select ? one(select) : null;
    return row && row.id !== undefined ? row : null;
  }

  function runKeys(id) { return Keystats.read(rows(Keystats.runSelect(id))); }
  function runQuestions(id) { return Flip.readDetail(rows(Flip.detailSelect(id))); }

  // The best run of a group (js/model/kinds.js's), null before its first.
  function best(group) { return rows(Progress.bestSelect(group))[0] || null; }

  // The recent per-key figures, of runs the history still holds only.
  function recentKeys() {
    var ids = rows(Keystats.windowSelect()).map(function (r) { return parseInt(r.record_id, 10); }).filter(isFinite);
    return Keystats.readRecent(ids.length ? one(Keystats.recentSelect(ids)) : {});
  }

  // A finished run with its child rows ({table, rows}, the rows without
  // their parent's id), all in one commit. Its id, or 0 when nothing of it
  // was stored.
  function saveRun(record, children) {
    var steps = [{insert: RUNS, row: record}];
    ((children && children.rows) || []).forEach(function (r) {
      var row = {};
      Object.keys(r).forEach(function (k) { if (k !== PARENT) row[k] = r[k]; });
      steps.push({insert: children.table, row: row, parent: PARENT});
    });
    var id = host.batch(steps);
    return typeof id === 'number' && id > 0 ? id : 0;
  }

  function deleteSteps(match) {
    var steps = [{delete: RUNS}];
    if (match !== undefined) steps[0].match = {id: match};
    CHILD_TABLES.forEach(function (table) {
      var step = {delete: table};
      if (match !== undefined) { step.match = {}; step.match[PARENT] = match; }
      steps.push(step);
    });
    return steps;
  }

  // One run and its rows, or nothing: true when it is gone.
  function deleteRun(id) {
    if (!Progress.runWhere(id)) return false;
    return host.batch(deleteSteps(Number(id))) === 0;
  }

  // The whole history: true when it is gone.
  function deleteAll() { return host.batch(deleteSteps()) === 0; }

  // The one row of configs as the host gives it ({} without one), and a
  // change to it: true when it was stored.
  function configRow() { return host.config(); }
  function saveConfigRow(values) { return host.saveConfig(values); }

  return {configRow: configRow, saveConfigRow: saveConfigRow, rows: rows, one: one, count: count, run: run, runKeys: runKeys, runQuestions: runQuestions, best: best,
          recentKeys: recentKeys, saveRun: saveRun, deleteRun: deleteRun, deleteAll: deleteAll};
});
