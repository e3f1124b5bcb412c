// The Windows program: the entry point, the main window class and window,
// and the message loop with the accelerator table.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include "app/shell_state.h"
#include "app/startup.h"
#include "platform/c_edge.h"
#include "platform/platform.h"

namespace vorlix {
namespace {

constexpr UINT kTitleString = 103;
constexpr UINT kClassString = 109;
constexpr WORD kLargeIcon = 107;
constexpr WORD kSmallIcon = 108;
constexpr WORD kAccelerators = 109;
constexpr WORD kMenuName = 109;  // no such menu: the window has no menu bar
constexpr WORD kAcceleratorCommand = 104;
constexpr int kStringBuffer = 100;
constexpr int kWindowWidth = 1200;
constexpr int kWindowHeight = 700;

std::u16string windowTitle;
std::u16string className;

std::u16string LoadResourceString(HINSTANCE instance, UINT id) {
  wchar_t buffer[kStringBuffer] = {};
  LoadStringW(instance, id, buffer, kStringBuffer);
  return std::u16string(reinterpret_cast<const char16_t*>(buffer));
}

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

LRESULT HandleMainWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (MainWebView) {
        if (HWND web = static_cast<HWND>(Wke().wkeGetWindowHandle(MainWebView))) {
          MoveWindow(web, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        }
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kAcceleratorCommand) return 0;
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Nothing may unwind into the system; a failed message counts as handled.
  return platform::GuardCEdge([&] { return HandleMainWindowMessage(window, message, wParam, lParam); },
                              [](const char*) -> LRESULT { return 0; });
}

void RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kLargeIcon));
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszMenuName = MAKEINTRESOURCEW(kMenuName);
  windowClass.lpszClassName = Wide(className);
  windowClass.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(kSmallIcon));
  RegisterClassExW(&windowClass);
}

bool StartMainWindow(HINSTANCE instance, int showCommand) {
  HWND window = CreateWindowW(Wide(className), Wide(windowTitle), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                              kWindowWidth, kWindowHeight, nullptr, nullptr, instance, nullptr);
  MainWindow = window;
  if (!window) return false;
  ShowWindow(window, showCommand);
  UpdateWindow(window);

  std::u16string programDir;
  if (!StartProgramFolder(programDir)) return false;
  RECT client = {};
  GetClientRect(window, &client);
  if (!StartWebView(client.right - client.left, client.bottom - client.top, true, programDir)) return false;
  OpenStartPage(StartPageHtml);
  if (WebWindow) UpdateWindow(static_cast<HWND>(WebWindow));
  return true;
}

int Run(HINSTANCE instance, int showCommand) {
  if (platform::AcquireSingleInstance(u"vorlix") == platform::InstanceGuard::AlreadyRunning) {
    ShowAlreadyRunning();
    return -1;
  }
  windowTitle = LoadResourceString(instance, kTitleString);
  className = LoadResourceString(instance, kClassString);
  RegisterMainWindowClass(instance);
  if (!StartMainWindow(instance, showCommand)) return 0;

  HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(kAccelerators));
  MSG message = {};  // read after the loop even when the first GetMessageW fails
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!TranslateAcceleratorW(message.hwnd, accelerators, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

const std::u16string& WindowTitle() { return windowTitle; }

void SetMainWindowTitle(const std::u16string& title) { SetWindowTextW(static_cast<HWND>(MainWindow), Wide(title)); }

void PostQuit() { PostQuitMessage(0); }

}  // namespace vorlix

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  return platform::GuardCEdge([&] { return vorlix::Run(instance, showCommand); }, [](const char*) { return 0; });
}
