// One scratch user database for a whole fuzz run: opened once in a folder of
// its own (the key derivation is too slow to repeat per input), emptied of
// records now and then so that a long run does not grow it without end.
#pragma once

#include <memory>

#include "db/user_database.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/temp_dir.h"

namespace vorlix::fuzz {

inline void OpenScratchDatabase() {
  static test::TempDir dir;
  static test::ScopedCurrentDir inDir(dir.path());
  if (!OpenUserDatabaseAs("fuzzer")) Fail("cannot open the scratch database");
}

inline void TrimScratchDatabase() {
  static unsigned inputs = 0;
  if (++inputs % 1000 != 0) return;
  try {
    userDb.execCommand("delete from records");
  } catch (...) {
    // An input may have broken the table on purpose; the next ones then
    // exercise the failure paths.
  }
}

}  // namespace vorlix::fuzz
