// The application's frame: which screen shows, the keys it is handed, what
// every screen shares (settings, sounds, the help page). The screens are
// the files in js/screens/, each showing itself and taking its keys.
var App = (function () {
  'use strict';

  var current = null;

  function $(id) { return document.getElementById(id); }
  function text(id, value) { $(id).textContent = value; }

  // The engine's local storage, or for this run only when the page has none.
  var storage = (function () {
    try {
      var s = window.localStorage;
      s.getItem(Prefs.KEY);
      return s;
    } catch (e) {
      var items = {};
      return {getItem: function (k) { return k in items ? items[k] : null; },
              setItem: function (k, v) { items[k] = String(v); }};
    }
  })();

  function prefs() { return Prefs.load(storage); }
  function savePrefs(values) { return Prefs.save(storage, values); }

  // The settings `configs` holds, with the first edition's defaults.
  function config() {
    var c = Host.config();
    var len = parseInt(c.diy_len, 10);
    return {
      len: len > 0 && len <= 60 ? len : 12,
      nums: String(c.definenums || ''),
      piao: String(c.piaoname || '中国人民银行'),
      bg: parseInt(c.backgroud, 10) || 0,
      img: String(c.user_bgimg || '')
    };
  }

  function applyBackground(c) {
    document.body.className = c.bg > 0 && c.bg < 3 ? 'bg' + c.bg : '';
    if (c.bg === 3 && c.img) {
      var path = c.img.replace(/\\/g, '/');
      document.body.style.backgroundImage = 'url("' + (path.charAt(0) === '/' ? 'file://' : 'file:///') + encodeURI(path) + '")';
    } else {
      document.body.style.backgroundImage = '';
    }
  }

  var sounds = {error: new Audio('sounds/error.wav'), done: new Audio('sounds/done.wav')};
  function play(name) {
    if (!prefs().sounds) return;
    try { sounds[name].currentTime = 0; var p = sounds[name].play(); if (p && p.catch) p.catch(function () {}); } catch (e) {}
  }

  function go(name, arg) {
    if (current && Screens[current].leave) Screens[current].leave();
    current = name;
    var all = document.querySelectorAll('.screen');
    for (var i = 0; i < all.length; i++) all[i].classList.toggle('on', all[i].id === name);
    if (Screens[name].show) Screens[name].show(arg);
  }

  // Back at the menu with a word for the user.
  function notice(message) {
    go('menu');
    text('menuTip', message);
  }

  // The help lies beside the program, outside the package, so that the
  // desktop's own browser can open it: one folder up from this page.
  function openHelp() {
    return Host.openUrl(new URL('../help.html', location.href).href) === true;
  }

  document.addEventListener('keydown', function (e) {
    if ((e.ctrlKey && e.shiftKey && (e.key === 'I' || e.key === 'i')) || e.key === 'F12') {
      Host.devTools(); e.preventDefault(); return;
    }
    var screen = Screens[current];
    if (e.key === 'Escape' || (e.key === '/' && !screen.typing)) {
      if (document.activeElement && document.activeElement.blur) document.activeElement.blur();
      go('menu');
      e.preventDefault();
      return;
    }
    // A screen with fields lets the keys it does not take reach them.
    if (screen.key(e.key) !== false || !screen.typing) e.preventDefault();
  });

  // Clocks that run while no key comes: speed falling, a test's time.
  setInterval(function () { if (Screens[current].tick) Screens[current].tick(); }, 200);

  // A long run's mistyped digits, cut to what a line can hold.
  var DIGITS_SHOWN = 60;
  function digitsShown(errstr) {
    if (!errstr) return '无';
    return errstr.length <= DIGITS_SHOWN ? errstr : errstr.slice(0, DIGITS_SHOWN) + '…（共 ' + errstr.length + ' 个）';
  }

  var api = {$: $, text: text, digitsShown: digitsShown, prefs: prefs, savePrefs: savePrefs, config: config, applyBackground: applyBackground,
             play: play, go: go, notice: notice, openHelp: openHelp};
  window.addEventListener('load', function () {
    applyBackground(config());
    go('menu');
  });
  return api;
})();
