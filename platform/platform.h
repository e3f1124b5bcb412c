// The few operating-system services the portable code needs. One
// implementation file per system (platform_linux.cpp, platform_win32.cpp),
// chosen by the build; nothing here includes a system header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Windows code page numbers, also used on Linux so callers stay the same.
constexpr unsigned kAnsiCodePage = 0;      // the system's ANSI code page (936 here)
constexpr unsigned kUtf8CodePage = 65001;

// UTF-16 to a code page, as the system converts with no flags: characters the
// code page lacks become its default character ('?'). Empty on failure.
std::string WideToCodePage(unsigned codePage, std::u16string_view text);

// ANSI code page text to UTF-16; invalid sequences are replaced, never
// reported. Empty on failure.
std::u16string AnsiToWide(std::string_view text);

// One line on the debugger output (the caller supplies any line break).
void WriteDebuggerLine(const std::u16string& text);

// A modal message box with no owner, an OK button and no icon.
void ShowMessageBox(const std::u16string& text, const std::u16string& caption);

// The name of the account running the process, as GetUserNameW fills a
// buffer of `capacity` UTF-16 units including the terminator: false when the
// name cannot be read or does not fit.
bool AccountName(std::u16string& name, std::size_t capacity);

}  // namespace platform
