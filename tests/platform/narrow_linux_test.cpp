// The Linux ANSI reading by table against glibc's iconv, which it must match
// output for output, and both ways of conversion from several threads at
// once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/narrow_linux.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Settled by the table, and what iconv gives, through the public call too.
void ExpectAsIconv(const std::string& text) {
  const std::u16string expected = NarrowToWideThroughIconv(text);
  std::u16string byTable;
  EXPECT_TRUE(NarrowToWideByTable(text, byTable)) << testing::PrintToString(text);
  EXPECT_EQ(byTable, expected) << testing::PrintToString(text);
  EXPECT_EQ(NarrowToWide(text), expected) << testing::PrintToString(text);
}

TEST(NarrowTable, KnownCharactersAndReplacements) {
  EXPECT_EQ(NarrowToWide("a\xD6\xD0" "b\xB9\xFA"), u"a中b国");
  EXPECT_EQ(NarrowToWide("\xD6"), u"?");         // a lead cut short at the end
  EXPECT_EQ(NarrowToWide("\xD6" "1"), u"?1");    // a trail byte below 0x40: the lead alone is replaced
  EXPECT_EQ(NarrowToWide("\xFF\xD6\xD0"), u"?中");  // no lead byte, then a whole pair
  EXPECT_EQ(NarrowToWide(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
  EXPECT_EQ(NarrowToWide(""), u"");
}

TEST(NarrowTable, EveryByteAndEveryPairAsIconvReadsThem) {
  for (int first = 0; first < 256; ++first) {
    const std::string one(1, static_cast<char>(first));
    ExpectAsIconv(one);
    for (int second = 0; second < 256; ++second) {
      const std::string two = one + static_cast<char>(second);
      std::u16string byTable;
      const std::u16string expected = NarrowToWideThroughIconv(two);
      ASSERT_TRUE(NarrowToWideByTable(two, byTable)) << first << " " << second;
      ASSERT_EQ(byTable, expected) << first << " " << second;
    }
  }
}

// Texts mixing ASCII, lead and trail bytes, bytes no sequence uses and pairs
// cut short anywhere, including at the end.
TEST(NarrowTable, MixedTextsAsIconvReadsThem) {
  const unsigned char pieces[] = {0x00, 0x01, '0', 'A', 0x3F, 0x40, 0x7E, 0x7F, 0x80, 0x81, 0xA0, 0xA1,
                                  0xA2, 0xB0, 0xD6, 0xD0, 0xD7, 0xFA, 0xFE, 0xFF, 0xAA, 0xF8, 0xA4, 0x5C};
  std::uint32_t state = 2463534242u;
  const auto next = [&state] {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return state;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const std::uint32_t length = next() % 24;
    for (std::uint32_t j = 0; j < length; ++j) {
      const std::uint32_t pick = next();
      text.push_back(static_cast<char>(pick % 4 == 0 ? pick >> 8 : pieces[(pick >> 8) % sizeof pieces]));
    }
    ExpectAsIconv(text);
    if (HasFailure()) return;
  }
  // A long text: runs of ASCII between characters, cut short at the end.
  std::string longText;
  for (int i = 0; i < 5000; ++i) longText += "row 12345, \xD6\xD0\xB9\xFA; \x81\x7F\xFE\xA0";
  ExpectAsIconv(longText + "\xD6");
}

// The database opens on a thread of its own while the main thread goes on:
// conversions on several threads at once, each through iconv both ways and
// by the table, whose rows are first asked for here by all of them together
// (each case runs in a process of its own), give what one thread gets.
TEST(NarrowConversions, SeveralThreadsAtOnceGetWhatOneGets) {
  std::string text;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; trail += 3) text += {static_cast<char>(lead), static_cast<char>(trail)};
    text += 'a';
  }
  const std::u16string wide = NarrowToWideThroughIconv(text);
  const std::string narrow = WideToCodePage(kAnsiCodePage, wide);
  ASSERT_GT(wide.size(), 5000u);

  std::atomic<bool> go{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < 20; ++round) {
        std::u16string byTable;
        if (!NarrowToWideByTable(text, byTable) || byTable != wide) ++wrong;
        if (NarrowToWideThroughIconv(text) != wide) ++wrong;
        if (WideToCodePage(kAnsiCodePage, wide) != narrow) ++wrong;
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace platform
