// The frames between the engine library and its web process extension, and
// the text forms that carry every UTF-16 unit across the script engine.
#include "engines/webkit/wire.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace webkit_engine {
namespace {

TEST(WebkitWireFrames, RoundTripEveryField) {
  const std::u16string wide = u"汉字\U0001F600\0x\xD800" + std::u16string(1, u'\0');
  FrameWriter writer;
  writer.U8(7).U32(0xdeadbeefu).U64(0x0102030405060708ull).I32(-5).Text(std::string("a\0b", 3)).Wide(wide);
  FrameReader reader(writer.bytes());
  EXPECT_EQ(reader.U8(), 7);
  EXPECT_EQ(reader.U32(), 0xdeadbeefu);
  EXPECT_EQ(reader.U64(), 0x0102030405060708ull);
  EXPECT_EQ(reader.I32(), -5);
  EXPECT_EQ(reader.Text(), std::string("a\0b", 3));
  EXPECT_EQ(reader.Wide(), wide);
  EXPECT_TRUE(reader.atEnd());
}

TEST(WebkitWireFrames, ShortOrLyingInputReadsAsFailureWithoutAllocating) {
  FrameWriter writer;
  writer.U32(0xffffffffu);  // a length far beyond the frame
  {
    FrameReader reader(writer.bytes());
    EXPECT_TRUE(reader.Wide().empty());
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.U8(), 0);  // stays failed
  }
  {
    FrameReader reader(writer.bytes());
    EXPECT_TRUE(reader.Text().empty());
    EXPECT_FALSE(reader.ok());
  }
  const std::string three = "abc";
  FrameReader reader(three);
  EXPECT_EQ(reader.U32(), 0u);
  EXPECT_FALSE(reader.ok());
  EXPECT_FALSE(reader.atEnd());
}

TEST(WebkitWireFrames, TravelOverASocketAndRefuseOversizedHeaders) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  FrameReceiver frames(fds[1]);
  EXPECT_FALSE(frames.ArrivesSoon(1000));  // nothing sent yet
  // Larger than a socket's buffer, so both ends go by parts; the sender on
  // a thread of its own meanwhile.
  const std::string body(3000000, 'x');
  std::thread sender([&] { EXPECT_TRUE(SendFrame(fds[0], body + "!")); });
  std::string got;
  ASSERT_TRUE(frames.Receive(got));
  sender.join();
  EXPECT_EQ(got, body + "!");

  // Frames that come together are read together and taken one by one.
  ASSERT_TRUE(SendFrame(fds[0], "one"));
  ASSERT_TRUE(SendFrame(fds[0], ""));
  ASSERT_TRUE(SendFrame(fds[0], "three"));
  ASSERT_TRUE(frames.ArrivesSoon(1000000));
  for (const char* expected : {"one", "", "three"}) {
    ASSERT_TRUE(frames.Receive(got));
    EXPECT_EQ(got, expected);
  }

  const std::uint32_t huge = kMaxFrameBytes + 1;
  ASSERT_EQ(write(fds[0], &huge, sizeof huge), static_cast<ssize_t>(sizeof huge));
  EXPECT_FALSE(frames.Receive(got));
  close(fds[0]);
  FrameReceiver afterEnd(fds[1]);
  EXPECT_TRUE(afterEnd.ArrivesSoon(1000000));  // the end comes: Receive tells it
  EXPECT_FALSE(afterEnd.Receive(got));         // the peer has gone
  close(fds[1]);
}

struct JsonCase {
  const char* json;
  std::u16string text;
};

TEST(WebkitWireText, JsonStringLiteralsGiveEveryUnit) {
  const JsonCase cases[] = {
      {R"("")", u""},
      {R"("plain")", u"plain"},
      {"\"\xE6\xB1\x89\xE5\xAD\x97\"", u"汉字"},           // raw UTF-8, as the script engine writes it
      {"\"\xF0\x9F\x98\x80\"", u"\U0001F600"},             // outside the BMP: a surrogate pair
      {R"("\ud800x")", std::u16string(u"\xD800") + u"x"},  // a lone surrogate survives
      {R"("\udc00")", std::u16string(1, u'\xDC00')},
      {R"("a\u0000b")", std::u16string(u"a\0b", 3)},  // an embedded NUL
      {R"("\"\\\/\b\f\n\r\t")", u"\"\\/\b\f\n\r\t"},
      {R"("\u6C49\u5b57")", u"汉字"},
  };
  for (const JsonCase& c : cases) {
    SCOPED_TRACE(c.json);
    std::u16string text;
    ASSERT_TRUE(JsonStringToUtf16(c.json, text));
    EXPECT_EQ(text, c.text);
    // And back: the escaped form rebuilds the same units.
    std::u16string again;
    const std::string escaped = Utf16ToJsonString(c.text);
    EXPECT_EQ(escaped.find_first_not_of(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                        "abcdefghijklmnopqrstuvwxyz{|}~"),
              std::string::npos);
    ASSERT_TRUE(JsonStringToUtf16(escaped, again));
    EXPECT_EQ(again, c.text);
  }
}

TEST(WebkitWireText, NonStringsAndBrokenEscapesAreRefused) {
  for (const char* json :
       {"", "\"", "abc", "12", "null", R"("\u12")", R"("\u12zz")", R"("\x")", R"("a\")", R"("\u")"}) {
    SCOPED_TRACE(json);
    std::u16string text;
    EXPECT_FALSE(JsonStringToUtf16(json, text));
  }
}

}  // namespace
}  // namespace webkit_engine
