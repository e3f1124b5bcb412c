// Code-page conversions: counts in bytes and UTF-16 units, characters the
// code page lacks, and the zero that ends every input.
#include "bridge/text_conversion.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace vorlix {
namespace {

using platform::kAnsiCodePage;
using platform::kUtf8CodePage;

struct WideCase {
  const char* label;
  std::u16string wide;
  unsigned codePage;
  std::string narrow;
};

class WideToNarrowCases : public testing::TestWithParam<WideCase> {};

TEST_P(WideToNarrowCases, Converts) {
  const WideCase& c = GetParam();
  EXPECT_EQ(WideToNarrow(c.wide, c.codePage), c.narrow);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WideToNarrowCases,
    testing::Values(
        WideCase{"EmptyAnsi", u"", kAnsiCodePage, ""}, WideCase{"EmptyUtf8", u"", kUtf8CodePage, ""},
        WideCase{"Ascii", u"abc 123", kAnsiCodePage, "abc 123"},
        WideCase{"TwoChineseCharsAreFourGbkBytes", u"中国", kAnsiCodePage, "\xD6\xD0\xB9\xFA"},
        WideCase{"EuroSignIsOneByteIn936", u"\u20AC", kAnsiCodePage, "\x80"},
        WideCase{"CharacterMissingFrom936IsQuestionMark", u"a\u0E01b", kAnsiCodePage, "a?b"},
        WideCase{"SurrogatePairMissingFrom936IsQuestionMarkPerUnit", u"x\U0001F600y", kAnsiCodePage, "x??y"},
        WideCase{"LoneSurrogateIn936IsQuestionMark", std::u16string(u"a") + char16_t(0xD800) + u"b",
                 kAnsiCodePage, "a?b"},
        WideCase{"Utf8GivesUtf8Bytes", u"中\U0001F600", kUtf8CodePage, "\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        WideCase{"LoneSurrogateInUtf8IsReplacementCharacter",
                 std::u16string(u"a") + char16_t(0xDC00), kUtf8CodePage, "a\xEF\xBF\xBD"},
        WideCase{"FirstZeroUnitEndsTheText", std::u16string(u"ab\0cd", 5), kAnsiCodePage, "ab"},
        WideCase{"LeadingZeroUnitGivesEmpty", std::u16string(u"\0x", 2), kUtf8CodePage, ""}),
    [](const testing::TestParamInfo<WideCase>& param) { return param.param.label; });

TEST(NarrowToWide, GbkBytesComeBackAsTheSameCharacters) {
  EXPECT_EQ(NarrowToWide("\xD6\xD0\xB9\xFA"), u"中国");
  EXPECT_EQ(NarrowToWide(WideToNarrow(u"中国人民银行 test", kAnsiCodePage)), u"中国人民银行 test");
}

TEST(NarrowToWide, StopsAtTheFirstZeroByte) {
  EXPECT_EQ(NarrowToWide(std::string("ab\0cd", 5)), u"ab");
  EXPECT_EQ(NarrowToWide(""), u"");
}

TEST(NarrowToWide, Utf8BytesAreReadAsNarrowText) {
  // Narrow text always goes back through the ANSI code page, even when a
  // caller produced it as UTF-8: the characters change.
  const std::string utf8 = WideToNarrow(u"中国", kUtf8CodePage);
  const std::u16string back = NarrowToWide(utf8);
  EXPECT_FALSE(back.empty());
  EXPECT_NE(back, u"中国");
}

TEST(NarrowToWide, InvalidBytesAreReplacedNotDropped) {
  // 0xFF is no GBK lead byte; a lead byte at the very end has no trail.
  const std::u16string wide = NarrowToWide("a\xFF" "b\xD6");
  ASSERT_EQ(wide.size(), 4u);
  EXPECT_EQ(wide[0], u'a');
  EXPECT_EQ(wide[2], u'b');
  EXPECT_NE(wide[1], u'b');
}

TEST(TextConversion, AsciiTextConvertsAsTheSystemConvertsIt) {
  // ASCII texts skip the system's conversion: both ways must still agree
  // with it, for every ASCII byte, in both code pages, right up to a
  // character that needs the system again.
  std::string narrow;
  std::u16string wide;
  for (int c = 1; c < 0x80; ++c) {
    narrow.push_back(static_cast<char>(c));
    wide.push_back(static_cast<char16_t>(c));
  }
  EXPECT_EQ(NarrowToWide(narrow), platform::NarrowToWide(narrow));
  EXPECT_EQ(NarrowToWide(narrow), wide);
  EXPECT_EQ(WideToNarrow(wide, kAnsiCodePage), platform::WideToCodePage(kAnsiCodePage, wide));
  EXPECT_EQ(WideToNarrow(wide, kUtf8CodePage), narrow);
  EXPECT_EQ(NarrowToWide(narrow + "\xD6\xD0"), wide + u"中");
  EXPECT_EQ(WideToNarrow(wide + u"中", kAnsiCodePage), narrow + "\xD6\xD0");
  EXPECT_EQ(WideToNarrow(wide + u"\u00E9", kUtf8CodePage), narrow + "\xC3\xA9");
}

}  // namespace
}  // namespace vorlix
