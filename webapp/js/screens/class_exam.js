// A class's exam with nothing but files (js/model/exam_file.js): the
// teacher makes the exam file, every student opens it and sits it, the
// teacher ranks the result files. This screen offers the three; opening an
// exam file, and saying why one is refused, is here for the other two.
var Screens = window.Screens || (window.Screens = {});
Screens.classExam = (function () {
  'use strict';

  // Every message here says why no exam was opened.
  function message(text) { App.say('cxMsg', text, text !== ''); }

  // The exam in the file the open dialog gives, or null with the reason
  // shown: {exam, path}.
  function openExam() {
    var path = Host.selectFile(ExamFile.EXAM_EXT);
    if (typeof path !== 'string' || !path) { message(T('cx.cancelled')); return null; }
    var text = Host.readText(path);
    if (text === null) { message(T('cx.unreadable', {path: path})); return null; }
    var read = ExamFile.parseExam(text);
    if (read.error) { message(T('cx.' + read.error, {path: path, version: read.version, member: read.member})); return null; }
    return {exam: read.exam, path: path};
  }

  // One line naming the exam (its title says the kind), for the screens
  // that show it.
  function describe(e) { return T('cx.examLine', {title: e.title, 'class': e['class']}); }

  var KEYS = {
    '1': function () { App.go('examMake'); },
    '2': function () { var o = openExam(); if (o) App.go('examSit', o); },
    '3': function () { var o = openExam(); if (o) App.go('examRank', o); }
  };

  return {
    describe: describe,
    show: function () { message(''); },
    key: function (key) { if (KEYS[key]) KEYS[key](); }
  };
})();
