// Debian's `sqlcipher` shell for the model's selects: runs SQL on a file,
// and reads a `.mode line` row back.
'use strict';
const assert = require('node:assert');
const {spawnSync} = require('node:child_process');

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

module.exports = {shell, lineRow};
