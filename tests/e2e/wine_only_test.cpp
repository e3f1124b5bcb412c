// What only the Windows program has, run under Wine: the registry value,
// the window's size changes and accelerators, the file's imports, and
// database files shared with the Linux build and Debian's shell.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "bridge/text_conversion.h"
#include "db/table_operations.h"
#include "db/user_database.h"
#include "tests/support/program_harness.h"
#include "tests/support/sqlcipher_shell.h"
#include "tests/support/stdout_capture.h"

namespace vorlix::test {
namespace {

std::string Output(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::string Wine(const std::string& program, const std::string& arguments) {
  return Output(Target().wineRun + " --prefix=" + Target().winePrefix + " " + program + " " + arguments);
}

std::string WindowsPath(const std::string& unixPath) {
  std::string path = "Z:" + unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

Json::Value KeepOpen() {
  Json::Value extra;
  extra["keep_open"] = true;
  return extra;
}

TEST(WindowsProgram, ImportsOnlySystemLibraries) {
  const std::string headers = Output("i686-w64-mingw32-objdump -p '" + Target().program + "'");
  EXPECT_NE(headers.find("file format pei-i386"), std::string::npos);
  EXPECT_NE(headers.find("(Windows GUI)"), std::string::npos);
  const std::set<std::string> system = {"ADVAPI32.dll", "COMDLG32.DLL", "CRYPT32.dll", "GDI32.dll",
                                        "KERNEL32.dll", "msvcrt.dll",   "ole32.dll",   "SHELL32.dll",
                                        "SHLWAPI.dll",  "USER32.dll",   "WS2_32.dll"};
  std::size_t imports = 0;
  for (std::string::size_type at = headers.find("DLL Name: "); at != std::string::npos;
       at = headers.find("DLL Name: ", at + 1)) {
    const std::string name = headers.substr(at + 10, headers.find('\n', at) - at - 10);
    EXPECT_TRUE(system.count(name)) << "imports " << name;
    ++imports;
  }
  EXPECT_GT(imports, 0u);
}

TEST(WindowsProgram, RecordsItsFolderInTheRegistry) {
  ProgramFolder folder;
  ASSERT_EQ(folder.Run(Steps({})).exitCode, 0);
  std::string dir = WindowsPath(folder.path());
  dir.pop_back();  // no trailing backslash
  const std::string value = Wine("reg", "query 'HKLM\\Software\\Vorlix\\vorlix3' /v path");
  EXPECT_NE(value.find("REG_SZ"), std::string::npos) << value;
  EXPECT_NE(value.find(dir), std::string::npos) << value;
}

TEST(WindowsProgram, MinimisingAndRestoringResizeTheWebWindow) {
  ProgramFolder folder;
  const int pid = folder.Start(Steps({}), KeepOpen(), "size");
  ASSERT_EQ(std::system((Target().wineRun + " --prefix=" + Target().winePrefix + " " + VORLIX_WINCTL + " wait").c_str()), 0);
  Wine(VORLIX_WINCTL, "minimize");
  Wine(VORLIX_WINCTL, "restore");
  Wine(VORLIX_WINCTL, "close");
  const ProgramRun run = folder.Wait(pid, "size", 60);
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<Json::Value> sizes = run.Events("window");
  ASSERT_GE(sizes.size(), 3u);
  const Json::Value& client = sizes.front();
  bool shrank = false;
  bool restored = false;
  for (const Json::Value& size : sizes) {
    if (size["width"].asInt() == 0 && size["height"].asInt() == 0) shrank = true;
    else if (shrank && size == client) restored = true;
  }
  EXPECT_TRUE(shrank);
  EXPECT_TRUE(restored);
}

TEST(WindowsProgram, AltWithSlashOrQuestionMarkNeverReachesTheWebWindow) {
  ProgramFolder folder;
  const int pid = folder.Start(Steps({}), KeepOpen(), "keys");
  ASSERT_EQ(std::system((Target().wineRun + " --prefix=" + Target().winePrefix + " " + VORLIX_WINCTL + " wait").c_str()), 0);
  // 191 is VK_OEM_2, the "/" and "?" key; 88 is X.
  Wine(VORLIX_WINCTL, "alt 191");       // Alt+/
  Wine(VORLIX_WINCTL, "altshift 191");  // Alt+?
  Wine(VORLIX_WINCTL, "alt 88");        // Alt+x: no accelerator, reaches the page
  Wine(VORLIX_WINCTL, "key 191");       // "/" alone reaches the page
  Wine(VORLIX_WINCTL, "close");
  const ProgramRun run = folder.Wait(pid, "keys", 60);
  std::vector<int> codes;
  for (const Json::Value& event : run.Events("char")) codes.push_back(event["code"].asInt());
  EXPECT_EQ(codes, (std::vector<int>{120, 47}));
}

TEST(WindowsProgram, DatabaseFilesAreSharedWithLinuxAndTheShell) {
  ProgramFolder folder;
  const ProgramRun run = folder.Run(Steps({Call("jsTableInsert", {"records", R"({"typedesc":"练习"})"})}));
  ASSERT_EQ(run.exitCode, 0);
  passwd* account = getpwuid(geteuid());
  ASSERT_NE(account, nullptr);
  bool ok = false;
  EXPECT_EQ(SqlcipherShell(folder.dbPath(), dbPassphrase,
                           "select user_name, hex(piaoname) from configs; select hex(typedesc) from records;\n", &ok),
            std::string(account->pw_name) + "|D6D0B9FAC8CBC3F1D2F8D0D0\nC1B7CFB0\n");
  EXPECT_TRUE(ok);

  // The Linux build's database code reads the file and adds to it; the
  // Windows program reads that back.
  {
    ScopedCurrentDir inFolder(folder.path());
    OutputCapture quiet;
    ASSERT_TRUE(OpenUserDatabaseAs("linux"));
    Json::Value row(Json::objectValue);
    row["typedesc"] = NarrowFromUtf8("数字");
    EXPECT_TRUE(TableInsert("records", row));
    userDb.close();
  }
  const ProgramRun again = folder.Run(Steps({Call("jsTableQuery", {"records", "typedesc", "", "id"})}));
  EXPECT_EQ(again.Result("jsTableQuery")["value"].asString(), R"([{"typedesc":"练习"},{"typedesc":"数字"}])");
}

}  // namespace
}  // namespace vorlix::test
