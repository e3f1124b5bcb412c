// The history as a CSV file: saved where the user says (the dialog offers a
// name made from the time, so that Enter saves), or as a new file of that
// name in a chosen folder.
var Screens = window.Screens || (window.Screens = {});
Screens['export'] = (function () {
  'use strict';

  function exportTo(path) {
    if (typeof path !== 'string' || !path) { App.text('exportMsg', T('export.cancelled')); return; }
    App.text('exportMsg', T(Host.exportCsv(path) ? 'export.done' : 'export.failed', {path: path}));
  }

  // Never over an older export: the name carries the time to the second.
  function fileName() { return T('export.fileName', {stamp: Format.stamp(new Date())}); }

  function toFile() { exportTo(Host.saveFile('csv', fileName())); }

  function toFolder() {
    var dir = Host.selectDir();
    if (typeof dir !== 'string' || !dir) { exportTo(null); return; }
    exportTo(ExportPath.inFolder(dir, fileName()));
  }

  return {
    show: function () { App.text('exportMsg', ''); toFile(); },
    key: function (key) {
      if (key === '1') toFile();
      else if (key === '2') toFolder();
    }
  };
})();
