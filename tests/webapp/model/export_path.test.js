// The export's file in a chosen folder, with the system's separator: a
// backslash in a Linux folder's name stays part of the name.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const ExportPath = require('../../../webapp/js/model/export_path.js');

test('the file goes inside the folder, with the separator of the folder\'s system', () => {
  const cases = [
    // folder, file's path
    ['/home/u/exports', '/home/u/exports/x.csv'],
    ['/home/u/a\\b', '/home/u/a\\b/x.csv'],  // Linux: a folder named a\b, not a inside b
    ['/home/u/ends\\', '/home/u/ends\\/x.csv'],
    ['/home/u/exports/', '/home/u/exports/x.csv'],
    ['/', '/x.csv'],
    ['C:\\Users\\u\\exports', 'C:\\Users\\u\\exports\\x.csv'],
    ['C:\\Users\\u\\exports\\', 'C:\\Users\\u\\exports\\x.csv'],
    ['C:\\', 'C:\\x.csv'],
    ['D:/mixed/', 'D:/mixed\\x.csv'],
    ['\\\\server\\share', '\\\\server\\share\\x.csv'],
  ];
  for (const [dir, expected] of cases) assert.strictEqual(ExportPath.inFolder(dir, 'x.csv'), expected, dir);
});

test('a file\'s folder and name, by the separator of the path\'s system', () => {
  const cases = [
    // path, folder, name
    ['/srv/class/a.vxexam', '/srv/class', 'a.vxexam'],
    ['/a.vxexam', '/', 'a.vxexam'],
    ['/srv/a\\b/c.vxexam', '/srv/a\\b', 'c.vxexam'],  // Linux: a backslash is a character of the name
    ['C:\\Users\\u\\考试\\a.vxexam', 'C:\\Users\\u\\考试', 'a.vxexam'],
    ['C:\\a.vxexam', 'C:\\', 'a.vxexam'],
    ['E:/stick/a.vxexam', 'E:/stick', 'a.vxexam'],
    ['\\\\server\\share\\a.vxexam', '\\\\server\\share', 'a.vxexam'],
    ['a.vxexam', '', 'a.vxexam'],
  ];
  for (const [path, folder, name] of cases) {
    assert.strictEqual(ExportPath.folderOf(path), folder, path);
    assert.strictEqual(ExportPath.baseName(path), name, path);
    if (folder) assert.strictEqual(ExportPath.inFolder(folder, name), path.replace('E:/stick/', 'E:/stick\\'), path);
  }
});
