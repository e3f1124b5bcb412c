// The application's frame: which screen shows, the keys it is handed, what
// every screen shares (settings, sounds, the help page). The screens are
// the files in js/screens/, each showing itself and taking its keys.
var App = (function () {
  'use strict';

  var current = null;

  function $(id) { return document.getElementById(id); }
  function text(id, value) { $(id).textContent = value; }

  // A screen's message line: done in its own colour, a refusal or a failure
  // in the warning's.
  function say(id, value, warn) {
    text(id, value);
    $(id).classList.toggle('warn', !!warn);
  }

  function prefs() { return Store.prefs(); }

  // The page's own texts (its data-t attributes) in the language in use.
  function applyTexts() {
    document.title = T('app.title');
    document.documentElement.lang = T('app.lang');
    var all = document.querySelectorAll('[data-t]');
    for (var i = 0; i < all.length; i++) all[i].textContent = T(all[i].getAttribute('data-t'));
    if (!$('hint').classList.contains('warn')) ordinaryHint();
  }
  function savePrefs(values) { return Store.savePrefs(values); }

  // The settings `configs` holds, with the first edition's defaults.
  function config() { return Store.config(); }

  function applyBackground(c) {
    document.body.className = c.bg > 0 && c.bg <= 3 ? 'bg' + c.bg : '';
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

  // Every screen is `Screens[name]` for a <section id="name" class="screen">
  // of tools.html, an object of this shape:
  //   show(arg)  optional; called each time it comes on, with what `go` got
  //              (a screen that needs it, as the drill's kind, says so)
  //   leave()    optional; called when another screen comes on: drop what a
  //              half-done run holds
  //   key(name)  every key not taken here, by its `KeyboardEvent.key` name
  //              ("5", ".", "Enter", "Backspace"...); Esc, and "/" on a
  //              screen that is not typing, go to the menu before it. It
  //              returns false for a key it leaves to the page (a field's)
  //   tick()     optional; called every TICK_MS while the screen is on, for
  //              clocks that run without keys
  //   back()     optional; called first on Esc and "/": true when the screen
  //              took the key (to ask about changes not saved), false to go
  //   typing     true on a screen with fields: "/" is then typed, and keys
  //              the screen refuses reach the focused field
  function go(name, arg) {
    if (asking) unask();
    if (current && Screens[current].leave) Screens[current].leave();
    current = name;
    var all = document.querySelectorAll('.screen');
    for (var i = 0; i < all.length; i++) all[i].classList.toggle('on', all[i].id === name);
    if (!$('hint').classList.contains('warn')) ordinaryHint();
    if (Screens[name].show) Screens[name].show(arg);
  }

  // Back at the menu with a word for the user.
  function notice(message) {
    go('menu');
    text('menuTip', message);
  }

  // The help lies beside the program, outside the package, so that the
  // desktop's own browser can open it: one folder up from this page, one
  // file per language. false when the desktop could not open it.
  function helpUrl() { return new URL(Texts.current() === 'en' ? '../help.en.html' : '../help.html', location.href); }
  function openHelp() { return Host.openUrl(helpUrl().href) === true; }
  // What the help key says then: where the file lies, to open it by hand.
  function helpFailed() { return T('help.failed', {file: decodeURIComponent(helpUrl().pathname)}); }

  // With Num Lock off the keypad's digits arrive as navigation keys: the
  // header says so for a while.
  var NUM_LOCK_HINT_MS = 6000;
  var numLockTimer = null;
  // On the menu "back to the menu" would say nothing.
  function ordinaryHint() {
    clearTimeout(numLockTimer);
    $('hint').textContent = T(current === 'menu' ? 'app.hintMenu' : 'app.hint');
    $('hint').classList.remove('warn');
  }
  function numLockHint(e) {
    var state = Keypad.numLock(e.key, e.location);
    var hint = $('hint');
    if (state !== 'off') {
      if (state === 'on' && hint.classList.contains('warn')) ordinaryHint();
      return;
    }
    hint.textContent = T('app.numLockOff');
    hint.classList.add('warn');
    clearTimeout(numLockTimer);
    numLockTimer = setTimeout(ordinaryHint, NUM_LOCK_HINT_MS);
  }

  // A question over the screen (leave a run? hand in the sheet?): Enter
  // says yes, any other key no and is not handed on; the screen's clocks
  // stand still meanwhile, unless `clockRuns` (an exam's time is the same
  // for the whole class: a question must not lengthen one sitting). Such a
  // question goes when the run it asks about ends. answer(yes, ms): ms the
  // time it stood open.
  var asking = null;  // {answer, since, clockRuns}
  var MODIFIERS = ['Shift', 'Control', 'Alt', 'Meta', 'NumLock', 'CapsLock', 'AltGraph'];
  function ask(message, answer, clockRuns) {
    asking = {answer: answer, since: Date.now(), clockRuns: !!clockRuns};
    text('askText', message);
    $('ask').hidden = false;
  }
  function unask() {
    asking = null;
    $('ask').hidden = true;
  }
  function answered(key) {
    var a = asking;
    unask();
    a.answer(key === 'Enter', Date.now() - a.since);
  }

  document.addEventListener('keydown', function (e) {
    if ((e.ctrlKey && e.shiftKey && (e.key === 'I' || e.key === 'i')) || e.key === 'F12') {
      Host.devTools(); e.preventDefault(); return;
    }
    numLockHint(e);
    if (asking) {
      e.preventDefault();
      if (MODIFIERS.indexOf(e.key) < 0) answered(e.key);
      return;
    }
    var screen = Screens[current];
    if (e.key === 'Escape' || (e.key === '/' && !screen.typing)) {
      e.preventDefault();
      if (screen.back && screen.back() === true) return;
      if (document.activeElement && document.activeElement.blur) document.activeElement.blur();
      go('menu');
      e.preventDefault();
      return;
    }
    // A screen with fields lets the keys it does not take reach them.
    if (screen.key(e.key) !== false || !screen.typing) e.preventDefault();
  });

  // Clocks that run while no key comes: speed falling, a test's time.
  var TICK_MS = 200;
  setInterval(function () {
    if ((!asking || asking.clockRuns) && Screens[current].tick) Screens[current].tick();
  }, TICK_MS);

  var api = {$: $, text: text, say: say, prefs: prefs, savePrefs: savePrefs, config: config, applyBackground: applyBackground,
             play: play, go: go, notice: notice, ask: ask, unask: unask, openHelp: openHelp, helpFailed: helpFailed,
             applyTexts: applyTexts};
  window.addEventListener('load', function () {
    Texts.use(prefs().lang);
    applyTexts();
    applyBackground(config());
    go('menu');
  });
  return api;
})();
