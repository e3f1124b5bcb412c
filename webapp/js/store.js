// The page's one way to its stored data: the only code that calls the
// host's table functions. Screens ask it for rows, a run, the bests and the
// recent key figures, and hand it a run to store or delete; the models make
// the selects (each naming its table), this file runs them. A run is stored
// with its child rows in one commit, and deleted from every table in one.
// The settings live in userdata.db too: configs' row, and the rest in the
// settings table, where an older edition's local storage is moved once.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) {
    module.exports = function (host, storage) {
      return factory(host, storage, require('./model/progress.js'), require('./model/keystats.js'),
                     require('./model/flip.js'), require('./model/prefs.js'), require('./model/config.js'));
    };
  } else {
    // The engine's local storage, read once to move it; none when the page
    // may not have it.
    var storage = null;
    try { storage = root.localStorage; } catch (e) { storage = null; }
    root.Store = factory(root.Host, storage, root.Progress, root.Keystats, root.Flip, root.Prefs, root.Config);
  }
})(this, function (host, storage, Progress, Keystats, Flip, Prefs, Config) {
  'use strict';

  var RUNS = 'records';
  // The tables whose rows belong to a run, by its id in PARENT.
  var CHILD_TABLES = [Keystats.TABLE, Flip.TABLE];
  var PARENT = 'record_id';

  // A batch's answer: -1 (or no answer) when nothing of it was stored.
  function committed(answer) { return typeof answer === 'number' && answer >= 0; }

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
    return committed(host.batch(deleteSteps(Number(id))));
  }

  // The whole history: true when it is gone.
  function deleteAll() { return committed(host.batch(deleteSteps())); }

  // configs' one row as the page's settings (js/model/config.js), and a
  // change to it: true when it was stored. The host's JSON round trip
  // first, as the row was always written.
  function config() { return Config.fromRow(host.config()); }
  function saveConfig(values) { return host.saveConfig(host.normalised(Config.toRow(values))); }

  // The settings table: one row per setting, written in one commit.
  var SETTINGS = {table: 'settings', columns: 'name,value', where: '', order: 'name'};
  // A row of its own saying local storage was moved: never again after it.
  var MOVED = 'storageMoved';

  function settingSteps(list) {
    var steps = [];
    list.forEach(function (r) {
      steps.push({delete: SETTINGS.table, match: {name: r.name}}, {insert: SETTINGS.table, row: {name: r.name, value: r.value}});
    });
    return steps;
  }

  // What an older edition kept in local storage goes into the table once,
  // the names the table already holds left as they are; then the mark.
  // With nothing to move the file is not written at all.
  function moveStorageOnce(stored) {
    if (stored.some(function (r) { return r.name === MOVED; })) return;
    var old = storage ? Prefs.stored(storage) : {};
    stored.forEach(function (r) { delete old[r.name]; });
    var list = Prefs.toRows(old);
    if (!list.length) return;
    list.push({name: MOVED, value: 'true'});
    host.batch(settingSteps(list));
  }

  var prefsNow = null;
  // The settings, read once (the first time moving local storage in).
  function prefs() {
    if (!prefsNow) {
      moveStorageOnce(rows(SETTINGS));
      prefsNow = Prefs.fromRows(rows(SETTINGS));
    }
    return prefsNow;
  }

  // true when every setting was stored; otherwise nothing of them was, and
  // the settings stay what they were.
  function savePrefs(values) {
    var stored = committed(host.batch(settingSteps(Prefs.toRows(values))));
    if (stored) prefsNow = Prefs.check(values).values;
    return stored;
  }

  return {config: config, saveConfig: saveConfig, prefs: prefs, savePrefs: savePrefs, rows: rows, one: one, count: count, run: run, runKeys: runKeys, runQuestions: runQuestions, best: best,
          recentKeys: recentKeys, saveRun: saveRun, deleteRun: deleteRun, deleteAll: deleteAll};
});
