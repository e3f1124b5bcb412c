#include "tests/support/sqlcipher_shell.h"

#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace vorlix::test {

std::string SqlcipherShell(const std::string& dbPath, const std::string& key, const std::string& commands,
                           bool* ok) {
  TempDir scratch;
  const std::string script = scratch.file("script.sql");
  const std::string output = scratch.file("shell.out");
  std::string quoted;  // a quote inside an SQL text is written twice
  for (const char c : key) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  WriteFileBytes(script, "PRAGMA key='" + quoted + "';\n" + commands);
  const std::string command = "sqlcipher '" + dbPath + "' < '" + script + "' > '" + output + "' 2>&1";
  const bool succeeded = std::system(command.c_str()) == 0;
  if (ok) *ok = succeeded;
  return ReadFileBytes(output);
}

}  // namespace vorlix::test
