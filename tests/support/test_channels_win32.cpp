// Unit tests of the Windows build see the program's debugger lines and
// message boxes where the Linux build puts them: on standard error, as UTF-8,
// the box as "[caption] text". The debugger lines are the real ones: the
// OutputDebugStringW calls of the platform layer are caught on their way to
// a debugger. The message box, folder and file choosers and the shell get
// the same plain entries as on Linux (no box, cancelled, nothing opened), so
// no test ever waits for a window. Linked into every test program.
#include <windows.h>

#include "tests/support/test_channels_win32.h"

#include <cstdio>
#include <string>

#include "platform/utf.h"

#ifndef DBG_PRINTEXCEPTION_WIDE_C
#define DBG_PRINTEXCEPTION_WIDE_C 0x4001000AL
#endif

namespace {

void WriteError(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

// OutputDebugStringW raises a continuable exception for a debugger: the
// UTF-16 text (newer systems) or its ANSI form (older systems and Wine).
// Continuing it tells the system a debugger took the text, so it is not
// raised a second time in the other form.
LONG CALLBACK CatchDebuggerLine(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if (record->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  const auto length = static_cast<std::size_t>(record->ExceptionInformation[0]);  // with the terminator
  const ULONG_PTR text = record->ExceptionInformation[1];
  if (record->ExceptionCode == DBG_PRINTEXCEPTION_WIDE_C) {
    const auto* wide = reinterpret_cast<const char16_t*>(text);
    WriteError(platform::Utf16ToUtf8(std::u16string_view(wide, length ? length - 1 : 0)));
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  if (record->ExceptionCode == DBG_PRINTEXCEPTION_C) {
    const auto* ansi = reinterpret_cast<const char*>(text);
    WriteError(platform::Utf16ToUtf8(platform::NarrowToWide(std::string_view(ansi, length ? length - 1 : 0))));
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

void MessageBoxLine(const std::u16string& text, const std::u16string& caption) {
  WriteError("[" + platform::Utf16ToUtf8(caption) + "] " + platform::Utf16ToUtf8(text) + "\n");
}
bool NoFolder(void*, const std::u16string&, std::u16string&) { return false; }
bool NoFile(const platform::FileDialogRequest&, std::u16string&) { return false; }
bool NoShell(const std::u16string&) { return false; }

const platform::UiServices& Install() {
  static const platform::UiServices system = [] {
    const platform::UiServices saved = platform::Ui();
    AddVectoredExceptionHandler(1, CatchDebuggerLine);
    platform::Ui() = platform::UiServices{MessageBoxLine, NoFolder, NoFile, NoShell};
    return saved;
  }();
  return system;
}

const bool installed = (Install(), true);

}  // namespace

namespace vorlix::test {

const platform::UiServices& SystemUi() { return Install(); }

}  // namespace vorlix::test
