// Whether a Windows test program can make windows (Xvfb under Wine); the
// cases that need one skip without it.
#pragma once

#include <windows.h>

namespace vorlix::test {

inline bool HasDisplay() {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!window) return false;
  DestroyWindow(window);
  return true;
}

}  // namespace vorlix::test
