// The export's file in a folder the user chose. The separator is the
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

  return {inFolder: inFolder};
});
