// Finding, reading and pressing message boxes of any process on the desktop.
#include "tests/support/win32_boxes/box_reader.h"

#include <cmath>
#include <cwctype>
#include <cstdlib>
#include <set>

#include "platform/platform.h"
#include "platform/utf.h"

namespace vorlix::test {
namespace {

constexpr int kTextControl = 0xFFFF;
constexpr UINT kAnswerMilliseconds = 5000;  // a box that does not answer by then is hung
constexpr DWORD kPollMilliseconds = 50;
constexpr double kMaxTimeoutSeconds = 86400;

struct Search {
  const BoxOwner& owner;
  std::vector<HWND> found;
};

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) c = static_cast<char16_t>(towlower(c));
  return text;
}

// The file name of the program the process runs, lower case; empty when
// the process cannot be asked.
std::u16string ProgramName(DWORD process) {
  HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (!handle) return u"";
  wchar_t path[MAX_PATH * 2] = {};
  DWORD length = MAX_PATH * 2;
  const BOOL known = QueryFullProcessImageNameW(handle, 0, path, &length);
  CloseHandle(handle);
  if (!known) return u"";
  const std::u16string full(path, path + length);
  return Lower(full.substr(full.find_last_of(u"\\/") + 1));
}

bool Owned(HWND window, const BoxOwner& owner) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (owner.process != 0 && process != owner.process) return false;
  return owner.program.empty() || ProgramName(process) == Lower(owner.program);
}

BOOL CALLBACK CollectBox(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  wchar_t className[8] = {};
  if (GetClassNameW(window, className, 8) != 6 || std::wstring(className) != L"#32770") return TRUE;
  if (!IsWindowVisible(window)) return TRUE;  // still being set up, or going
  if (Owned(window, search->owner)) search->found.push_back(window);
  return TRUE;
}

std::u16string FromWide(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// A control's text through WM_GETTEXT, which also reaches other processes.
std::u16string ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return u"";
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerMilliseconds, &length)) {
    return u"";
  }
  std::wstring text(length + 1, L'\0');
  const UINT copied = GetDlgItemTextW(dialog, id, text.data(), static_cast<int>(text.size()));
  text.resize(copied);
  return FromWide(text);
}

HWND UsableButton(HWND box, int id) {
  HWND button = GetDlgItem(box, id);
  return button && IsWindowVisible(button) && IsWindowEnabled(button) ? button : nullptr;
}

bool ParseTimeout(const std::string& text, double& seconds) {
  if (text.empty()) return false;
  char* end = nullptr;
  seconds = std::strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(seconds) && seconds >= 0 && seconds <= kMaxTimeoutSeconds;
}

bool ParseProcess(const std::string& text, DWORD& process) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10) return false;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (value == 0 || value > 0xFFFFFFFFull) return false;
  process = static_cast<DWORD>(value);
  return true;
}

}  // namespace

std::vector<HWND> FindMessageBoxes(const BoxOwner& owner) {
  Search search{owner, {}};
  EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::u16string BoxCaption(HWND box) {
  std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
  caption.resize(static_cast<std::size_t>(GetWindowTextW(box, caption.data(), static_cast<int>(caption.size()))));
  return FromWide(caption);
}

std::u16string BoxText(HWND box) { return ControlText(box, kTextControl); }

bool PressOk(HWND box) {
  HWND button = UsableButton(box, IDOK);
  if (!button) button = UsableButton(box, IDCANCEL);
  if (!button) return false;
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kAnswerMilliseconds, &ignored) != 0;
}

std::string BoxLine(const std::u16string& caption, const std::u16string& text) {
  const auto escaped = [](const std::u16string& part) {
    std::string out;
    for (const char c : platform::Utf16ToUtf8(part)) {
      switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c; break;
      }
    }
    return out;
  };
  return escaped(caption) + "\t" + escaped(text) + "\n";
}

bool ParseBoxReaderArguments(const std::vector<std::string>& args, BoxReaderOptions& options, std::string& error) {
  options = BoxReaderOptions{};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--all") {
      options.all = true;
    } else if (arg == "--timeout") {
      if (!hasValue || !ParseTimeout(args[++i], options.timeoutSeconds)) {
        error = "--timeout needs a number of seconds from 0 to 86400";
        return false;
      }
    } else if (arg == "--pid") {
      if (!hasValue || !ParseProcess(args[++i], options.owner.process)) {
        error = "--pid needs a process id above 0";
        return false;
      }
    } else if (arg == "--exe") {
      if (!hasValue || args[++i].empty()) {
        error = "--exe needs the name of a program file";
        return false;
      }
      options.owner.program = platform::NarrowToWide(args[i]);
    } else {
      error = "unknown argument \"" + arg + "\"";
      return false;
    }
  }
  return true;
}

int ReadBoxes(const BoxReaderOptions& options, const std::function<void(const std::string&)>& write) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::llround(options.timeoutSeconds * 1000));
  std::set<HWND> seen;  // pressed, perhaps not gone yet
  bool found = false;
  bool stuck = false;
  for (;;) {
    for (auto at = seen.begin(); at != seen.end();) at = IsWindow(*at) ? std::next(at) : seen.erase(at);
    for (HWND box : FindMessageBoxes(options.owner)) {
      if (!seen.insert(box).second) continue;
      write(BoxLine(BoxCaption(box), BoxText(box)));
      found = true;
      if (!PressOk(box)) stuck = true;
      if (!options.all) return stuck ? kBoxNotDismissed : kBoxesRead;
    }
    if (GetTickCount64() >= deadline) break;
    Sleep(kPollMilliseconds);
  }
  if (stuck) return kBoxNotDismissed;
  return found ? kBoxesRead : kNoBox;
}

}  // namespace vorlix::test
