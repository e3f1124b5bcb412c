// The 17-key numeric keypad: where each key sits (a 4x5 grid; + and Enter
// two rows high, 0 two columns wide) and the finger that presses it.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.Keypad = factory();
})(this, function () {
  'use strict';

  // The fingers' names are texts of the interface: their catalogue keys.
  var FINGERS = {index: 'finger.index', middle: 'finger.middle', ring: 'finger.ring', little: 'finger.little',
                 thumb: 'finger.thumb'};

  // key: what the page's key event names; label: what the key shows.
  var KEYS = [
    {key: 'NumLock', label: 'Num', col: 1, row: 1, finger: 'index'},
    {key: '/', label: '/', col: 2, row: 1, finger: 'middle'},
    {key: '*', label: '*', col: 3, row: 1, finger: 'ring'},
    {key: '-', label: '-', col: 4, row: 1, finger: 'little'},
    {key: '7', label: '7', col: 1, row: 2, finger: 'index'},
    {key: '8', label: '8', col: 2, row: 2, finger: 'middle'},
    {key: '9', label: '9', col: 3, row: 2, finger: 'ring'},
    {key: '+', label: '+', col: 4, row: 2, rows: 2, finger: 'little'},
    {key: '4', label: '4', col: 1, row: 3, finger: 'index'},
    {key: '5', label: '5', col: 2, row: 3, finger: 'middle'},
    {key: '6', label: '6', col: 3, row: 3, finger: 'ring'},
    {key: '1', label: '1', col: 1, row: 4, finger: 'index'},
    {key: '2', label: '2', col: 2, row: 4, finger: 'middle'},
    {key: '3', label: '3', col: 3, row: 4, finger: 'ring'},
    {key: 'Enter', label: 'Enter', col: 4, row: 4, rows: 2, finger: 'little'},
    {key: '0', label: '0', col: 1, row: 5, cols: 2, finger: 'thumb'},
    {key: '.', label: '.', col: 3, row: 5, finger: 'ring'}
  ];

  function find(key) {
    for (var i = 0; i < KEYS.length; i++) if (KEYS[i].key === key) return KEYS[i];
    return null;
  }

  // The catalogue key of the finger's name for a key, or '' for a key not on
  // the keypad.
  function finger(key) {
    var k = find(key);
    return k ? FINGERS[k.finger] : '';
  }

  // What a key of the keypad says of Num Lock: 'off' when a digit or the
  // point arrived as the navigation key it doubles as, 'on' when it arrived
  // as itself, null for any other key. The keys around them (/ * - + Enter)
  // send the same either way, and so say nothing: after "4 5 +" with Num
  // Lock off the "+" must not take the warning away.
  var NUMPAD = 3;  // KeyboardEvent.DOM_KEY_LOCATION_NUMPAD
  var NAV_KEYS = ['Insert', 'End', 'ArrowDown', 'PageDown', 'ArrowLeft', 'Clear', 'ArrowRight', 'Home', 'ArrowUp',
                  'PageUp', 'Delete'];
  function numLock(key, location) {
    if (location !== NUMPAD) return null;
    if (NAV_KEYS.indexOf(key) >= 0) return 'off';
    return /^[0-9.]$/.test(key) ? 'on' : null;
  }

  return {KEYS: KEYS, FINGERS: FINGERS, find: find, finger: finger, numLock: numLock};
});
