// The history as a CSV file: saved where the user says, or as a new file
// named by the time in a chosen folder.
var Screens = window.Screens || (window.Screens = {});
Screens['export'] = (function () {
  'use strict';

  function exportTo(path) {
    if (typeof path !== 'string' || !path) { App.text('exportMsg', '已取消导出'); return; }
    App.text('exportMsg', Host.exportCsv(path) ? '已导出到 ' + path : '导出失败：' + path);
  }

  function toFile() { exportTo(Host.saveFile('csv')); }

  // Never over an older export: the name carries the time to the second.
  function toFolder() {
    var dir = Host.selectDir();
    if (typeof dir !== 'string' || !dir) { exportTo(null); return; }
    var d = new Date();
    function two(n) { return (n < 10 ? '0' : '') + n; }
    var stamp = d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
                two(d.getMinutes()) + two(d.getSeconds());
    exportTo(ExportPath.inFolder(dir, '练习记录-' + stamp + '.csv'));
  }

  return {
    show: function () { App.text('exportMsg', ''); toFile(); },
    key: function (key) {
      if (key === '1') toFile();
      else if (key === '2') toFolder();
    }
  };
})();
