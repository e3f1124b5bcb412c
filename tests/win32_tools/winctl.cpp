// Acts on the running program's windows from outside, as a user or the
// system would, for the Windows end-to-end tests:
//   winctl wait [SECONDS]    until the main window (class VORLIX) exists
//   winctl minimize|restore  the main window
//   winctl alt VK            types VK with Alt held, into the web window
//   winctl altshift VK       the same with Shift too ("?" is Shift with VK_OEM_2)
//   winctl key VK            types VK alone, into the web window
//   winctl close             asks the main window to close
// Exit status 0 when done, 1 when the window is not there.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

HWND MainWindow() { return FindWindowW(L"VORLIX", nullptr); }

HWND WebWindow(HWND main) { return main ? GetWindow(main, GW_CHILD) : nullptr; }

// Returns once the posted message has been taken from the queue and handled.
void Settle(HWND window) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &ignored);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: winctl wait|minimize|restore|syschar CODE|char CODE|close\n", stderr);
    return 2;
  }
  const std::wstring command = argv[1];
  if (command == L"wait") {
    const int seconds = argc > 2 ? _wtoi(argv[2]) : 30;
    for (int i = 0; i < seconds * 10; ++i) {
      if (WebWindow(MainWindow())) return 0;
      Sleep(100);
    }
    return 1;
  }
  HWND main = MainWindow();
  HWND web = WebWindow(main);
  if (!main || !web) return 1;
  if (command == L"minimize" || command == L"restore") {
    ShowWindow(main, command == L"minimize" ? SW_MINIMIZE : SW_RESTORE);
    Settle(main);
    return 0;
  }
  if ((command == L"alt" || command == L"altshift" || command == L"key") && argc > 2) {
    // Real keystrokes, so the keyboard state says whether Alt is down; the
    // web window gets the focus first, as a click into the page would give.
    const DWORD program = GetWindowThreadProcessId(main, nullptr);
    AttachThreadInput(GetCurrentThreadId(), program, TRUE);
    SetForegroundWindow(main);
    SetFocus(web);
    const auto vk = static_cast<WORD>(_wtoi(argv[2]));
    INPUT keys[6] = {};
    int count = 0;
    const auto press = [&](WORD code, bool up) {
      keys[count].type = INPUT_KEYBOARD;
      keys[count].ki.wVk = code;
      keys[count].ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
      ++count;
    };
    const bool alt = command != L"key";
    const bool shift = command == L"altshift";
    if (alt) press(VK_MENU, false);
    if (shift) press(VK_SHIFT, false);
    press(vk, false);
    press(vk, true);
    if (shift) press(VK_SHIFT, true);
    if (alt) press(VK_MENU, true);
    SendInput(static_cast<UINT>(count), keys, sizeof(INPUT));
    AttachThreadInput(GetCurrentThreadId(), program, FALSE);
    Sleep(300);
    Settle(main);
    return 0;
  }
  if (command == L"close") {
    PostMessageW(main, WM_CLOSE, 0, 0);
    return 0;
  }
  return 2;
}
