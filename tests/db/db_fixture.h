// A program folder of its own for each test, with the process-wide
// connection closed and the last error cleared afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "db/user_database.h"
#include "tests/support/temp_dir.h"

namespace vorlix::test {

class ProgramFolderTest : public testing::Test {
 protected:
  ProgramFolderTest() : cwd_(dir_.path()) {}
  ~ProgramFolderTest() override {
    try {
      userDb.close();
    } catch (const SQLite3Exception&) {
      ADD_FAILURE() << "a statement was left open on the connection";
    }
    lastDbError.clear();
  }

  std::string dbPath() const { return dir_.file(dbFileName); }

  TempDir dir_;
  ScopedCurrentDir cwd_;
};

// A scalar text from the open user database, for checking what was stored.
inline std::string StoredText(const std::string& sql) {
  SQLite3Query query = userDb.execQuery(sql.c_str());
  return query.atEnd() ? std::string("<no row>") : std::string(query.textValue(0));
}

}  // namespace vorlix::test
