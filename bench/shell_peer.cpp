#include "bench/shell_peer.h"

#include <cstdlib>
#include <stdexcept>

#include "db/user_database.h"
#include "tests/support/sqlcipher_shell.h"

namespace vorlix::bench {

double ShellStatementSeconds(const std::string& dbPath, const std::string& output, const std::string& sql,
                             int times) {
  // .timer comes before the output commands: a .once lasts one line only.
  std::string commands = "SELECT count(*) FROM sqlite_master;\n.timer on\n" + output + "\n";
  for (int i = 0; i < times; ++i) commands += sql + ";\n";
  bool ok = false;
  const std::string printed = test::SqlcipherShell(dbPath, dbPassphrase, commands, &ok);
  constexpr char kTimer[] = "Run Time: real ";
  double total = 0;
  int found = 0;
  for (std::string::size_type at = printed.find(kTimer); at != std::string::npos;
       at = printed.find(kTimer, at + 1), ++found) {
    total += std::strtod(printed.c_str() + at + sizeof kTimer - 1, nullptr);
  }
  if (!ok || found != times) throw std::runtime_error("sqlcipher shell: " + printed.substr(0, 400));
  return total / times;
}

}  // namespace vorlix::bench
