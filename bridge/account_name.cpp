// Account name through the platform layer, with the host's fallback.
#include "bridge/account_name.h"

#include "bridge/text_conversion.h"
#include "platform/platform.h"

namespace vorlix {

std::string AccountNameText() {
  constexpr std::size_t kBufferUnits = 64;
  std::u16string name;
  if (!platform::AccountName(name, kBufferUnits)) return "username";
  return WideToNarrow(name, platform::kAnsiCodePage);
}

}  // namespace vorlix
