// Windows side of the platform layer: the system's own code-page
// conversions, account and host name, debugger output, the named mutex, the
// registry record, library loading and the shell's dialogs. The only file of
// the project that includes windows.h.
#include <winsock2.h>  // before windows.h, which would pull in the old winsock.h
#include <windows.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

// windows.h maps these names to their W functions; ours keep their own names.

#include <climits>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace platform {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t expected");

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// Text of a UTF-16 buffer up to its first zero unit (or its end).
std::u16string FromBuffer(const wchar_t* buffer, std::size_t capacity) {
  const auto* units = reinterpret_cast<const char16_t*>(buffer);
  std::size_t n = 0;
  while (n < capacity && units[n] != u'\0') ++n;
  return std::u16string(units, n);
}

// The dialogs' fixed buffer size, in UTF-16 units.
constexpr std::size_t kPathUnits = 260;

// The shell's folder dialog and its extensions want COM on the calling
// thread; started once, for the process's one GUI thread.
void EnsureCom() {
  static const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)started;
}

void SystemMessageBox(const std::u16string& text, const std::u16string& caption) {
  MessageBoxW(nullptr, Wide(text), Wide(caption), MB_OK);
}

bool SystemChooseFolder(void* owner, const std::u16string& title, std::u16string& path) {
  EnsureCom();
  std::vector<wchar_t> buffer(kPathUnits, L'\0');
  BROWSEINFOW info{};
  info.hwndOwner = static_cast<HWND>(owner);
  info.pidlRoot = nullptr;
  info.pszDisplayName = buffer.data();
  info.lpszTitle = Wide(title);
  info.ulFlags = BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return false;
  const bool ok = SHGetPathFromIDListW(chosen, buffer.data()) != FALSE;
  CoTaskMemFree(chosen);
  if (!ok) return false;
  path = FromBuffer(buffer.data(), buffer.size());
  return true;
}

// The full structure, with its trailing reserved fields and extended flags.
static_assert(sizeof(OPENFILENAMEW) == 88, "OPENFILENAMEW of 88 bytes expected");
constexpr DWORD kFileDialogFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
static_assert(kFileDialogFlags == 0x1804, "file dialog flags");

bool SystemChooseFile(const FileDialogRequest& request, std::u16string& path) {
  // Description and pattern of each pair, each ended by a zero unit, and one
  // more zero unit after the last pair.
  std::u16string filter;
  for (const auto& [description, pattern] : request.filters) {
    filter.append(description.c_str()).push_back(u'\0');
    filter.append(pattern.c_str()).push_back(u'\0');
  }
  filter.push_back(u'\0');

  std::vector<wchar_t> file(kPathUnits, L'\0');
  if (request.save && request.suggestedName.size() < kPathUnits) {
    std::memcpy(file.data(), request.suggestedName.data(), request.suggestedName.size() * sizeof(char16_t));
  }
  // A folder of 260 units or more does not fit: the system picks one then.
  std::vector<wchar_t> folder(kPathUnits, L'\0');
  const std::u16string initial(request.initialFolder.c_str());
  if (initial.size() < kPathUnits) std::memcpy(folder.data(), initial.data(), initial.size() * sizeof(char16_t));

  OPENFILENAMEW dialog;
  std::memset(&dialog, 0, sizeof dialog);
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = static_cast<HWND>(request.owner);
  dialog.lpstrFilter = request.filters.empty() ? nullptr : Wide(filter);
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.data();
  dialog.lpstrTitle = request.title.empty() ? nullptr : Wide(request.title);
  dialog.Flags = kFileDialogFlags;
  if (request.save && !request.defaultExtension.empty()) dialog.lpstrDefExt = Wide(request.defaultExtension);

  const BOOL chosen = request.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen) return false;
  path = FromBuffer(file.data(), file.size());
  return true;
}

// ShellExecuteW's answer is above 32 when it opened the target.
bool SystemOpenWithShell(const std::u16string& target) {
  EnsureCom();
  const HINSTANCE answer = ShellExecuteW(nullptr, L"open", Wide(target), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(answer) > 32;
}

}  // namespace

std::string WideToCodePage(unsigned codePage, std::u16string_view text) {
  const std::size_t zero = text.find(u'\0');
  const std::size_t units = zero == std::u16string_view::npos ? text.size() : zero;
  if (units == 0 || units > static_cast<std::size_t>(INT_MAX)) return {};
  const int n = static_cast<int>(units);
  const auto* source = reinterpret_cast<const wchar_t*>(text.data());
  const int m = WideCharToMultiByte(codePage, 0, source, n, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(m) + 1, '\0');
  WideCharToMultiByte(codePage, 0, source, n, buffer.data(), m, nullptr, nullptr);
  buffer[static_cast<std::size_t>(m)] = '\0';
  return std::string(buffer.data());
}

