// The rows a drill's card shows, from the rows' drawn heights: the row in
// hand and the next always in view, whatever the rows' heights.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const Card = require('../../../webapp/js/model/card.js');

// Rows of the given heights stacked with a 6 px gap: their tops and bottoms.
function layout(heights) {
  const tops = [], bottoms = [];
  let y = 0;
  for (const h of heights) { tops.push(y); bottoms.push(y + h); y += h + 6; }
  return {tops, bottoms};
}

test('the row in hand, its typed line and the next row stay in view', async (t) => {
  // Typed rows (and the one in hand) two lines high, rows ahead one line.
  const typed = (n, h) => Array(n).fill(h);
  const CASES = [
    {name: 'the course\'s eight rows, at the seventh', heights: [...typed(7, 86), ...typed(1, 40)], current: 6, room: 480,
     want: {first: 3, last: 7}},  // rows 3-6 typed and 7 ahead: 4 * 86 + 40 + 4 * 6 = 408 px
    {name: 'the course\'s eighth and last row: typed rows above fill the room', heights: typed(8, 86), current: 7, room: 480,
     want: {first: 3, last: 7}},
    {name: 'the first row: rows ahead as far as they fit whole', heights: [86, ...typed(7, 40)], current: 0, room: 300,
     want: {first: 0, last: 4}},  // 86 + 4 * 40 + 4 * 6 = 270 px; a sixth row would need 316
    {name: '60 digits wrapped over three lines: two typed rows do not fit above', heights: [250, 250, 250, 120, 120],
     current: 2, room: 480, want: {first: 2, last: 3}},
    {name: 'a row in hand taller than the room is shown, with the next', heights: [86, 600, 40], current: 1, room: 480,
     want: {first: 1, last: 2}},
    {name: 'two typed rows above when there is room', heights: [86, 86, 86, 40, 40, 40], current: 2, room: 480,
     want: {first: 0, last: 5}},
    {name: 'the last row has no next', heights: [86, 86], current: 1, room: 480, want: {first: 0, last: 1}},
    {name: 'nothing drawn', heights: [], current: 0, room: 480, want: {first: 0, last: -1}},
  ];
  for (const c of CASES) {
    await t.test(c.name, () => {
      const {tops, bottoms} = layout(c.heights);
      const got = Card.fit(tops, bottoms, c.current, c.room, 2);
      assert.deepStrictEqual(got, c.want);
      if (!c.heights.length) return;
      assert.ok(got.first <= c.current && got.last >= Math.min(c.current + 1, c.heights.length - 1), 'in hand and next shown');
      if (bottoms[Math.min(c.current + 1, c.heights.length - 1)] - tops[c.current] <= c.room) {
        assert.ok(bottoms[got.last] - tops[got.first] <= c.room, 'every row shown fits whole');
      }
    });
  }
});
