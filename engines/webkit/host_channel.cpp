// The socket server of the engine library, on GLib's main loop.
#include "engines/webkit/host_channel.h"

#include <glib-unix.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engines/webkit/wire.h"

namespace webkit_engine {

struct HostChannel::Connection {
  HostChannel* owner = nullptr;
  int fd = -1;
  FrameReceiver frames{-1};
  bool proven = false;  // has shown the token
};

namespace {

std::string RandomHex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const char c : raw) {
    hex += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
    hex += kHex[static_cast<unsigned char>(c) & 0xf];
  }
  return hex;
}

// An abstract address has no file permissions: only this user's processes
// may talk, and only those that know the token.
bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

}  // namespace

bool HostChannel::Open(QuestionHandler handler, std::string& error) {
  handler_ = std::move(handler);
  token_ = RandomHex(16);
  address_ = "vorlix-webview-" + std::to_string(::getpid()) + "-" + RandomHex(8);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  std::memcpy(name.sun_path + 1, address_.data(), address_.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + address_.size());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&name), length) != 0 || ::listen(fd, 16) != 0) {
    error = std::string("bind/listen: ") + std::strerror(errno);
    ::close(fd);
    return false;
  }
  listenFd_ = fd;
  g_unix_fd_add(fd, G_IO_IN, &HostChannel::OnListenReady, this);
  return true;
}

gboolean HostChannel::OnListenReady(gint, GIOCondition, gpointer self) {
  auto* channel = static_cast<HostChannel*>(self);
  const int fd = ::accept4(channel->listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return G_SOURCE_CONTINUE;
  if (!SameUser(fd)) {
    ::close(fd);
    return G_SOURCE_CONTINUE;
  }
  auto* connection = new Connection{channel, fd, FrameReceiver(fd), false};
  g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &HostChannel::OnConnectionReady,
                connection);
  return G_SOURCE_CONTINUE;
}

gboolean HostChannel::OnConnectionReady(gint, GIOCondition, gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  if (connection->owner->Serve(*connection)) return G_SOURCE_CONTINUE;
  ::close(connection->fd);
  delete connection;
  return G_SOURCE_REMOVE;
}

bool HostChannel::Serve(Connection& connection) {
  std::string question;
  if (!connection.frames.Receive(question)) return false;
  if (!connection.proven) {
    FrameReader reader(question);
    const auto kind = static_cast<MessageKind>(reader.U8());
    const std::string token = reader.Text();
    connection.proven = kind == MessageKind::Hello && reader.atEnd() && token == token_;
    if (!connection.proven) {
      std::fprintf(stderr, "webview: a process without the token was turned away\n");
      return false;
    }
    // The first question follows the token at once: read with it, it would
    // wake nothing on the socket, and the page would wait for good.
    if (!connection.frames.HasFrame()) return true;
    if (!connection.frames.Receive(question)) return false;
  }
  // The handler runs the host's code, which may run a modal dialog; this
  // source is not dispatched again until it returns.
  if (!SendFrame(connection.fd, Answer(question))) return false;
  // A page's calls come in runs: the next one is answered here, still on
  // the main thread, if it comes at once.
  for (int more = 1; more < kQuestionsPerWakeUp && connection.frames.ArrivesSoon(kNextCallSpinMicros); ++more) {
    if (!connection.frames.Receive(question) || !SendFrame(connection.fd, Answer(question))) return false;
  }
  return true;
}

std::string HostChannel::Answer(const std::string& question) {
  std::string answer = handler_(question);
  // Sent, it would end the channel for every later question.
  if (answer.size() > kMaxFrameBytes) {
    std::fprintf(stderr, "webview: an answer of %zu bytes, over the frames' limit: undefined instead\n",
                 answer.size());
    answer.assign(1, '\0');  // each question's empty answer
  }
  return answer;
}

}  // namespace webkit_engine
