// The teacher's exam file, made with the keypad alone (js/model/form.js's
// editing): the kind, the class code, the minutes and what the kind needs;
// Enter saves it with the save dialog, which offers a name.
var Screens = window.Screens || (window.Screens = {});
Screens.examMake = (function () {
  'use strict';
  var form = null;
  var kept = {};  // every field's value, of both kinds: a change of kind and back loses none
  var FLIP_MINUTES = ['5', '10', '15', '20'];

  function fields(kind) {
    var list = [
      {name: 'kind', label: 'mk.kind', kind: 'choice', options: ['flip', 'timed']},
      {name: 'class', label: 'mk.class', kind: 'number', max: 16},
      {name: 'minutes', label: 'mk.minutes', kind: 'choice',
       options: kind === 'flip' ? FLIP_MINUTES : Exam.MINUTES.map(String)}
    ];
    if (kind === 'flip') {
      // The settings' booklet first when it is none of the usual ones.
      var booklets = Flip.NAMES.slice();
      if (kept.booklet && booklets.indexOf(kept.booklet) < 0) booklets.unshift(kept.booklet);
      list.push({name: 'booklet', label: 'mk.booklet', kind: 'choice', options: booklets},
                {name: 'sheet', label: 'mk.sheet', kind: 'number', max: 3});
    } else {
      list.push({name: 'content', label: 'mk.content', kind: 'choice', options: Exam.CONTENTS.slice()},
                {name: 'length', label: 'mk.length', kind: 'number', max: 2});
    }
    return list;
  }

  function shown(f, value) {
    if (f.name === 'kind') return T(value === 'flip' ? 'mk.kindFlip' : 'mk.kindTimed');
    if (f.name === 'minutes') return T('settings.minutesValue', {n: value});
    if (f.name === 'content') return T('exam.' + value);
    if (f.name === 'booklet') return Flip.bookletName(value);
    return String(value);
  }

  // A new kind keeps what both kinds share; the minutes fall back to the
  // kind's usual length when the other kind's is not offered.
  function restart(values, at) {
    for (var k in values) kept[k] = values[k];
    var list = fields(kept.kind);
    var minutes = list[2].options;
    if (minutes.indexOf(kept.minutes) < 0) kept.minutes = kept.kind === 'flip' ? '10' : '5';
    form = Form.start(list, kept);
    form.at = at || 0;
  }

  function render() {
    var box = App.$('mkList');
    box.innerHTML = '';
    form.fields.forEach(function (f, i) { box.appendChild(FormView.row(f, i === form.at, shown(f, form.values[f.name]))); });
  }

  function message(text, warn) { App.say('mkMsg', text, warn); }

  // The exam the form sets, or a message saying what to put right.
  function exam() {
    var v = form.values;
    if (!ExamFile.isClass(String(v['class'])) || !/^[0-9]+$/.test(v['class'])) return {problem: 'mk.badClass'};
    var fieldsSet = {'class': String(v['class']), kind: v.kind, minutes: Number(v.minutes)};
    if (v.kind === 'flip') {
      var sheet = Number(v.sheet);
      if (!/^[0-9]+$/.test(v.sheet) || sheet < 1 || sheet > ExamFile.MAX_SHEET) return {problem: 'mk.badSheet'};
      fieldsSet.booklet = v.booklet;
      fieldsSet.sheet = sheet;
      fieldsSet.title = T('mk.titleFlip', {booklet: Flip.bookletName(v.booklet), sheet: sheet, minutes: fieldsSet.minutes});
    } else {
      var length = Number(v.length);
      if (!/^[0-9]+$/.test(v.length) || length < 1 || length > 60) return {problem: 'mk.badLength'};
      fieldsSet.content = v.content;
      fieldsSet.length = length;
      fieldsSet.title = T('mk.titleTimed', {minutes: fieldsSet.minutes, content: T('exam.' + v.content), length: length});
    }
    return {exam: ExamFile.make(fieldsSet, randomBytes)};
  }

  // The key and seed from the engine's generator of random values.
  function randomBytes(n) {
    var a = new Uint8Array(n);
    window.crypto.getRandomValues(a);
    return Array.prototype.slice.call(a);
  }

  function save() {
    var made = exam();
    if (made.problem) { message(T(made.problem), true); return; }
    var e = made.exam;
    var path = Host.saveFile(ExamFile.EXAM_EXT, T('mk.fileName', {'class': e['class'], stamp: Format.stamp(new Date())}));
    if (typeof path !== 'string' || !path) { message(T('cx.cancelled'), true); return; }
    var ok = Host.writeText(path, ExamFile.examText(e));
    message(T(ok ? 'mk.saved' : 'mk.failed', {path: path}), !ok);
  }

  return {
    show: function () {
      var c = App.config();
      kept = {};
      restart({kind: 'flip', 'class': '', minutes: '10', booklet: c.piao, sheet: '1', content: 'digits',
               length: String(c.len)}, 1);
      message('');
      render();
    },
    key: function (key) {
      if (key === 'Enter') { save(); return; }
      var kind = form.values.kind;
      var did = Form.press(form, key);
      if (did === 'change' && form.values.kind !== kind) restart(form.values, form.at);
      if (did) { message(''); render(); }
    }
  };
})();
