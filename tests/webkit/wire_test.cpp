// The frames between the engine library and its web process extension.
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

}  // namespace
}  // namespace webkit_engine
