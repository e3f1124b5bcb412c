// The UI process's end of the socket, served from this thread's main loop,
// against a client that speaks as the web process extension does.
#include "engines/webkit/host_channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>

#include "engines/webkit/wire.h"

namespace webkit_engine {
namespace {

int Connect(const std::string& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  std::memcpy(name.sun_path + 1, address.data(), address.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + address.size());
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&name), length) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Runs the main loop until an answer (or the channel's end) comes, for at
// most two seconds; false when none did.
bool AnswerComes(FrameReceiver& answers) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (answers.ArrivesSoon(1000)) return true;
  }
  return false;
}

struct Opening {
  const char* name;
  bool together;  // the token and the first question in one write, before the host reads
};
void PrintTo(const Opening& opening, std::ostream* out) { *out << opening.name; }

class HostChannelOpening : public ::testing::TestWithParam<Opening> {};

// A web process that asks at once after its token: its question often comes
// in the same read as the token, and must still be answered.
TEST_P(HostChannelOpening, TheFirstQuestionIsAnswered) {
  HostChannel channel;
  std::string error;
  ASSERT_TRUE(channel.Open([](const std::string& question) { return "answer to " + question; }, error)) << error;
  const int fd = Connect(channel.address());
  ASSERT_GE(fd, 0);
  FrameWriter hello;
  hello.U8(static_cast<std::uint8_t>(MessageKind::Hello)).Text(channel.token());
  ASSERT_TRUE(SendFrame(fd, hello.bytes()));
  if (!GetParam().together) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  ASSERT_TRUE(SendFrame(fd, "first"));
  FrameReceiver answers(fd);
  ASSERT_TRUE(AnswerComes(answers));
  std::string answer;
  ASSERT_TRUE(answers.Receive(answer));
  EXPECT_EQ(answer, "answer to first");
  // And the next, as ever.
  ASSERT_TRUE(SendFrame(fd, "second"));
  ASSERT_TRUE(AnswerComes(answers));
  ASSERT_TRUE(answers.Receive(answer));
  EXPECT_EQ(answer, "answer to second");
  ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Table, HostChannelOpening,
                         ::testing::Values(Opening{"TokenAndQuestionInOneRead", true},
                                           Opening{"TokenReadFirst", false}),
                         [](const ::testing::TestParamInfo<Opening>& opening) { return std::string(opening.param.name); });

// Without the token, a question that came with the false one is not
// answered: the connection ends.
TEST(HostChannel, AWrongTokenEndsTheConnectionUnanswered) {
  HostChannel channel;
  std::string error;
  ASSERT_TRUE(channel.Open([](const std::string&) { return std::string("secret"); }, error)) << error;
  const int fd = Connect(channel.address());
  ASSERT_GE(fd, 0);
  FrameWriter hello;
  hello.U8(static_cast<std::uint8_t>(MessageKind::Hello)).Text(std::string(channel.token().size(), '0'));
  ASSERT_TRUE(SendFrame(fd, hello.bytes()));
  ASSERT_TRUE(SendFrame(fd, "first"));
  FrameReceiver answers(fd);
  ASSERT_TRUE(AnswerComes(answers));
  std::string answer;
  EXPECT_FALSE(answers.Receive(answer));
  ::close(fd);
}

}  // namespace
}  // namespace webkit_engine
