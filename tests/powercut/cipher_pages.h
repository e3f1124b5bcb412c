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

}  // namespace vorlix::powercut
