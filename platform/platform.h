// The few operating-system services the portable code needs. One
// implementation file per system (platform_linux.cpp, platform_win32.cpp),
// chosen by the build; nothing here includes a system header.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Windows code page numbers, also used on Linux so callers stay the same.
constexpr unsigned kAnsiCodePage = 0;      // the system's ANSI code page (936 here)
constexpr unsigned kUtf8CodePage = 65001;

// UTF-16 to a code page, as the system converts with no flags: characters the
// code page lacks become its default character ('?'). Empty on failure.
std::string WideToCodePage(unsigned codePage, std::u16string_view text);

// Narrow text (in the ANSI code page) to UTF-16; invalid sequences are
// replaced, never reported. Empty on failure. The host calls it through
// vorlix::NarrowToWide, which cuts at the first zero and skips ASCII.
std::u16string NarrowToWide(std::string_view text);

// One line on the debugger output (the caller supplies any line break).
void WriteDebuggerLine(const std::u16string& text);

// A modal message box with no owner, an OK button and no icon (through Ui()).
void ShowMessageBox(const std::u16string& text, const std::u16string& caption);

// The name of the account running the process, as GetUserNameW fills a
// buffer of `capacity` UTF-16 units including the terminator: false when the
// name cannot be read or does not fit.
bool AccountName(std::u16string& name, std::size_t capacity);

// The program's single-instance guard, named `name`, held until the process
// ends. AlreadyRunning: another process holds it; Unavailable: no guard could
// be made, and the program goes on without one.
enum class InstanceGuard { First, AlreadyRunning, Unavailable };
InstanceGuard AcquireSingleInstance(const std::u16string& name);

// Separator between the program directory and the program file's name.
extern const char16_t kDirectorySeparator;

// Full path of the program file; empty when it cannot be read.
std::u16string ProgramPath();
bool ChangeDirectory(const std::u16string& dir);
bool FileExists(const std::u16string& path);
// A path in the ANSI code page as the C runtime's file calls take it (the
// same bytes on Windows; UTF-8 on Linux).
std::string NativePathFromNarrow(const std::string& narrowPath);

// The names of the plain files (no folders) directly in `folder` (the C
// runtime's form, as NativePathFromNarrow gives it), as UTF-16, in no set
// order; a name the system cannot give as exact UTF-16 is left out. False
// when the folder cannot be read.
bool ListFolderFiles(const std::string& folder, std::vector<std::u16string>& names);

// Where the open `file`, opened as `openedAs`, lies now, in the same form:
// on Linux its folder may have been moved since; empty when it has been
// removed. Windows moves no folder that holds an open file: `openedAs`.
std::string OpenFileLocation(std::FILE* file, const std::string& openedAs);

// Where the user's `fileName` (userdata.db) lies. `path` empty and
// `reason` empty: in the program folder by its bare name, as always on
// Windows. Otherwise, on Linux, `path` is the file in the user's own data
// folder ($XDG_DATA_HOME/vorlix, made when missing), as the C runtime takes
// it (the bytes of the home folder's name kept), and `reason` says why; both
// `reason` and no `path`: it can lie nowhere (no home folder). `moved`,
// for a portable folder only: why the history is not where it was, "file"
// (the folder's userdata.db cannot be written by this user) or "folder"
// (the folder cannot be written); empty for an installed copy.
struct UserDataFile {
  std::string path;
  std::string reason;
  std::string moved;
};
UserDataFile UserDataFileFor(const std::u16string& programDir, const std::string& fileName);

// Where the program directory is recorded for other programs (the registry
// on Windows; nothing on Linux). Failures are silent.
void RecordProgramDirectory(const std::u16string& dir);

// Libraries loaded at run time stay loaded until the process ends.
void* LoadSharedLibrary(const std::u16string& path);
void* FindSymbol(void* library, const char* name);

// The computer's host name in the ANSI code page; empty on failure.
std::string HostName();

// One request to a file chooser. Patterns as "*.txt"; an empty initial
// folder lets the system choose.
struct FileDialogRequest {
  bool save = false;
  void* owner = nullptr;  // window handle, or null
  std::u16string title;
  std::vector<std::pair<std::u16string, std::u16string>> filters;  // description, pattern
  std::u16string initialFolder;
  std::u16string defaultExtension;  // save only; appended to a name without one
  std::u16string suggestedName;     // save only; the name the dialog offers, empty for none
};

// What the user sees and answers. The system's implementations are in place
// from the start (on Linux the window-system ones once the program installs
// them); tests may replace entries.
struct UiServices {
  void (*showMessageBox)(const std::u16string& text, const std::u16string& caption);
  bool (*chooseFolder)(void* owner, const std::u16string& title, std::u16string& path);
  bool (*chooseFile)(const FileDialogRequest& request, std::u16string& path);
  // false when the shell reports that it could not open the target
  bool (*openWithShell)(const std::u16string& target);
};
UiServices& Ui();

}  // namespace platform
