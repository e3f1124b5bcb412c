// exportCsv called as the page calls it, over a user database of the test's
// own: the result, what was printed, the files written.
#pragma once

#include <string>

#include "db/user_database.h"
#include "tests/bridge/script_fixture.h"

namespace vorlix::test {

class ExportFixture : public ScriptFunctionTest {
 protected:
  ScriptValue Export(const std::u16string& path) { return CallCaptured("exportCsv", {path}, &out_); }
  std::string File(const std::string& name) const { return ReadFileBytes(dir_.file(name)); }
  static void Insert(const std::string& values) {
    userDb.execCommand(("insert into records(date_time,typedesc,totalnum,totalsec,score,speed,rate,errnum,"
                        "category,bknum,errstr,piaonum) values " + values)
                           .c_str());
  }

  std::string out_;  // standard output of the last Export
};

}  // namespace vorlix::test
