// Texts an engine lends the host, valid until its next call. Releasing
// overwrites them before freeing, so a host that keeps a pointer instead of
// copying reads garbage (or trips AddressSanitizer) rather than the old text.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace engine_common {

class LentTexts {
 public:
  // Each releases both earlier texts first.
  const char* LendNarrow(const std::string& text);
  const char16_t* LendWide(const std::u16string& text);
  void Release();

 private:
  std::unique_ptr<char[]> narrow_;
  std::size_t narrowSize_ = 0;
  std::unique_ptr<char16_t[]> wide_;
  std::size_t wideSize_ = 0;
};

}  // namespace engine_common
