// Debian's sqlcipher shell on a database file, keyed with the host's
// passphrase: what another program sees in the file.
#pragma once

#include <string>

namespace vorlix::test {

// Runs `commands` after the key; returns what the shell printed. `ok` is
// false when the shell failed.
std::string SqlcipherShell(const std::string& dbPath, const std::string& key, const std::string& commands,
                           bool* ok = nullptr);

}  // namespace vorlix::test
