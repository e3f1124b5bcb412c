// The UI process's end of the socket: web processes connect to it, prove
// themselves with the token, and ask their questions; each question is
// answered on the GTK main thread, from the main loop.
#pragma once

#include <glib.h>

#include <functional>
#include <string>

namespace webkit_engine {

// Takes a question frame, gives the answer frame.
using QuestionHandler = std::function<std::string(const std::string& question)>;

class HostChannel {
 public:
  // Listens on a fresh abstract address; false (with `error`) when it cannot.
  bool Open(QuestionHandler handler, std::string& error);

  // What the extension needs to connect: the address and the token.
  const std::string& address() const { return address_; }
  const std::string& token() const { return token_; }

 private:
  struct Connection;
  static gboolean OnListenReady(gint fd, GIOCondition condition, gpointer self);
  static gboolean OnConnectionReady(gint fd, GIOCondition condition, gpointer connection);
  bool Serve(Connection& connection);
  // The handler's answer, or the empty answer in place of one too large to send.
  std::string Answer(const std::string& question);

  QuestionHandler handler_;
  int listenFd_ = -1;
  std::string address_;
  std::string token_;
};

}  // namespace webkit_engine
