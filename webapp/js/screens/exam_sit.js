// A student sits an exam file: types their student number on the keypad,
// and sits exactly what the file sets (the voucher-flipping screen or the
// timed test, with the booklet sheet or seeded rows every classmate gets).
// When the run ends, its result file goes into the exam file's folder, or
// the folder the student chose; the run itself is in their own history.
var Screens = window.Screens || (window.Screens = {});
Screens.examSit = (function () {
  'use strict';
  var MAX_DIGITS = 20;
  var sitting = null;  // {exam, path, student, folder}

  function render() {
    App.text('sitExam', Screens.classExam.describe(sitting.exam));
    App.text('sitNumber', sitting.student || '\u00a0');
    App.text('sitWhere', T('sit.where', {folder: sitting.folder}));
  }

  function message(text, warn) { App.say('sitMsg', text, warn); }

  function chooseFolder() {
    var dir = Host.selectDir();
    if (typeof dir === 'string' && dir) sitting.folder = dir;
  }

  function begin() {
    if (!ExamFile.isStudent(sitting.student)) { message(T('sit.badNumber'), true); return; }
    var plan = ExamFile.plan(sitting.exam);
    var run = {exam: sitting.exam, student: sitting.student, folder: sitting.folder, plan: plan};
    if (plan.kind === 'flip') App.go('flip', {sitting: run});
    else App.go('drill', {kind: 'timed', sitting: run});
  }

  // The result file of a finished sitting: figures and items as the format
  // holds them (docs/exam-files.md). A folder that takes no file makes the
  // student choose another, once. The line the result screen shows.
  function finished(run, figures, items) {
    var e = run.exam;
    var now = new Date();
    var text = ExamFile.resultText(ExamFile.result(e, {student: run.student, finished: Format.localTime(now),
                                                       figures: figures, items: items}));
    var name = ExamFile.resultName(e, run.student, Format.stamp(now));
    var path = ExportPath.inFolder(run.folder, name);
    if (Host.writeText(path, text)) return T('sit.saved', {path: path});
    App.text('hint', T('sit.chooseAgain', {folder: run.folder}));
    var dir = Host.selectDir();
    App.text('hint', T('app.hint'));
    if (typeof dir === 'string' && dir) {
      path = ExportPath.inFolder(dir, name);
      if (Host.writeText(path, text)) return T('sit.saved', {path: path});
    }
    return T('sit.notSaved', {folder: run.folder});
  }

  return {
    finished: finished,
    show: function (arg) {
      sitting = {exam: arg.exam, path: arg.path, student: '', folder: ExportPath.folderOf(arg.path)};
      message('');
      render();
    },
    key: function (key) {
      if (key.length === 1 && key >= '0' && key <= '9') {
        if (sitting.student.length < MAX_DIGITS) sitting.student += key;
      } else if (key === 'Backspace') {
        sitting.student = sitting.student.slice(0, -1);
      } else if (key === '*') {
        chooseFolder();
      } else if (key === 'Enter') {
        begin();
        return;
      } else {
        return;
      }
      message('');
      render();
    }
  };
})();