std::u16string NarrowToWide(std::string_view text) {
  // The system call reads up to the terminator, so it gets a copy with one.
  const std::string input(text.substr(0, text.find('\0')));
  const std::size_t n = input.size();
  if (n + 1 > static_cast<std::size_t>(INT_MAX)) return {};
  // An ANSI code page gives at most one unit per byte: n + 1 units with the
  // terminator, one more kept zero whatever the call does.
  std::vector<wchar_t> buffer(n + 2, L'\0');
  MultiByteToWideChar(CP_ACP, 0, input.c_str(), -1, buffer.data(), static_cast<int>(n + 1));
  buffer[n + 1] = L'\0';
  return FromBuffer(buffer.data(), buffer.size());
}

void WriteDebuggerLine(const std::u16string& text) { OutputDebugStringW(Wide(text)); }

UiServices& Ui() {
  static UiServices services{SystemMessageBox, SystemChooseFolder, SystemChooseFile, SystemOpenWithShell};
  return services;
}

void ShowMessageBox(const std::u16string& text, const std::u16string& caption) {
  Ui().showMessageBox(text, caption);
}

bool AccountName(std::u16string& name, std::size_t capacity) {
  if (capacity == 0 || capacity > static_cast<std::size_t>(MAXDWORD)) return false;
  std::vector<wchar_t> buffer(capacity, L'\0');
  DWORD size = static_cast<DWORD>(capacity);
  if (!GetUserNameW(buffer.data(), &size)) return false;
  name = FromBuffer(buffer.data(), buffer.size());
  return true;
}

InstanceGuard AcquireSingleInstance(const std::u16string& name) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, Wide(name));
  if (!mutex) return InstanceGuard::Unavailable;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return InstanceGuard::AlreadyRunning;
  }
  // Only the named object's existence matters; its handle stays open until
  // the process ends.
  ReleaseMutex(mutex);
  return InstanceGuard::First;
}

const char16_t kDirectorySeparator = u'\\';

std::u16string ProgramPath() {
  // The call truncates silently to the buffer; a result that fills the
  // buffer may have been cut, so the buffer grows until it is not full.
  constexpr std::size_t kMaxUnits = 1u << 20;
  for (std::size_t units = 512; units <= kMaxUnits; units *= 2) {
    std::vector<wchar_t> buffer(units, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(units));
    if (n == 0) return {};
    if (n < units) return FromBuffer(buffer.data(), n);
  }
  return {};
}

bool ChangeDirectory(const std::u16string& dir) { return SetCurrentDirectoryW(Wide(dir)) != FALSE; }

bool FileExists(const std::u16string& path) { return PathFileExistsW(Wide(path)) != FALSE; }

std::string NativePathFromNarrow(const std::string& narrowPath) { return narrowPath; }

bool ListFolderFiles(const std::string& folder, std::vector<std::u16string>& names) {
  std::u16string pattern = NarrowToWide(folder);
  if (pattern.empty()) return false;
  if (pattern.back() != u'\\' && pattern.back() != u'/') pattern += u'\\';
  pattern += u'*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Wide(pattern), &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;  // a drive with no entry
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      names.push_back(FromBuffer(found.cFileName, sizeof found.cFileName / sizeof found.cFileName[0]));
    }
  } while (FindNextFileW(search, &found));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return complete;
}

std::string OpenFileLocation(std::FILE*, const std::string& openedAs) { return openedAs; }

// The program runs elevated, so its folder can be written also when it is
// installed below Program Files.
UserDataFile UserDataFileFor(const std::u16string&, const std::string&) { return {}; }

void RecordProgramDirectory(const std::u16string& dir) {
  static const wchar_t kKey[] = L"Software\\Vorlix\\vorlix3";
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    RegCloseKey(key);
  }
  key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
  const std::u16string value(dir.c_str());
  const std::size_t bytes = (value.size() + 1) * sizeof(char16_t);
  if (bytes <= static_cast<std::size_t>(MAXDWORD)) {
    RegSetValueExW(key, L"path", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(bytes));
  }
  RegCloseKey(key);
}

void* LoadSharedLibrary(const std::u16string& path) { return LoadLibraryW(Wide(path)); }

void* FindSymbol(void* library, const char* name) {
  if (!library) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::string HostName() {
  // gethostname needs the socket library started in the process; nothing
  // else in the program may have done so, so start it here, once.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
  char buffer[64] = {};
  gethostname(buffer, static_cast<int>(sizeof buffer));
  std::size_t n = 0;
  while (n < sizeof buffer && buffer[n] != '\0') ++n;
  return std::string(buffer, n);
}

}  // namespace platform
