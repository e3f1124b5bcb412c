// What the page learns about its setting: the configuration row, the
// program's version record, host and account name.
#include <string>

#include "bridge/account_name.h"
#include "bridge/json_text.h"
#include "bridge/script_args.h"
#include "bridge/script_handlers.h"
#include "bridge/text_conversion.h"
#include "db/table_operations.h"
#include "db/user_database.h"
#include "platform/platform.h"
#include "platform/utf.h"

namespace vorlix {

// The column "backgroud" is spelt as the stored files and the page have it.
jsValue getConfig(jsExecState es) {
  const std::string row =
      TableGetOne("configs", "user_name,backgroud_switch,backgroud,diy_len,user_bgimg,definenums,piaoname", "");
  return ScriptString(es, NarrowToWide(row));
}

jsValue getVersion(jsExecState es) {
  Json::Value record;
  record["version"] = "3.1.0";
  record["pubdate"] = "2021-01-03";
  record["caption"] = NarrowFromUtf8("沃利克斯数字键练习工具@岚石软件");
  return ScriptString(es, JsonToWideText(record));
}

jsValue getSysInfo(jsExecState es) {
  const std::string hostName = platform::HostName();
  Json::Value record;
  record["logName"] = AccountNameText();
  record["hostName"] = hostName;
  // The history is not in the portable program folder: the page says where
  // it is and why.
  if (!dbElsewhere.path.empty()) {
    record["dataFile"] = WideToNarrow(platform::Utf8ToUtf16(dbElsewhere.path), platform::kAnsiCodePage);
    record["dataWhy"] = dbElsewhere.why;
  }
  return ScriptString(es, JsonToWideText(record));
}

}  // namespace vorlix
