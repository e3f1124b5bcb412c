// Where a program installed by its package keeps what it writes: the mark
// of such a copy, the XDG base folders, and folders only the user can
// enter. Linux only; the engine library chooses its own folders the same
// way.
#pragma once

#include <string>
#include <vector>

namespace platform {

// An XDG base folder: `variable` when it holds an absolute path (a relative
// one is ignored, as the base directory rules ask), else the home folder and
// `underHome` ("/.local/share"). Empty when there is no home folder either.
// A folder is only taken while it (or, not made yet, the nearest folder
// above it) is the effective user's, or below a sticky one such as /tmp;
// the home folder is $HOME so, else the account database's.
std::string XdgBaseFolder(const char* variable, const char* underHome);

// Run first, before any library reads them: HOME and the XDG base and
// runtime folders that name another user's folder (root under `sudo -E`,
// or with a HOME kept) are put right, HOME to this user's own home from the
// account database, the others unset, so that neither this program nor a
// library it loads makes anything in a home that is not this user's. One
// line per variable changed, saying so.
std::vector<std::string> KeepToOwnFolders();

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
