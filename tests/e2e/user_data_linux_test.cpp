// Where the Linux program keeps the user database when its folder is a copy
// the package installed: in the user's own data folder, whatever bytes the
// home folder's name holds, and never in the program folder. A portable
// folder whose database this user cannot write: the page learns where the
// history is now, and why.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/user_database.h"
#include "platform/user_folders_linux.h"
#include "tests/support/file_system_faults.h"
#include "tests/support/program_harness.h"
#include "tests/support/sqlcipher_shell.h"

namespace vorlix::test {
namespace {

namespace fs = std::filesystem;

TEST(InstalledProgram, KeepsTheDatabaseInTheUsersFolderWhateverBytesItsNameHolds) {
  ProgramFolder folder;
  WriteFileBytes(folder.path(platform::kInstalledMark), "");
  TempDir homes;
  // "中文" in GBK: no UTF-8 text names this folder.
  const std::string home = homes.file("\xd6\xd0\xce\xc4");
  fs::create_directories(home);
  folder.SetEnvironment("HOME", home);
  folder.SetEnvironment("XDG_DATA_HOME", "");  // not a path: ignored

  const ProgramRun run = folder.Run(Steps({Call("jsTableInsert", {Json::Value("records"),
                                                                  Json::Value(R"({"typedesc":"kept"})")})}));
  ASSERT_FALSE(run.timedOut) << run.err;
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.boxes.empty()) << run.err;

  const std::string db = home + "/.local/share/vorlix/userdata.db";
  EXPECT_NE(run.out.find("userdata.db: " + db +
                         " (installed by the package: each user's data lies in that user's own folder)\n"),
            std::string::npos)
      << run.out;
  EXPECT_FALSE(fs::exists(folder.dbPath()));
  bool ok = false;
  EXPECT_EQ(SqlcipherShell(db, dbPassphrase, "select typedesc from records;\n", &ok), "kept\n");
  EXPECT_TRUE(ok);
}

TEST(PortableProgram, TellsThePageWhereTheHistoryIsWhenItsFileCannotBeWritten) {
  ProgramFolder folder;
  bool ok = false;
  SqlcipherShell(folder.dbPath(), dbPassphrase, "create table records(id integer primary key, typedesc text);\n", &ok);
  ASSERT_TRUE(ok);
  const std::string before = ReadFileBytes(folder.dbPath());
  ImmutableFile unwritable(folder.dbPath());
  if (!unwritable.failure().empty()) GTEST_SKIP() << unwritable.failure();
  TempDir home;
  folder.SetEnvironment("HOME", home.path().string());
  folder.SetEnvironment("XDG_DATA_HOME", "");

  const ProgramRun run = folder.Run(Steps({Call("getSysInfo"), Call("jsTableInsert", {Json::Value("records"),
                                                                                       Json::Value(R"({"typedesc":"new"})")})}));
  ASSERT_FALSE(run.timedOut) << run.err;
  EXPECT_TRUE(run.boxes.empty()) << run.err;
  const std::string db = home.file(".local/share/vorlix/userdata.db");
  Json::Value info;
  ASSERT_TRUE(ParseJson(run.Result("getSysInfo")["value"].asString(), info)) << CompactJson(run.Result("getSysInfo"));
  EXPECT_EQ(info["dataFile"].asString(), db) << CompactJson(info);
  EXPECT_EQ(info["dataWhy"].asString(), "file") << CompactJson(info);
  EXPECT_EQ(run.Result("jsTableInsert")["value"], Json::Value(true));
  EXPECT_EQ(SqlcipherShell(db, dbPassphrase, "select typedesc from records;\n", &ok), "new\n");
  EXPECT_EQ(ReadFileBytes(folder.dbPath()), before);
}

TEST(PortableProgram, TellsThePageNothingWhileItsFileIsWritten) {
  ProgramFolder folder;
  TempDir home;
  folder.SetEnvironment("HOME", home.path().string());
  const ProgramRun run = folder.Run(Steps({Call("getSysInfo")}));
  ASSERT_FALSE(run.timedOut) << run.err;
  Json::Value info;
  ASSERT_TRUE(ParseJson(run.Result("getSysInfo")["value"].asString(), info)) << CompactJson(run.Result("getSysInfo"));
  EXPECT_FALSE(info.isMember("dataFile")) << CompactJson(info);
  EXPECT_FALSE(info.isMember("dataWhy")) << CompactJson(info);
  EXPECT_TRUE(fs::exists(folder.dbPath()));
}

}  // namespace
}  // namespace vorlix::test
