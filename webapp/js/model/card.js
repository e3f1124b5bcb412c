// Which rows a drill's card shows, from where each row lies once drawn:
// the row in hand with its typed line and the row after it always, then
// up to `behind` typed rows above, then rows ahead as far as they fit
// whole; a run's last rows fill the room with more typed ones above.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.Card = factory();
})(this, function () {
  'use strict';

  // tops, bottoms: each drawn row's edges (px, from the first drawn row);
  // current: the row in hand among them; room: the card's height for rows.
  // The first and last of them to show.
  function fit(tops, bottoms, current, room, behind) {
    var n = tops.length;
    if (!n) return {first: 0, last: -1};
    current = Math.max(0, Math.min(current, n - 1));
    var need = Math.min(n - 1, current + 1);
    var first = Math.max(0, current - behind);
    while (first < current && bottoms[need] - tops[first] > room) first++;
    var last = need;
    while (last + 1 < n && bottoms[last + 1] - tops[first] <= room) last++;
    while (first > 0 && bottoms[last] - tops[first - 1] <= room) first--;
    return {first: first, last: last};
  }

  return {fit: fit};
});
