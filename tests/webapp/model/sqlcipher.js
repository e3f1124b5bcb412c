// Debian's `sqlcipher` shell for the model's selects: runs SQL on a file,
// reads a `.mode line` row back, and names a file to run it on.
'use strict';
const assert = require('node:assert');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

function shell(db, sql) {
  const r = spawnSync('sqlcipher', [db], {input: sql, encoding: 'utf8', maxBuffer: 1 << 26});
  assert.strictEqual(r.status, 0, r.stderr);
  assert.strictEqual(r.stderr, '');
  return r.stdout;
}

// `.mode line` output of one row: name = value, NULL as the empty text
// (what the host's table functions give for it).
function lineRow(text) {
  const row = {};
  for (const line of text.split('\n')) {
    const m = /^\s*(\S+) = (.*)$/.exec(line);
    if (m) row[m[1]] = m[2];
  }
  return row;
}

// A file `name` in a fresh folder that goes when the test `t` ends.
function tempFile(t, prefix, name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  return path.join(dir, name);
}

module.exports = {shell, lineRow, tempFile};
