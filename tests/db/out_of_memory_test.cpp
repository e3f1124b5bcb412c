// The database layer when SQLite's allocations fail: a read that needs
// memory fails as a database error, and an error whose message could not
// be formatted is still recorded. SQLite's allocator is wrapped for the
// whole process, so these cases have a program of their own.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <optional>
#include <string>

#include "db/user_database.h"
#include "tests/db/db_fixture.h"
#include "tests/support/stdout_capture.h"

namespace vorlix {
namespace {

sqlite3_mem_methods systemMethods;
std::atomic<bool> failing{false};

void* FailingMalloc(int size) { return failing ? nullptr : systemMethods.xMalloc(size); }
void* FailingRealloc(void* old, int size) { return failing ? nullptr : systemMethods.xRealloc(old, size); }

// Installed before the first connection; without lookaside memory every
// allocation reaches the wrapper.
void InstallFailingAllocator() {
  static const bool installed = [] {
    sqlite3_shutdown();
    sqlite3_config(SQLITE_CONFIG_GETMALLOC, &systemMethods);
    static sqlite3_mem_methods methods = systemMethods;
    methods.xMalloc = FailingMalloc;
    methods.xRealloc = FailingRealloc;
    sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
    sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
    return sqlite3_initialize() == SQLITE_OK;
  }();
  ASSERT_TRUE(installed);
}

// Allocations fail while one is alive.
struct MemoryRunsOut {
  MemoryRunsOut() { failing = true; }
  ~MemoryRunsOut() { failing = false; }
};

class OutOfMemoryTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    InstallFailingAllocator();
    ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  }
};

TEST_F(OutOfMemoryTest, TextOfANumberIsADatabaseErrorNotAMissingText) {
  SQLite3Query query = userDb.execQuery("select 1234567 as n, 'kept' as t");
  int code = 0;
  {
    MemoryRunsOut out;
    try {
      query.textValue(0);
    } catch (const SQLite3Exception& e) {
      code = e.getCode();
    }
  }
  EXPECT_EQ(code, SQLITE_NOMEM);
  EXPECT_STREQ(query.textValue(1), "kept") << "the row's other values are still there";
}

TEST_F(OutOfMemoryTest, ErrorWithoutAMessageIsRecordedWithItsPrefix) {
  std::optional<SQLite3Exception> error;
  {
    MemoryRunsOut out;
    error.emplace(SQLITE_ERROR, "no such table: records");
  }
  EXPECT_EQ(error->getMessage(), nullptr);
  test::OutputCapture capture;
  RecordDatabaseError("execQuery error:", *error);
  EXPECT_EQ(lastDbError, "execQuery error:");
  EXPECT_EQ(capture.out(), "ERROR:execQuery error:\n");
}

}  // namespace
}  // namespace vorlix
