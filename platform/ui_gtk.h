// The GTK 3 message box, folder and file choosers and shell opening of the
// Linux program. The portable code reaches them through platform::Ui().
#pragma once

#include <string>
#include <vector>

namespace platform {

// Replaces the Ui() entries by the GTK ones; call after gtk_init. The
// entries in place before stay in use beneath: the message box still writes
// its "[caption] text" line through them first, and without a display the
// choosers fall back to them. A second call changes nothing.
void InstallGtkUi();

// A Windows filter pattern ("*.txt", several joined by ';') as GTK 3
// patterns with Windows' matching: letters in either case, and "*.*" for
// every file, also one without a dot.
std::vector<std::string> GtkFilterPatterns(const std::string& windowsPattern);

// What the shell opens for `target`: the text itself when it starts with a
// URI scheme (https:, mailto:, tel:, file:), otherwise the file URI of it as
// a local path. Empty when the text has no exact UTF-8 form (a lone
// surrogate), so that no other file is opened.
std::string ShellUri(const std::u16string& target);

// `path` with "." and `extension` appended when its last component has no
// extension of its own, as the Windows save dialog does with its default.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

}  // namespace platform
