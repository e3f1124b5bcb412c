// Another program holds the user database's write lock. Our statements wait
// for it (the connection's busy wait) and go through once it is released;
// with a short wait they give up with their failure values instead, and
// nothing of either program's rows is lost.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <ostream>
#include <thread>

#include "platform/utf.h"
#include "tests/bridge/script_fixture.h"
#include "tests/support/sqlcipher_shell.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

using test::Bool;
using test::Int;
using test::ScriptValue;
using test::Str;

const char16_t kBothRows[] =
    u"[{\"id\":1,\"typedesc\":\"other program\"},{\"id\":2,\"typedesc\":\"ours\"}]";

class LockedDatabase : public test::ScriptFunctionTest {
 protected:
  ~LockedDatabase() override {
    // A test that failed while the shell held the lock lets it go here.
    if (holder_.valid()) {
      test::WriteFileBytes(release_, "");
      holder_.wait();
    }
    userDb.setBusyWait(SQLite3DB::kDefaultBusyTimeoutMs);
  }

  // Debian's sqlcipher shell, a process of its own, takes the write lock,
  // adds a row, makes the file `locked`, runs `hold` (a shell command) with
  // the lock held, and commits. The shell runs to its end in the background;
  // this returns once the lock is held.
  void HoldTheLock(const std::string& hold) {
    const std::string commands = "BEGIN EXCLUSIVE;\n"
                                 "INSERT INTO records(typedesc) VALUES('other program');\n"
                                 ".system touch '" + locked_ + "'\n"
                                 ".system sh '" + WriteScript("hold.sh", hold) + "'\n"
                                 "COMMIT;\n";
    holder_ = std::async(std::launch::async, [this, commands] {
      return test::SqlcipherShell(dbPath(), dbPassphrase, commands, &holderOk_);
    });
    // Not a time limit on the test: only how long a shell that never got
    // the lock is waited for.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(locked_)) {
      if (holder_.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready) {
        FAIL() << "the shell ended without taking the lock: " << holder_.get();
      }
      if (std::chrono::steady_clock::now() > giveUp) FAIL() << "the shell never took the lock";
    }
  }

  // Waits for the shell's end; its row is committed by then.
  void AwaitTheHolder() {
    ASSERT_TRUE(holder_.valid());
    const std::string printed = holder_.get();
    EXPECT_TRUE(holderOk_) << printed;
  }

  std::string WriteScript(const std::string& name, const std::string& text) const {
    const std::string path = scratch_.file(name);
    test::WriteFileBytes(path, text + "\n");
    return path;
  }

  ScriptValue InsertOurs() { return CallCaptured("jsTableInsert", {u"records", u"{\"typedesc\":\"ours\"}"}); }
  ScriptValue Rows() { return CallCaptured("jsTableQuery", {u"records", u"id,typedesc", u"", u"id"}); }

  test::TempDir scratch_;
  const std::string locked_ = scratch_.file("locked");
  const std::string release_ = scratch_.file("release");
  std::future<std::string> holder_;
  bool holderOk_ = false;
};

TEST_F(LockedDatabase, WriteWaitsForTheOtherProgramAndThenGoesThrough) {
  // Released after a second; our insert starts while it is held.
  ASSERT_NO_FATAL_FAILURE(HoldTheLock("sleep 1"));
  EXPECT_EQ(InsertOurs(), Bool(true));
  AwaitTheHolder();
  // Ours follows the other program's committed row: it went in after the
  // release, not past the lock.
  EXPECT_EQ(Rows(), Str(kBothRows));
  EXPECT_EQ(lastDbError, "");
}

struct BusyCall {
  const char* label;
  const char* name;
  std::vector<std::u16string> args;
  ScriptValue failure;
  std::string error;  // lastDbError afterwards
  friend void PrintTo(const BusyCall& c, std::ostream* os) { *os << c.label; }
};

const char kLocked[] = "SQLITE_BUSY[5]: database is locked";

TEST_F(LockedDatabase, ShortBusyWaitGivesUpWithEachFailureValue) {
  const fs::path target = dir_.path() / "history.csv";
  const std::vector<BusyCall> calls = {
      {"insert", "jsTableInsert", {u"records", u"{\"typedesc\":\"ours\"}"}, Bool(false),
       std::string("insert database error:") + kLocked},
      {"update", "jsTableUpdate", {u"configs", u"{\"diy_len\":20}"}, Bool(false),
       std::string("update database error:") + kLocked},
      {"delete", "jsTableDelete", {u"records"}, Bool(false), std::string("execQuery database error:") + kLocked},
      {"query", "jsTableQuery", {u"records", u"*"}, Str(u"[]"), std::string("execQuery database error:") + kLocked},
      {"count", "jsTableCount", {u"records"}, Int(-1), std::string("execQuery database error:") + kLocked},
      {"config", "getConfig", {}, Str(u"{}"), std::string("execQuery database error:") + kLocked},
      {"export", "exportCsv", {platform::Utf8ToUtf16(target.string())}, Bool(false),
       std::string("execQuery error:") + kLocked},
  };
  userDb.setBusyWait(50);
  ASSERT_NO_FATAL_FAILURE(HoldTheLock("while [ ! -e '" + release_ + "' ]; do sleep 0.05; done"));
  for (const BusyCall& c : calls) {
    lastDbError.clear();
    std::string out;
    EXPECT_EQ(CallCaptured(c.name, c.args, &out), c.failure) << c.label;
    EXPECT_EQ(lastDbError, c.error) << c.label;
    // The line of the failure ends what the call printed.
    const std::string line = "ERROR:" + c.error + "\n";
    EXPECT_TRUE(out.size() >= line.size() && out.compare(out.size() - line.size(), line.size(), line) == 0)
        << c.label << " printed: " << out;
  }
  EXPECT_FALSE(fs::exists(target));
  test::WriteFileBytes(release_, "");
  AwaitTheHolder();

  EXPECT_EQ(InsertOurs(), Bool(true));
  EXPECT_EQ(Rows(), Str(kBothRows)) << "a row was lost";
  EXPECT_EQ(userDb.execInt("select diy_len from configs"), 12) << "the refused update changed the row";
}

}  // namespace
}  // namespace vorlix
