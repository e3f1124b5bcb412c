// The settings, every one changed with the numeric keypad alone (the
// editing is js/model/form.js's): what `configs` holds (row length, custom
// numbers, the voucher booklet's name, the theme and its picture) and what
// the page keeps itself (language, sounds, keypad, the timed test, the
// course's targets). Leaving with changes not saved asks first.
var Screens = window.Screens || (window.Screens = {});
Screens.settings = (function () {
  'use strict';
  var form = null;
  var leaving = false;  // Esc or "/" with changes not saved: waiting for the answer
  var image = '';       // the picture's path, chosen with the picture field's key

  function yesNo() { return ['1', '0']; }

  // The fields in the order "+" walks them, in their groups; a choice's
  // options are stored values, shown through `shown`.
  function fields() {
    var list = [
      {group: 'settings.groupPractice', name: 'len', label: 'settings.len', kind: 'number', max: 2},
      {group: 'settings.groupPractice', name: 'nums', label: 'settings.nums', kind: 'numbers', max: 200},
      {group: 'settings.groupPractice', name: 'piao', label: 'settings.piao', kind: 'choice', options: Flip.NAMES.slice()},
      {group: 'settings.groupShow', name: 'bg', label: 'settings.bg', kind: 'choice', options: ['0', '1', '2', '3']},
      {group: 'settings.groupShow', name: 'img', label: 'settings.img', kind: 'action'},
      {group: 'settings.groupShow', name: 'lang', label: 'settings.lang', kind: 'choice', options: Prefs.CHOICES.lang},
      {group: 'settings.groupShow', name: 'sounds', label: 'settings.sounds', kind: 'choice', options: yesNo()},
      {group: 'settings.groupShow', name: 'keypad', label: 'settings.keypad', kind: 'choice', options: yesNo()},
      {group: 'settings.groupTest', name: 'minutes', label: 'settings.minutes', kind: 'choice',
       options: Exam.MINUTES.map(String)},
      {group: 'settings.groupTest', name: 'content', label: 'settings.content', kind: 'choice',
       options: Prefs.CHOICES.testContent},
      {group: 'settings.groupTest', name: 'speed', label: 'settings.speed', kind: 'number', max: 4},
      {group: 'settings.groupTest', name: 'rate', label: 'settings.rate', kind: 'number', max: 5},
      {group: 'settings.groupTest', name: 'level', label: 'settings.level', kind: 'choice',
       options: Prefs.CHOICES.targetLevel},
      {group: 'settings.groupTest', name: 'flipTape', label: 'settings.flipTape', kind: 'choice', options: yesNo()}
    ];
    if (Prefs.DEFAULTS.courseSpeed !== undefined) {
      list.push({group: 'settings.groupCourse', name: 'courseSpeed', label: 'settings.courseSpeed', kind: 'number', max: 4},
                {group: 'settings.groupCourse', name: 'courseRate', label: 'settings.courseRate', kind: 'number', max: 5});
    }
    return list;
  }

  var SHOWN = {
    bg: {'0': 'settings.bg0', '1': 'settings.bg1', '2': 'settings.bg2', '3': 'settings.bg3'},
    lang: {zh: 'lang.zh', en: 'lang.en'},
    sounds: {'1': 'settings.on', '0': 'settings.off'},
    keypad: {'1': 'settings.shown', '0': 'settings.hidden'},
    flipTape: {'1': 'settings.shown', '0': 'settings.tapeExam'},
    content: {digits: 'exam.digits', amounts: 'exam.amounts', mixed: 'exam.mixed'},
    level: {starter: 'level.starter', basic: 'level.basic', pass: 'level.pass', skilled: 'level.skilled',
            expert: 'level.expert'}
  };

  function shown(f, value) {
    if (f.name === 'img') return image || T('settings.noImage');
    if (f.name === 'minutes') return T('settings.minutesValue', {n: value});
    if (f.name === 'piao') return Flip.bookletName(value);
    if (SHOWN[f.name]) return T(SHOWN[f.name][value]);
    return String(value);
  }

  var HINTS = {number: 'settings.hintNumber', numbers: 'settings.hintNumbers', choice: 'settings.hintChoice',
               action: 'settings.hintAction'};

  function render() {
    var box = App.$('setList');
    box.innerHTML = '';
    var column = null, group = null;
    form.fields.forEach(function (f, i) {
      if (f.group !== group) {
        group = f.group;
        if (!column || group === 'settings.groupShow' || group === 'settings.groupTest') {
          column = document.createElement('div');
          column.className = 'setColumn';
          box.appendChild(column);
        }
        var h = document.createElement('h3');
        h.textContent = T(group);
        column.appendChild(h);
      }
      column.appendChild(FormView.row(f, i === form.at, shown(f, form.values[f.name])));
    });
    App.text('setHint', T(HINTS[Form.field(form).kind]));
  }

  function message(text, warn) { App.say('setMsg', text, warn); }

  function values() {
    var c = App.config(), p = App.prefs();
    image = c.img;
    var v = {len: String(c.len), nums: c.nums, piao: c.piao, bg: String(c.bg), lang: p.lang,
             sounds: p.sounds ? '1' : '0', keypad: p.keypad ? '1' : '0', flipTape: p.flipTape ? '1' : '0', minutes: String(p.testMinutes),
             content: p.testContent, speed: String(p.targetSpeed), rate: String(p.targetRate), level: p.targetLevel};
    if (p.courseSpeed !== undefined) { v.courseSpeed = String(p.courseSpeed); v.courseRate = String(p.courseRate); }
    return v;
  }

  // true when everything was kept.
  function save() {
    var v = form.values;
    if (!Config.lenValid(v.len)) { Form.refused(form); message(T('settings.badLen'), true); return false; }
    var checked = Prefs.check({sounds: v.sounds === '1', keypad: v.keypad === '1', flipTape: v.flipTape === '1', testMinutes: v.minutes,
                               targetSpeed: v.speed, targetRate: v.rate, lang: v.lang, testContent: v.content,
                               targetLevel: v.level, courseSpeed: v.courseSpeed, courseRate: v.courseRate,
                               courseLesson: App.prefs().courseLesson});
    if (checked.problems.length) {
      Form.refused(form);
      message(checked.problems.map(function (k) { return T(k); }).join(T('settings.problemSep')), true);
      return false;
    }
    var stored = Store.saveConfig({len: v.len, nums: v.nums, piao: v.piao, bg: v.bg, img: image});
    var kept = App.savePrefs(checked.values);
    Texts.use(checked.values.lang);
    App.applyTexts();
    App.applyBackground(App.config());
    if (stored) Form.saved(form);
    render();
    message(T(stored && kept ? 'settings.saved' : stored ? 'settings.prefsNotKept' : 'settings.notSaved'), !(stored && kept));
    return stored && kept;
  }

  // The theme in hand shows at once, before it is saved; leaving without
  // saving puts the saved one back.
  function preview() { App.applyBackground({bg: Number(form.values.bg) || 0, img: image}); }

  function pickImage() {
    var path = Host.selectFile();
    if (typeof path === 'string' && path) {
      image = path;
      form.values.bg = '3';
      form.values.img = path;  // a change to save
    }
  }

  return {
    show: function () {
      var v = values();
      var list = fields();
      // The booklet's name in the settings, if it is none of those offered.
      if (list[2].options.indexOf(v.piao) < 0) list[2].options.unshift(v.piao);
      v.img = image;
      form = Form.start(list, v);
      leaving = false;
      message('');
      render();
    },
    leave: function () { App.applyBackground(App.config()); },
    back: function () {
      if (leaving || !Form.changed(form)) return false;
      leaving = true;
      message(T('settings.askLeave'), true);
      return true;
    },
    key: function (key) {
      if (leaving) {
        leaving = false;
        if (key === 'Enter') { if (save()) App.go('menu'); return; }
        message('');
        return;
      }
      // Enter saves and goes back, as at the question; what could not be
      // kept stays in sight with its message.
      if (key === 'Enter') { if (save()) App.notice(T('settings.saved')); return; }
      var did = Form.press(form, key);
      if (did === 'action') pickImage();
      if (did) { message(''); render(); preview(); }
    }
  };
})();
