// The host's version and system texts, the build kind, and a check that
// Chinese text survives the trip through the host.
var Screens = window.Screens || (window.Screens = {});
Screens.about = (function () {
  'use strict';
  var NAMES = {caption: 'about.caption', version: 'about.version', pubdate: 'about.pubdate', hostName: 'about.hostName',
               logName: 'about.logName'};

  function help() { App.text('aboutMsg', App.openHelp() ? T('help.opened') : App.helpFailed()); }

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
        Object.keys(info).forEach(function (k) { add(NAMES[k] ? T(NAMES[k]) : k, info[k]); });
      });
      add(T('about.build'), T(Host.isDebug() ? 'about.debug' : 'about.release'));
      add(T('about.encoding'), T(Host.sampleIntact() ? 'about.encodingOk' : 'about.encodingBad'));
      App.text('aboutMsg', '');
    },
    key: function (key) { if (key === 'Enter' || key === '9') help(); }
  };
})();
