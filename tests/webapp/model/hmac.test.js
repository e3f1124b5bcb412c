// SHA-256 and HMAC-SHA-256 in plain script, against RFC 4231's vectors and
// Node's own implementation over the lengths where padding changes.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const crypto = require('node:crypto');
const seeded = require('./seeded.js');
const Hmac = require('../../../webapp/js/model/hmac.js');

const bytes = (hex) => Hmac.fromHex(hex);
const ascii = (text) => Array.from(Buffer.from(text, 'latin1'));

test('RFC 4231 test cases', () => {
  const CASES = [
    {key: '0b'.repeat(20), data: ascii('Hi There'),
     mac: 'b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7'},
    {key: Array.from(Buffer.from('Jefe')).map((b) => b.toString(16)).join(''), data: ascii('what do ya want for nothing?'),
     mac: '5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843'},
    {key: 'aa'.repeat(20), data: bytes('dd'.repeat(50)),
     mac: '773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe'},
    {key: '0102030405060708090a0b0c0d0e0f10111213141516171819', data: bytes('cd'.repeat(50)),
     mac: '82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b'},
    // A key longer than the block is hashed first.
    {key: 'aa'.repeat(131), data: ascii('Test Using Larger Than Block-Size Key - Hash Key First'),
     mac: '60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54'},
  ];
  for (const c of CASES) assert.strictEqual(Hmac.hex(Hmac.hmac(bytes(c.key), c.data)), c.mac, c.mac);
});

test('digests and codes match Node\'s at every length around the padding', () => {
  const rand = seeded(7);
  for (let n = 0; n <= 200; n++) {
    const data = Array.from({length: n}, () => Math.floor(rand() * 256));
    assert.strictEqual(Hmac.hex(Hmac.sha256(data)), crypto.createHash('sha256').update(Buffer.from(data)).digest('hex'), `${n} bytes`);
    const key = data.slice(0, n % 70);
    assert.strictEqual(Hmac.hex(Hmac.hmac(key, data)),
                       crypto.createHmac('sha256', Buffer.from(key)).update(Buffer.from(data)).digest('hex'), `key ${key.length}`);
  }
});

test('texts are hashed as their UTF-8 bytes', () => {
  const TEXTS = ['', 'abc', '期末考试 一', '¥1,234.56', '\u{1F600} beyond the BMP', 'lone \ud800 surrogate', 'x\u0000y'];
  for (const t of TEXTS) {
    assert.deepStrictEqual(Hmac.utf8(t), Array.from(Buffer.from(t, 'utf8')), JSON.stringify(t));
    const key = 'ab'.repeat(32);
    assert.strictEqual(Hmac.check(key, t), crypto.createHmac('sha256', Buffer.from(key, 'hex')).update(t, 'utf8').digest('hex'));
  }
});

test('hex in and out, and the comparison of codes', () => {
  assert.deepStrictEqual(Hmac.fromHex('00ff7A'), [0, 255, 122]);
  for (const bad of ['0', 'zz', '0x00', null, 12]) assert.strictEqual(Hmac.fromHex(bad), null, String(bad));
  assert.strictEqual(Hmac.same('abc', 'abc'), true);
  for (const [a, b] of [['abc', 'abd'], ['abc', 'ab'], ['', 'a'], ['abc', 'abcd']]) assert.strictEqual(Hmac.same(a, b), false, a + b);
});
