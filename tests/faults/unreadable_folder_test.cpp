// The export into a folder its user may write and enter but not read (mode
// 0333): the folder cannot be opened to sync the new name, yet the file is
// replaced, and the answer says so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/bridge/export_fixture.h"
#include "tests/support/file_system_faults.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

using test::Bool;

class UnreadableFolder : public test::ExportFixture {};

TEST_F(UnreadableFolder, ExportReplacesTheFileAndAnswersTrue) {
  const fs::path folder = dir_.path() / "drop";
  fs::create_directory(folder);
  test::WriteFileBytes((folder / "history.csv").string(), "earlier");
  Insert("('2021-01-02 09:00:00', 'row', 1, 2, 3, 4, 5, 6, 0, 0, '', 0)");
  ASSERT_EQ(chmod(folder.c_str(), 0333), 0);
  test::ScriptValue result;
  {
    test::NoPermissionOverride asAnyUser;
    if (!asAnyUser.failure().empty()) {
      chmod(folder.c_str(), 0700);
      GTEST_SKIP() << asAnyUser.failure();
    }
    result = Export(u"drop/history.csv");
  }
  ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  EXPECT_EQ(result, Bool(true)) << out_;
  EXPECT_EQ(File("drop/history.csv"),
            test::Narrow("日前时间,类型,字数,耗时(s),综合速度,速度(pm),正确率(%),错误\r\n") +
                "2021-01-02 09:00:00,row,1,2,3.00,4.00,5.00,6\r\n");
  EXPECT_EQ(test::FolderEntries(folder), std::vector<std::string>{"history.csv"}) << "a temporary file was left";
}

}  // namespace
}  // namespace vorlix
