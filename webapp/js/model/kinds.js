// The kinds of run, their `category` values in `records` and the groups
// whose personal bests the history shows. Categories 1 to 3 are those of
// the first edition; 4 and 5 came with the second, 6 (the course) with the
// third.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.Kinds = factory();
})(this, function () {
  'use strict';

  var KINDS = {
    digits: {category: 1, desc: '数字练习'},
    voucher: {category: 2, desc: '票据金额'},
    custom: {category: 3, desc: '自定义数字'},
    weak: {category: 4, desc: '弱项练习'},
    timed: {category: 5, desc: '限时测试'},
    course: {category: 6, desc: '键位课程'}
  };
  var TEST_MINUTES = [1, 3, 5];

  function timedDesc(minutes) { return KINDS.timed.desc + minutes + '分钟'; }
  // A course run's text names its lesson (counted from 1).
  function courseDesc(lesson) { return KINDS.course.desc + ' 第' + lesson + '课'; }

  // A timed test's best is its own length's: a minute is not five.
  var GROUPS = [];
  ['digits', 'voucher', 'custom', 'weak'].forEach(function (key) {
    GROUPS.push({label: KINDS[key].desc, where: 'category=' + KINDS[key].category});
  });
  TEST_MINUTES.forEach(function (m) {
    GROUPS.push({label: timedDesc(m), where: 'category=' + KINDS.timed.category + ' AND totalsec=' + m * 60});
  });

  function groupOf(record) {
    var label = Number(record.category) === KINDS.timed.category ? timedDesc(Number(record.totalsec) / 60)
                                                                 : nameOf(record.category);
    for (var i = 0; i < GROUPS.length; i++) if (GROUPS[i].label === label) return GROUPS[i];
    return null;
  }

  // The name of a stored category, also one this edition does not make.
  function nameOf(category) {
    for (var key in KINDS) if (KINDS[key].category === Number(category)) return KINDS[key].desc;
    return '其他（类别 ' + (category === null || category === undefined || category === '' ? '无' : category) + '）';
  }

  return {KINDS: KINDS, TEST_MINUTES: TEST_MINUTES, GROUPS: GROUPS, timedDesc: timedDesc, courseDesc: courseDesc,
          groupOf: groupOf,
          nameOf: nameOf};
});
