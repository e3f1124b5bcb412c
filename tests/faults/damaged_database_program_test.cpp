// The built program started on a damaged user database: it shows the
// database's error in a box and ends normally, without touching the file;
// damage the start does not read shows as failure values in the page's
// calls while the program runs on.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>

#include "db/user_database.h"
#include "tests/support/program_harness.h"
#include "tests/faults/damaged_files.h"
#include "tests/faults/same_bytes.h"
#include "tests/support/sqlcipher_shell.h"

namespace vorlix::test {

namespace {

namespace fs = std::filesystem;

std::string Shell(const ProgramFolder& folder, const std::string& commands) {
  bool ok = false;
  const std::string out = SqlcipherShell(folder.dbPath(), dbPassphrase, commands, &ok);
  EXPECT_TRUE(ok) << out;
  return out;
}

Json::Value Result(const char* type, const Json::Value& value) {
  Json::Value result;
  result["type"] = type;
  result["value"] = value;
  return result;
}

class DamagedProgramDatabase : public testing::TestWithParam<Damage> {
 protected:
  // A database made by the program itself, with a history of many pages,
  // then damaged.
  void MakeAndDamage() {
    const ProgramRun first = folder_.Run(Steps({}));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::istringstream layout(Shell(folder_,
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                    "INSERT INTO records(date_time, category, score, typedesc, totalnum, errstr) "
                                    "SELECT '2021-01-03 10:00:00', i % 3 + 1, i * 37 % 101, 'drill number ' || i, "
                                    "i, '1231' FROM n;\n"
                                    "PRAGMA page_size;\n"
                                    "select rootpage from sqlite_master where name='configs';\n" +
                                        std::string(kRecordsPagesSelect) + ";\n"));
    DatabaseLayout pages;
    layout >> pages.pageSize >> pages.configsPage >> pages.recordsPage;
    ASSERT_TRUE(layout) << "no layout from the shell";
    for (std::size_t page; layout >> page;) pages.recordsIndexPages.push_back(page);
    pages.pages = fs::file_size(folder_.dbPath()) / pages.pageSize;
    GetParam().apply(folder_.dbPath(), pages);
  }

  ProgramFolder folder_;
};

using DamageThatStopsTheProgram = DamagedProgramDatabase;

TEST_P(DamageThatStopsTheProgram, ShowsTheErrorEndsNormallyAndKeepsTheFile) {
  MakeAndDamage();
  const std::string before = ReadFileBytes(folder_.dbPath());
  const ProgramRun run = folder_.Run(Steps({}));
  ASSERT_FALSE(run.timedOut) << run.err;
  EXPECT_EQ(run.exitCode, 0) << "ended by a signal or an error: " << run.err;
  ASSERT_EQ(run.boxes.size(), 1u) << run.err;
  EXPECT_EQ(run.boxes[0].caption, "警告");
  EXPECT_EQ(run.boxes[0].text, std::string("open database error:") + GetParam().startError);
  EXPECT_TRUE(run.Events("html").empty()) << "the start went on";
  EXPECT_TRUE(SameBytes(ReadFileBytes(folder_.dbPath()), before)) << "the program changed a file it could not read";
  EXPECT_FALSE(fs::exists(folder_.dbPath() + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamageThatStopsTheProgram, testing::ValuesIn(DamagesTheStartSees(true)),
                         DamageName);

using DamageTheProgramMisses = DamagedProgramDatabase;

TEST_P(DamageTheProgramMisses, GivesFailureValuesAndTheProgramRunsOn) {
  MakeAndDamage();
  const std::string target = folder_.path("history.csv");
  // What a page reads: the count of one kind's runs.
  const ProgramRun run =
      folder_.Run(Steps({Call("jsTableCount", {Json::Value("records"), Json::Value("category=1")}),
                         Call("exportCsv", {Json::Value(target)}),
                         Call("jsTableGetOne", {Json::Value("configs"), Json::Value("diy_len")})}));
  ASSERT_FALSE(run.timedOut) << run.err;
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.boxes.empty()) << run.err;
  EXPECT_EQ(run.Result("jsTableCount"), Result("number", -1));
  EXPECT_EQ(run.Result("exportCsv"), Result("boolean", false));
  EXPECT_EQ(run.Result("jsTableGetOne"), Result("string", "{\"diy_len\":12}"));
  EXPECT_EQ(run.Events("done").size(), 1u) << "the program did not run its page to the end";
  EXPECT_NE(run.out.find(std::string("ERROR:execQuery error:") + kMalformed + "\n"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(target));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamageTheProgramMisses, testing::ValuesIn(DamagesTheStartSees(false)),
                         DamageName);

}  // namespace
}  // namespace vorlix::test
