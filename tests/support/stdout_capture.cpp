#include "tests/support/stdout_capture.h"

#include <gtest/gtest.h>

#include "bridge/text_conversion.h"

namespace vorlix::test {

OutputCapture::OutputCapture() {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
}

OutputCapture::~OutputCapture() { Finish(); }

void OutputCapture::Finish() {
  if (done_) return;
  done_ = true;
  std::fflush(stdout);
  std::fflush(stderr);
  out_ = testing::internal::GetCapturedStdout();
  err_ = testing::internal::GetCapturedStderr();
}

const std::string& OutputCapture::out() {
  Finish();
  return out_;
}

const std::string& OutputCapture::err() {
  Finish();
  return err_;
}

std::string Narrow(const char* utf8) { return NarrowFromUtf8(utf8); }

}  // namespace vorlix::test
