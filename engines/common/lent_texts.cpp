#include "engines/common/lent_texts.h"

#include <algorithm>

namespace engine_common {

const char* LentTexts::LendNarrow(const std::string& text) {
  Release();
  narrowSize_ = text.size() + 1;
  narrow_ = std::make_unique<char[]>(narrowSize_);
  std::copy(text.begin(), text.end(), narrow_.get());
  narrow_[text.size()] = '\0';
  return narrow_.get();
}

const char16_t* LentTexts::LendWide(const std::u16string& text) {
  Release();
  wideSize_ = text.size() + 1;
  wide_ = std::make_unique<char16_t[]>(wideSize_);
  std::copy(text.begin(), text.end(), wide_.get());
  wide_[text.size()] = u'\0';
  return wide_.get();
}

void LentTexts::Release() {
  // '#' is visible in any result built from a stale text; the terminator
  // stays so a stale reader still stops inside the buffer.
  if (narrow_) {
    std::fill(narrow_.get(), narrow_.get() + narrowSize_ - 1, '#');
    narrow_.reset();
  }
  if (wide_) {
    std::fill(wide_.get(), wide_.get() + wideSize_ - 1, u'#');
    wide_.reset();
  }
}

}  // namespace engine_common
