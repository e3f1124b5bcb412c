// The folder the user picked for an export goes away: before the call, or
// while the export is being written. The export is false, nothing is made
// anywhere, and an earlier export survives wherever its folder went.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/utf.h"
#include "tests/bridge/export_fixture.h"
#include "tests/support/file_system_faults.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

using test::Bool;
using test::ReadFileBytes;

// The moment inside an export: a SQL function of the test's own, on every
// connection opened while the fixture lives, that runs `whenRowIsRead` as
// the cursor reads the row with that id. The export reads its first row
// before it makes its file, so from the second row on the file is open and
// partly written.
std::function<void()> whenRowIsRead;
int rowToWaitFor = 0;

void AtRow(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_int(args[0]) == rowToWaitFor && whenRowIsRead) {
    const std::function<void()> action = std::move(whenRowIsRead);
    whenRowIsRead = nullptr;
    action();
  }
  sqlite3_result_int(context, 1);
}

int RegisterAtRow(sqlite3* db, char**, const void*) {
  return sqlite3_create_function(db, "at_row", 1, SQLITE_UTF8, nullptr, AtRow, nullptr, nullptr);
}

// SQLite takes every entry point in the one form void (*)(void).
auto* const kRegisterAtRow = reinterpret_cast<void (*)()>(RegisterAtRow);

class VanishingFolder : public test::ExportFixture {
 protected:
  void SetUp() override {
    sqlite3_auto_extension(kRegisterAtRow);
    ExportFixture::SetUp();
    fs::create_directory(picked_);
    Insert("('2021-01-02 09:00:00', 'first', 1, 2, 3, 4, 5, 6, 0, 0, '', 0), "
           "('2021-01-02 09:10:00', 'second', 1, 2, 3, 4, 5, 6, 0, 0, '', 0), "
           "('2021-01-02 09:20:00', 'third', 1, 2, 3, 4, 5, 6, 0, 0, '', 0)");
  }
  void TearDown() override {
    sqlite3_cancel_auto_extension(kRegisterAtRow);
    whenRowIsRead = nullptr;
  }

  // The history read through at_row from now on.
  static void WatchRows() {
    userDb.execCommand("ALTER TABLE records RENAME TO history");
    userDb.execCommand("CREATE VIEW records AS SELECT * FROM history WHERE at_row(id)");
  }

  std::u16string target() const { return platform::Utf8ToUtf16((picked_ / "history.csv").string()); }

  fs::path picked_ = dir_.path() / "picked";
};

TEST_F(VanishingFolder, RemovedBeforeTheCallMakesNothing) {
  fs::remove(picked_);
  EXPECT_EQ(Export(target()), Bool(false));
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(fs::exists(picked_)) << "the folder was made again";
  EXPECT_TRUE(OtherFiles().empty());
}

struct Vanishing {
  const char* label;
  // Takes the folder away while the export is written; gives where the
  // earlier export now lies, or an empty path when it is gone with it.
  fs::path (*takeAway)(const fs::path& folder);
  friend void PrintTo(const Vanishing& v, std::ostream* os) { *os << v.label; }
};

class VanishingDuringTheExport : public VanishingFolder, public testing::WithParamInterface<Vanishing> {};

TEST_P(VanishingDuringTheExport, IsFalseAndLeavesNothingBehind) {
  ASSERT_EQ(Export(target()), Bool(true));
  const std::string earlier = ReadFileBytes((picked_ / "history.csv").string());
  WatchRows();
  fs::path movedTo;
  bool tookAway = false;
  rowToWaitFor = 2;
  whenRowIsRead = [&] {
    movedTo = GetParam().takeAway(picked_);
    tookAway = true;
  };

  EXPECT_EQ(Export(target()), Bool(false)) << "the export was reported written where there is no folder";
  ASSERT_TRUE(tookAway) << "the folder was never taken away";
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(fs::exists(picked_)) << "the folder was made again";
  if (!movedTo.empty()) {
    EXPECT_EQ(test::FolderEntries(movedTo), std::vector<std::string>{"history.csv"}) << "a temporary file was left";
    EXPECT_EQ(ReadFileBytes((movedTo / "history.csv").string()), earlier);
  }
  std::vector<std::string> expected{"userdata.db"};
  if (!movedTo.empty()) expected.push_back(movedTo.filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(test::FolderEntries(dir_.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Ways, VanishingDuringTheExport,
                         testing::Values(Vanishing{"Removed",
                                                   [](const fs::path& folder) {
                                                     fs::remove_all(folder);
                                                     return fs::path();
                                                   }},
                                         Vanishing{"MovedAway",
                                                   [](const fs::path& folder) {
                                                     const fs::path to = folder.parent_path() / "moved";
                                                     fs::rename(folder, to);
                                                     return to;
                                                   }}),
                         [](const testing::TestParamInfo<Vanishing>& param) { return param.param.label; });

}  // namespace
}  // namespace vorlix
