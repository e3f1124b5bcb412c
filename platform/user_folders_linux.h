// Where a program installed by its package keeps what it writes: the mark
// of such a copy, the XDG base folders, and folders only the user can
// enter. Linux only; the engine library chooses its own folders the same
// way.
#pragma once

#include <string>

namespace platform {

// An XDG base folder: `variable` when it holds an absolute path (a relative
// one is ignored, as the base directory rules ask), else the home folder and
// `underHome` ("/.local/share"). Empty when there is no home folder either.
std::string XdgBaseFolder(const char* variable, const char* underHome);

// The file the Debian package ships in the program folder, and only there:
// a copy installed by the package never writes into its folder, whoever
// runs it. A portable folder (`cmake --install`, a copy) lacks it.
constexpr char kInstalledMark[] = "installed-by-package";
bool InstalledByPackage(const std::string& programFolder);

// Makes `path` and its missing parents, new ones for the user alone; true
// when `path` is a folder afterwards.
bool MakeFolders(const std::string& path);

// Standard output and standard error, each where systemd's journal is on the
// other end: JOURNAL_STREAM names that stream as "device:inode", and a
// descriptor is the journal only while its own device and inode match (the
// variable is inherited by processes whose output is somewhere else).
bool IsJournalStream(int fd);

// Points each of standard output and standard error that is the journal at
// /dev/null: started from the desktop's menu, the program's diagnostic lines
// go nowhere, as a Windows GUI program's do. A terminal, a file or a pipe
// keeps them.
void KeepDiagnosticsOutOfJournal();

}  // namespace platform
