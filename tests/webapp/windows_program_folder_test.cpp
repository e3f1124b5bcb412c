// The Windows build's program folder: exactly the program, the package and
// the help pages; the engine library is the user's. The cross build packs with
// a native build of the same tool, so its package must be this build's, byte
// for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/temp_dir.h"

namespace vorlix::test {
namespace {

namespace fs = std::filesystem;

TEST(WindowsProgramFolder, HoldsTheProgramTheSamePackageAndTheHelp) {
  TempDir folder;
  const std::string command = std::string("'") + VORLIX_CMAKE + "' --install '" + VORLIX_WIN32_BUILD_TREE +
                              "' --prefix '" + folder.path().string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::set<std::string> names;
  for (const auto& item : fs::directory_iterator(folder.path())) names.insert(item.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"help.en.html", "help.html", "source.dll", "vorlix.exe"}));

  EXPECT_EQ(ReadFileBytes(folder.file("source.dll")), ReadFileBytes(VORLIX_WEBAPP_PACKAGE));
  EXPECT_EQ(ReadFileBytes(folder.file("help.html")), ReadFileBytes(VORLIX_WEBAPP_HELP));
  EXPECT_EQ(ReadFileBytes(folder.file("help.en.html")), ReadFileBytes(VORLIX_WEBAPP_HELP_EN));
  // A Windows program: the executable's own signature.
  EXPECT_EQ(ReadFileBytes(folder.file("vorlix.exe")).substr(0, 2), "MZ");
}

}  // namespace
}  // namespace vorlix::test
