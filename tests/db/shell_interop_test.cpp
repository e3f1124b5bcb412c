// userdata.db against Debian's sqlcipher shell, both ways: the shell reads
// what the host writes, and the host opens what the shell wrote.
#include <gtest/gtest.h>

#include "tests/db/db_fixture.h"
#include "tests/support/sqlcipher_shell.h"

namespace vorlix {
namespace {

using test::StoredText;

class ShellInteropTest : public test::ProgramFolderTest {
 protected:
  std::string Shell(const std::string& commands) {
    bool ok = false;
    const std::string out = test::SqlcipherShell(dbPath(), dbPassphrase, commands, &ok);
    EXPECT_TRUE(ok) << out;
    return out;
  }
};

TEST_F(ShellInteropTest, ShellReadsTheHostsFile) {
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  userDb.close();
  const std::string out = Shell(".schema records\nselect user_name, diy_len, hex(piaoname) from configs;\n");
  EXPECT_EQ(out,
            "CREATE TABLE records(id INTEGER PRIMARY KEY AUTOINCREMENT, date_time DATETIME DEFAULT "
            "(datetime(CURRENT_TIMESTAMP,'localtime')), category INTERGER, totalsec INTERGER, speed REAL, "
            "rate REAL, score REAL, totalnum INTERGER, errnum INTERGER, bknum INTERGER, errstr TEXT, "
            "typedesc TEXT, piaonum INTERGER DEFAULT 0);\n"
            "CREATE INDEX records_by_date ON records(date_time) WHERE id IS id;\n"
            "CREATE INDEX records_by_kind ON records(category,typedesc,score) WHERE id IS id;\n"
            "alice|12|D6D0B9FAC8CBC3F1D2F8D0D0\n");
}

TEST_F(ShellInteropTest, HostOpensTheShellsFile) {
  Shell(
      "create table configs(user_name varchar(32), diy_len INTERGER);\n"
      "insert into configs values('shell', 9);\n"
      "create table records(id integer primary key, errstr text);\n"
      "insert into records(errstr) values('777');\n");
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(StoredText("select user_name||diy_len from configs"), "alice9");
  EXPECT_EQ(StoredText("select errstr from records"), "777");
}

TEST_F(ShellInteropTest, ShellWithAnotherKeyCannotRead) {
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  userDb.close();
  bool ok = true;
  test::SqlcipherShell(dbPath(), "wrong", "select count(*) from configs;\n", &ok);
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace vorlix
