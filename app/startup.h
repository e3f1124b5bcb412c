// The start of the engine and the start page, shared by the systems' entry
// files; the window and the message loop are theirs.
#pragma once

#include <string>

#include "engine_api/webview_api.h"

namespace vorlix {

// The whole start page; its redirect brings up the page application.
extern const char StartPageHtml[];

// The program directory: the program path before its last separator.
std::u16string ProgramDirectoryOf(const std::u16string& programPath);

// The engine library in the program directory.
std::u16string EngineLibraryPath(const std::u16string& programDir);

// Makes the program directory the current directory (so source.dll and
// userdata.db are found by their bare names), records it, and opens the user
// database there, or in the user's data folder when the program's folder
// cannot hold it (platform::UserDataFileFor). False when the database cannot
// be opened: its error has been shown.
bool StartProgramFolder(std::u16string& programDir);

// StartProgramFolder in its parts, for a start that opens the database
// while the engine's libraries load: the program directory made current and
// recorded; the user database opened where it lies (no message); then its
// outcome passed on, the database's error shown when it failed.
void EnterProgramFolder(std::u16string& programDir);
bool OpenProgramDatabase(const std::u16string& programDir);
bool ShowDatabaseErrorUnless(bool opened);

// Checks for the engine library, loads the package (when usePackage), loads
// the engine and binds the script functions. False when the start must stop;
// the reason has been shown.
bool StartWebView(int width, int height, bool usePackage, const std::u16string& programDir);

// Creates the web window in MainWindow on first use, loads `html` and
// registers the request hook and the window-destroy callback.
void OpenStartPage(const std::string& html);

void WKE_CALL OnWebWindowDestroy(wkeWebView view, void* param);

// The main window's title as written; each system's entry file has it
// (Windows: string resource 103).
const std::u16string& WindowTitle();

// The main window's title in the interface's language stored now: the
// written one in Chinese.
std::u16string TitleInLanguage();

// Shows that title on the main window and the web view: once the database
// is open, and again whenever the page writes its settings.
void ShowTitleInLanguage();

// A second instance's message, in the language the database beside the
// running one holds (read only, before anything else is opened).
void ShowAlreadyRunning();

// Sets the main window's title; each system's entry file has it.
void SetMainWindowTitle(const std::u16string& title);

// Ends the message loop with exit code 0; each system's entry file has it.
void PostQuit();

}  // namespace vorlix
