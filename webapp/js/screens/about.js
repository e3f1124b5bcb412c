// The host's version and system texts, the build kind, and a check that
// Chinese text survives the trip through the host.
var Screens = window.Screens || (window.Screens = {});
Screens.about = (function () {
  'use strict';
  var NAMES = {caption: '名称', version: '版本', pubdate: '发布日期', hostName: '计算机名', logName: '用户名'};

  function help() { App.text('aboutMsg', App.openHelp() ? '已打开帮助文档' : '无法打开帮助文档'); }

  return {
    show: function () {
      var body = App.$('aboutRows');
      body.innerHTML = '';
      function add(name, value) {
        var tr = document.createElement('tr');
        var th = document.createElement('th'); th.textContent = name;
        var td = document.createElement('td'); td.textContent = typeof value === 'object' ? JSON.stringify(value) : String(value);
        tr.appendChild(th); tr.appendChild(td); body.appendChild(tr);
      }
      [Host.version(), Host.sysInfo()].forEach(function (info) {
        Object.keys(info).forEach(function (k) { add(NAMES[k] || k, info[k]); });
      });
      add('版本类型', Host.isDebug() ? '调试版' : '正式版');
      // The host's sample document holds Chinese text in the system code
      // page: read back intact, every Chinese text of the page travels safely.
      var sample = Host.sampleJson();
      var intact = sample && sample.name === '王五' && sample.array1 && sample.array1[2] === '张三';
      add('中文编码', intact ? '正常' : '异常：中文可能显示为乱码，请检查系统区域设置');
      App.text('aboutMsg', '');
    },
    key: function (key) { if (key === 'Enter' || key === '9') help(); }
  };
})();
