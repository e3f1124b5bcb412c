// Where the Linux program keeps the user database when its folder is a copy
// the package installed: in the user's own data folder, whatever bytes the
// home folder's name holds, and never in the program folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/user_database.h"
#include "platform/user_folders_linux.h"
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

}  // namespace
}  // namespace vorlix::test
