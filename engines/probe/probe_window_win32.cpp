// The probe's window code on Windows: the child is a window of the probe's
// own class in the host's window; tasks are posted messages to a hidden
// message-only window, so they run from the host's GetMessage loop.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <malloc.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "engines/probe/probe_window.h"
#include "engines/probe/shielded.h"
#include "platform/utf.h"

namespace probe {
namespace {

constexpr wchar_t kChildClass[] = L"webview-probe";
constexpr wchar_t kTaskClass[] = L"webview-probe-tasks";
constexpr UINT kRunTask = WM_APP + 1;

// The library's own module, which owns its window classes.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// What a child window carries: its events, whether CreateWindowExW gave it
// back (until then the creator owns the state), and whether its end was
// reported.
struct ChildState {
  ChildWindowEvents events;
  bool created = false;
  bool ended = false;
};

ChildState* StateOf(HWND window) { return reinterpret_cast<ChildState*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

LRESULT CALLBACK ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  ChildState* state = StateOf(window);
  if (state) {
    switch (message) {
      case WM_SIZE:
        Shielded([&] {
          if (state->events.resized) state->events.resized(LOWORD(lParam), HIWORD(lParam));
        });
        break;
      case WM_CHAR:
      case WM_SYSCHAR:
        Shielded([&] {
          if (state->events.typed) state->events.typed(static_cast<unsigned>(wParam));
        });
        break;
      case WM_LBUTTONDOWN:
        // A click gives the keyboard to the page, as in a browser.
        SetFocus(window);
        break;
      case WM_DESTROY:
        // The child's own end, whether the probe, the host or the host's
        // window destroying its children caused it: reported once.
        if (state->created && !state->ended) {
          state->ended = true;
          Shielded([&] {
            if (state->events.destroyed) state->events.destroyed();
          });
        }
        break;
      case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (state->created) delete state;
        break;
      default:
        break;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK TaskProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunTask) {
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
    Shielded(*task);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterOnce(const wchar_t* name, WNDPROC procedure, HBRUSH background) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  if (GetClassInfoExW(ThisModule(), name, &windowClass)) return true;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = ThisModule();
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = name;
  return RegisterClassExW(&windowClass) != 0;
}

// Made on the first task, on the thread that runs the host's loop; it lives
// as long as the process, so tasks outlive the web windows they concern.
HWND TaskWindow() {
  static HWND window = [] {
    if (!RegisterOnce(kTaskClass, TaskProc, nullptr)) return HWND{};
    return CreateWindowExW(0, kTaskClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), nullptr);
  }();
  return window;
}

std::string Utf8(const wchar_t* text, std::size_t length) {
  return platform::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

}  // namespace

void* CreateChildWindow(void* parent, int x, int y, int width, int height, ChildWindowEvents events,
                        std::string& error) {
  HWND parentWindow = static_cast<HWND>(parent);
  if (!parentWindow || !IsWindow(parentWindow)) {
    error = "the parent window is not a window";
    return nullptr;
  }
  if (GetWindowThreadProcessId(parentWindow, nullptr) != GetCurrentThreadId()) {
    error = "the parent window belongs to another thread";
    return nullptr;
  }
  if (!RegisterOnce(kChildClass, ChildProc, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1))) {
    error = "cannot register the window class (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  auto state = std::make_unique<ChildState>();
  state->events = std::move(events);
  HWND child = CreateWindowExW(0, kChildClass, L"", WS_CHILD | WS_VISIBLE, x, y, width, height, parentWindow,
                               nullptr, ThisModule(), state.get());
  if (!child) {
    error = "cannot create the child window (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  // From here the window frees its state at WM_NCDESTROY.
  state.release()->created = true;
  // Keys typed into the host's window reach the page from the start.
  SetFocus(child);
  return child;
}

void ShowChildWindow(void* child, bool show) { ShowWindow(static_cast<HWND>(child), show ? SW_SHOW : SW_HIDE); }

void DestroyChildWindow(void* child) { DestroyWindow(static_cast<HWND>(child)); }

void CloseMainWindow(void* child) {
  // Posted, as the close button's WM_CLOSE arrives from the message loop.
  if (HWND top = GetAncestor(static_cast<HWND>(child), GA_ROOT)) PostMessageW(top, WM_CLOSE, 0, 0);
}

void PostTask(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  HWND window = TaskWindow();
  if (!window || !PostMessageW(window, kRunTask, 0, reinterpret_cast<LPARAM>(owned.get()))) {
    std::fprintf(stderr, "webview probe: cannot post to the message loop (error %lu); a task is dropped\n",
                 GetLastError());
    return;
  }
  owned.release();  // TaskProc takes it back
}

std::string EnvironmentVariable(const char* name) {
  const std::u16string wideName = platform::Utf8ToUtf16(name);
  const auto* key = reinterpret_cast<const wchar_t*>(wideName.c_str());
  // The system's block, not the C runtime's copy: SetEnvironmentVariableW
  // and _wputenv both reach it.
  std::wstring value(64, L'\0');
  for (;;) {
    const DWORD length = GetEnvironmentVariableW(key, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return "";  // unset or empty
    if (length < value.size()) return Utf8(value.data(), length);
    value.assign(length, L'\0');  // the size it needs, terminator included
  }
}

std::string CurrentDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (length == 0) return "";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.assign(length, L'\0');
  }
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  return Utf8(path.data(), path.size());
}

void ReleaseFreedMemory() { _heapmin(); }

}  // namespace probe
