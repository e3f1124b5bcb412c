// Debian's sqlcipher shell as the peer of a database figure, on the same
// file with the host's passphrase. The shell times each statement itself
// (.timer): the key is derived by a read before the timer starts, so like
// our in-process figures the open is left out.
#pragma once

#include <string>

namespace vorlix::bench {

// The mean of the seconds the shell's own timer gives `sql` over `times`
// runs in one shell, with `output` (shell commands choosing the mode and
// where rows go) in effect. The timer counts whole milliseconds, so short
// statements are run several times. Throws std::runtime_error when the
// shell fails or does not print a time for every run.
double ShellStatementSeconds(const std::string& dbPath, const std::string& output, const std::string& sql,
                             int times = 1);

}  // namespace vorlix::bench
