// What SQLCipher 4's PRAGMA cipher_integrity_check does, for the file
// format this SQLCipher (3.4.1, which lacks the pragma) writes: every
// page's HMAC checked against the key, free pages included.
#pragma once

#include <string>

namespace vorlix::powercut {

// Empty when every page of the database file at `path` holds its HMAC;
// else which page does not. Default cipher settings: 1024-byte pages, 48
// reserved bytes per page (the IV, then an HMAC-SHA1 of the page's
// ciphertext, its IV and its number), keys made with PBKDF2-HMAC-SHA1 from
// the 16-byte salt at the file's start.
std::string CipherPagesFault(const std::string& path, const std::string& passphrase);

// The key SQLCipher derives from `passphrase` for the database at `path`
// (from its salt), as a raw key ("x'...'"), derived once per salt: a state
// opened with it is opened as the passphrase opens it, without the slow
// derivation each time. The passphrase itself for a file of less than a
// page, which has no salt yet.
std::string RawKeyFor(const std::string& path, const std::string& passphrase);

}  // namespace vorlix::powercut
