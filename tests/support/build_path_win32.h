// Paths the build hands to the Windows test programs (built files, as
// CMake sees them) in the form the system opens: under Wine the Unix root is
// drive Z:, so "/work/b/x.dll" becomes "Z:\work\b\x.dll". Other paths keep
// their drive and get backslashes.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

namespace vorlix::test {

inline std::wstring BuildPathForWindows(const std::string& path) {
  std::wstring wide = std::filesystem::u8path(path).wstring();
  if (!wide.empty() && wide[0] == L'/') wide = L"Z:" + wide;
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

}  // namespace vorlix::test
