// Engine start and start page, in the order the host relies on: the request
// hook is registered before the start page's script can ask for anything.
#include "app/startup.h"

#include <cstdio>

#include "engine_api/load_webview.h"
#include "app/shell_state.h"
#include "bridge/host_texts.h"
#include "bridge/script_functions.h"
#include "bridge/text_conversion.h"
#include "db/user_database.h"
#include "package/package.h"
#include "package/request_hook.h"
#include "platform/platform.h"

namespace vorlix {
namespace {

#if defined(_WIN32)
constexpr char16_t kEngineLibraryName[] = u"webview.dll";
#else
constexpr char16_t kEngineLibraryName[] = u"webview.so";
#endif

// Set by StartWebView, used when the web window is created.
int webWindowWidth = 0;
int webWindowHeight = 0;

// How long a second instance waits for the running one's write to end
// before it reads the language; past that, the written Chinese.
constexpr int kSecondInstanceWaitMs = 1000;

}  // namespace

const char StartPageHtml[] =
    "<html><head><title>Index</title></head><body style='text-align:center;'>Loading..."
    "<script>location.href='source/tools.html';</script></body></html>";

std::u16string ProgramDirectoryOf(const std::u16string& programPath) {
  const std::u16string::size_type last = programPath.rfind(platform::kDirectorySeparator);
  return last == std::u16string::npos ? programPath : programPath.substr(0, last);
}

std::u16string EngineLibraryPath(const std::u16string& programDir) {
  // Formed as plain text, so no character of the folder is read as a format.
  return programDir + u"/" + kEngineLibraryName;
}

std::u16string TitleInLanguage() {
  return InterfaceLanguage() == Language::kChinese ? WindowTitle()
                                                   : HostTextIn(Language::kEnglish, HostText::kWindowTitle);
}

void ShowTitleInLanguage() {
  const std::u16string title = TitleInLanguage();
  if (MainWindow) SetMainWindowTitle(title);
  if (MainWebView) Wke().wkeSetWindowTitleW(MainWebView, title.c_str());
}

void ShowAlreadyRunning() {
  const std::u16string programDir = ProgramDirectoryOf(platform::ProgramPath());
  platform::ChangeDirectory(programDir);  // where the running one finds userdata.db by its bare name
  const platform::UserDataFile file = platform::UserDataFileFor(programDir, dbFileName);
  const std::string path = file.reason.empty() ? dbFileName : file.path;
  const Language language =
      path.empty() ? Language::kChinese : LanguageOf(StoredLanguageAt(path, kSecondInstanceWaitMs));
  platform::ShowMessageBox(HostTextIn(language, HostText::kAlreadyRunning), HostTextIn(language, HostText::kWarning));
}

bool StartProgramFolder(std::u16string& programDir) {
  EnterProgramFolder(programDir);
  return ShowDatabaseErrorUnless(OpenProgramDatabase(programDir));
}

void EnterProgramFolder(std::u16string& programDir) {
  programDir = ProgramDirectoryOf(platform::ProgramPath());
  platform::ChangeDirectory(programDir);  // a failure shows later, as a missing file
  platform::RecordProgramDirectory(programDir);
}

bool OpenProgramDatabase(const std::u16string& programDir) {
  // Beside the program by its bare name where it can be, which is where the
  // Windows program and an unpacked program folder keep it, so their users
  // find their history where it was; elsewhere, one line says which file
  // and why.
  const platform::UserDataFile file = platform::UserDataFileFor(programDir, dbFileName);
  if (file.reason.empty()) return OpenUserDatabase();
  std::printf("%s: %s (%s)\n", dbFileName.c_str(), file.path.empty() ? "none" : file.path.c_str(),
              file.reason.c_str());
  if (file.path.empty()) {
    RecordDatabaseError("open database error:", SQLite3Exception(SQLite3Exception::kLayerError, file.reason.c_str()));
    return false;
  }
  if (!OpenUserDatabaseAt(file.path)) return false;
  if (!file.moved.empty()) dbElsewhere = {file.path, file.moved};
  return true;
}

bool ShowDatabaseErrorUnless(bool opened) {
  if (!opened) {
    platform::ShowMessageBox(NarrowToWide(LastDatabaseError()), u"警告");
    return false;
  }
  return true;
}

bool StartWebView(int width, int height, bool usePackage, const std::u16string& programDir) {
  UsePackage = usePackage;
  const std::u16string library = EngineLibraryPath(programDir);
  const Language language = InterfaceLanguage();
  if (!platform::FileExists(library)) {
    platform::ShowMessageBox(HostTextIn(language, HostText::kEngineMissing, kEngineLibraryName),
                             HostTextIn(language, HostText::kError));
    return false;
  }
  if (UsePackage && !LoadPackage()) return false;
  // A library that is there but cannot be loaded would leave an empty
  // window for good: say so and stop instead.
  if (!LoadWebViewApi(library)) {
    platform::ShowMessageBox(HostTextIn(language, HostText::kEngineUnloadable, kEngineLibraryName),
                             HostTextIn(language, HostText::kError));
    return false;
  }
  webWindowWidth = width;
  webWindowHeight = height;
  BindScriptFunctions();
  return true;
}

void OpenStartPage(const std::string& html) {
  WebViewApi& wke = Wke();
  if (!wke.wkeCreateWebWindow) return;  // the engine never loaded
  if (!MainWebView) {
    MainWebView = wke.wkeCreateWebWindow(WKE_WINDOW_TYPE_CONTROL, MainWindow, 0, 0, webWindowWidth,
                                         webWindowHeight);
  }
  // An engine without a web window (its box has been shown): no page, and
  // no engine call with a null view; the main window stays open as it is.
  if (!MainWebView) return;
  wke.wkeLoadHTML(MainWebView, html.c_str());
  // The main window's title follows the interface's language from here on.
  SettingsWritten = ShowTitleInLanguage;
  const std::u16string title = TitleInLanguage();
  if (MainWindow) SetMainWindowTitle(title);
  wke.wkeSetWindowTitleW(MainWebView, title.c_str());
  wke.wkeOnLoadUrlBegin(MainWebView, OnLoadUrlBegin, nullptr);
  wke.wkeOnWindowDestroy(MainWebView, OnWebWindowDestroy, nullptr);
  wke.wkeShowWindow(MainWebView, true);
  WebWindow = wke.wkeGetWindowHandle(MainWebView);
}

void WKE_CALL OnWebWindowDestroy(wkeWebView, void*) { PostQuit(); }

}  // namespace vorlix
