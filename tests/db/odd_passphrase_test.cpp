// A passphrase with a quote and backslashes is the key byte for byte: the
// shell opens the host's file with exactly that text, and with the text a
// literal pasted unescaped would have made, it cannot.
#include <gtest/gtest.h>

#include "db/user_database.h"
#include "tests/db/db_fixture.h"
#include "tests/support/sqlcipher_shell.h"

namespace vorlix {
namespace {

// The same text as the build's setting for this test (tests/db/CMakeLists.txt).
const char kOddPassphrase[] = R"(q"uo\te'd\)";

using OddPassphraseTest = test::ProgramFolderTest;

TEST_F(OddPassphraseTest, IsTheKeyByteForByte) {
  EXPECT_EQ(dbPassphrase, kOddPassphrase);
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  userDb.close();
  bool ok = false;
  const std::string out = test::SqlcipherShell(dbPath(), kOddPassphrase, "select user_name from configs;\n", &ok);
  EXPECT_TRUE(ok) << out;
  EXPECT_EQ(out, "alice\n");
  // Near variants are other keys: a tab for "\t", the text cut at the quote.
  for (const char* wrong : {"q\"uo\te'd\\", "q"}) {
    test::SqlcipherShell(dbPath(), wrong, "select user_name from configs;\n", &ok);
    EXPECT_FALSE(ok) << wrong;
  }
}

}  // namespace
}  // namespace vorlix
