// The page's only way to the host: its bound functions, with JSON results
// parsed and a stand-in when a function is missing (page opened elsewhere).
// Only js/store.js calls the table functions.
var Host = (function () {
  function call(name, args, fallback) {
    if (typeof window[name] !== 'function') return fallback;
    try { return window[name].apply(window, args); } catch (e) { return fallback; }
  }
  function parsed(name, args, fallback) {
    var text = call(name, args, null);
    if (typeof text !== 'string') return fallback;
    try { return JSON.parse(text); } catch (e) { return fallback; }
  }
  return {
    config: function () { return parsed('getConfig', [], {}); },
    saveConfig: function (values) { return call('jsTableUpdate', ['configs', JSON.stringify(values), ''], false) === true; },
    getOne: function (table, columns, where) { return parsed('jsTableGetOne', [table, columns, where], {}); },
    query: function (table, columns, where, order) { return parsed('jsTableQuery', [table, columns, where, order], []); },
    count: function (table, where) { var n = call('jsTableCount', [table, where], 0); return typeof n === 'number' ? n : 0; },
    // Inserts and deletes in one commit (js/store.js's steps): the first
    // insert's id, 0 for none, -1 when nothing of it was stored.
    batch: function (steps) { var n = call('jsTableBatch', [JSON.stringify(steps)], -1); return typeof n === 'number' ? n : -1; },
    numErrCount: function () { return parsed('getNumErrCount', [], {}); },
    version: function () { return parsed('getVersion', [], {}); },
    sysInfo: function () { return parsed('getSysInfo', [], {}); },
    // name: what the dialog offers, so that Enter alone saves; folder: where
    // it opens (none: where the system chooses).
    saveFile: function (kind, name, folder) { return call('jsGetSaveFile', [kind, folder || '', name || ''], null); },
    selectDir: function () { return call('jsSelectDir', [], null); },
    // kind: the dialogs' type key ("csv", "vxexam"...); none offers all files.
    selectFile: function (kind) { return call('jsSelectFile', [kind || '', ''], null); },
    // A class's exam files: a whole UTF-8 text or null; written whole (form
    // "ansi": as the history's export is) or not at all; a folder's names.
    readText: function (path) { var t = call('jsReadTextFile', [path], null); return typeof t === 'string' ? t : null; },
    writeText: function (path, text, form) { return call('jsWriteTextFile', [path, text, form || ''], false) === true; },
    listFiles: function (folder, ext) { var list = parsed('jsListFiles', [folder, ext], null); return Array.isArray(list) ? list : null; },
    exportCsv: function (path) { return call('exportCsv', [path], false) === true; },
    openUrl: function (url) { return call('jsOpenUrl', [url], false); },
    devTools: function () { call('jsDevTools', [], null); },
    isDebug: function () { return call('jsIsDebug', [], false) === true; },
    // The host's sample document holds Chinese text in the system code
    // page: read back intact, every Chinese text of the page travels safely.
    sampleIntact: function () {
      var sample = parsed('jsGetJson', [], null);
      return !!(sample && sample.name === '王五' && sample.array1 && sample.array1[2] === '张三');
    },
    // The host's own JSON round trip: settings text comes back normalised.
    normalised: function (value) {
      var text = call('jsSetJson', [JSON.stringify(value)], null);
      if (typeof text !== 'string') return value;
      try { return JSON.parse(text); } catch (e) { return value; }
    }
  };
})();
