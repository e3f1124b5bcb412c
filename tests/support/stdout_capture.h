// What the code under test prints on standard output and standard error
// (debugger lines and message boxes land there on Linux).
#pragma once

#include <string>

namespace vorlix::test {

class OutputCapture {
 public:
  OutputCapture();
  ~OutputCapture();
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  // Ends the capture (once) and returns what was written.
  const std::string& out();
  const std::string& err();

 private:
  void Finish();
  bool done_ = false;
  std::string out_;
  std::string err_;
};

// The UTF-8 spelling of a text, in the ANSI code page the host prints.
std::string Narrow(const char* utf8);

}  // namespace vorlix::test
