// The export's file in a folder the user chose, and a file's folder and name. The separator is the
// system's, told by the folder's own form: a Linux path starts with "/", a
// Windows one with a drive letter or "\\" - a backslash inside a Linux
// folder's name is a character of that name.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.ExportPath = factory();
})(this, function () {
  'use strict';

  function separator(dir) { return dir.charAt(0) === '/' ? '/' : '\\'; }

  // `name` inside `dir`; a separator already at the folder's end is not doubled.
  function inFolder(dir, name) {
    var sep = separator(dir);
    var end = dir.length;
    while (end > 0 && (dir.charAt(end - 1) === sep || (sep === '\\' && dir.charAt(end - 1) === '/'))) end--;
    return dir.slice(0, end) + sep + name;
  }

  // Where a path's file name starts: after its last separator.
  function nameStart(path) {
    var p = String(path);
    return (separator(p) === '/' ? p.lastIndexOf('/') : Math.max(p.lastIndexOf('/'), p.lastIndexOf('\\'))) + 1;
  }

  // The folder a file lies in (the root stays "/" or "C:\\"); empty for a bare name.
  function folderOf(path) {
    var p = String(path), i = nameStart(p) - 1;
    if (i < 0) return '';
    return i === 0 || (i === 2 && p.charAt(1) === ':') ? p.slice(0, i + 1) : p.slice(0, i);
  }

  function baseName(path) { return String(path).slice(nameStart(path)); }

  return {inFolder: inFolder, folderOf: folderOf, baseName: baseName};
});
