// The program with the WebKit engine killed (SIGKILL) at random points
// while its page inserts rows as fast as it can: every insert that answered
// true before the kill is in the database, and the database is whole. The
// page says which inserts answered true through the host's own standard
// output (jsSetJson prints a text it cannot read), which the kill leaves
// short at worst: a line there was printed after its insert returned.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "db/user_database.h"
#include "tests/support/sqlcipher_shell.h"
#include "tests/support/webkit_program.h"

namespace vorlix::test {
namespace {

const char kTitle[] = "沃利克斯数字键练习工具";

const char kInsertingPage[] =
    R"HTML(<!DOCTYPE html><html><head><meta charset="utf-8"><title>inserts</title></head>
<body><script>
var run = String(Date.now()), n = 0;
function burst() {
  for (var i = 0; i < 25; ++i, ++n) {
    var name = 'k' + run + '-' + n;
    if (jsTableInsert('records', JSON.stringify({typedesc: 'kill', errstr: name})) === true) {
      jsSetJson('acked ' + name + ' ');
    }
  }
  setTimeout(burst, 0);
}
burst();
</script></body></html>)HTML";

std::set<std::string> Acknowledged(const std::string& out) {
  std::set<std::string> names;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find("acked ");
    if (at == std::string::npos) continue;
    const std::size_t end = line.find(' ', at + 6);
    if (end != std::string::npos) names.insert(line.substr(at + 6, end - at - 6));
  }
  return names;
}

TEST(Kills, WebkitEngineKilledAtRandomPointsKeepsEveryAcknowledgedRow) {
  WebkitProgram program(std::map<std::string, std::string>{{"tools.html", kInsertingPage}});
  std::mt19937 random(19);
  std::set<std::string> acknowledged;
  std::size_t lost = 0, stored = 0;
  const int kills = 4;
  for (int k = 0; k < kills; ++k) {
    program.Start();
    ASSERT_NE(program.WaitForWindow(kTitle), 0u) << program.Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(500 + random() % 2500));
    kill(program.pid(), SIGKILL);
    program.WaitForExit();
    const std::set<std::string> answered = Acknowledged(program.Stdout());
    acknowledged.insert(answered.begin(), answered.end());
    bool ok = false;
    const std::string check =
        SqlcipherShell(program.path("userdata.db"), dbPassphrase, "PRAGMA integrity_check;", &ok);
    EXPECT_TRUE(ok && check == "ok\n") << "kill " << k << ": " << check;
    std::set<std::string> rows;
    for (const Record& record : program.Records()) {
      if (record.typedesc == "kill") rows.insert(record.errstr);
    }
    stored = rows.size();
    std::size_t missing = 0;
    for (const std::string& name : acknowledged) missing += rows.count(name) ? 0 : 1;
    lost = std::max(lost, missing);
    EXPECT_EQ(missing, 0u) << "kill " << k;
  }
  std::printf("kills, WebKit engine: %d kills, %zu rows stored, %zu inserts seen acknowledged, %zu lost\n",
              kills, stored, acknowledged.size(), lost);
  EXPECT_GT(acknowledged.size(), 0u) << "the page should have stored rows before the kills";
}

}  // namespace
}  // namespace vorlix::test
