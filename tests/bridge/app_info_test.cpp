// The configuration row, the version record and the system record as the
// script receives them.
#include <gtest/gtest.h>

#include "bridge/account_name.h"
#include "bridge/text_conversion.h"
#include "db/user_database.h"
#include "platform/platform.h"
#include "tests/bridge/script_fixture.h"
#include "tests/support/stdout_capture.h"

namespace vorlix {
namespace {

using test::Narrow;
using test::Bool;
using test::OutputCapture;
using test::Str;

using AppInfoTest = test::ScriptFunctionTest;

const char kConfigLine[] =
    "TableGetOne: SELECT user_name,backgroud_switch,backgroud,diy_len,user_bgimg,definenums,piaoname FROM configs\n";

TEST_F(AppInfoTest, VersionRecordInNameOrder) {
  const std::u16string text =
      u"{\"caption\":\"沃利克斯数字键练习工具@岚石软件\",\"pubdate\":\"2021-01-03\",\"version\":\"3.1.0\"}";
  OutputCapture capture;
  EXPECT_EQ(Call("getVersion"), Str(text));
  EXPECT_EQ(Call("getVersion", {u"{\"version\":\"9\"}"}), Str(text));
  const std::string line = "JSON==>" + WideToNarrow(text, platform::kAnsiCodePage) + "\n";
  EXPECT_EQ(capture.out(), line + line);
}

TEST_F(AppInfoTest, ConfigIsTheStoredRow) {
  OutputCapture capture;
  const std::u16string text =
      u"{\"backgroud\":0,\"backgroud_switch\":10,\"definenums\":\"\",\"diy_len\":12,\"piaoname\":\"中国人民银行\","
      u"\"user_bgimg\":\"\",\"user_name\":\"tester\"}";
  EXPECT_EQ(Call("getConfig", {u"ignored"}), Str(text));
  EXPECT_EQ(capture.out(), kConfigLine + ("JSON==>" + WideToNarrow(text, platform::kAnsiCodePage) + "\n"));
}

TEST_F(AppInfoTest, ConfigShowsWhatThePageChanged) {
  OutputCapture capture;
  ASSERT_EQ(Call("jsTableUpdate", {u"configs", u"{\"diy_len\":20,\"definenums\":\"123\"}"}), Bool(true));
  EXPECT_EQ(Call("getConfig"),
            Str(u"{\"backgroud\":0,\"backgroud_switch\":10,\"definenums\":\"123\",\"diy_len\":20,"
                u"\"piaoname\":\"中国人民银行\",\"user_bgimg\":\"\",\"user_name\":\"tester\"}"));
}

TEST_F(AppInfoTest, ConfigOfAnEmptiedTableIsAnEmptyObject) {
  userDb.execCommand("delete from configs");
  OutputCapture capture;
  EXPECT_EQ(Call("getConfig"), Str(u"{}"));
  EXPECT_EQ(capture.out(), kConfigLine);
}

TEST_F(AppInfoTest, ConfigOnADatabaseErrorIsAnEmptyObjectToo) {
  userDb.execCommand("drop table configs");
  OutputCapture capture;
  EXPECT_EQ(Call("getConfig"), Str(u"{}"));
  EXPECT_EQ(capture.out(), std::string(kConfigLine) + "ERROR:" + lastDbError + "\n");
}

TEST_F(AppInfoTest, SystemRecordHoldsHostAndAccountName) {
  const std::string host = platform::HostName();
  const std::string account = AccountNameText();
  const std::string narrow = "{\"hostName\":\"" + host + "\",\"logName\":\"" + account + "\"}";
  OutputCapture capture;
  EXPECT_EQ(Call("getSysInfo", {u"x"}), Str(NarrowToWide(narrow)));
  EXPECT_EQ(capture.out(), "JSON==>" + narrow + "\n");
  EXPECT_FALSE(account.empty());
}

}  // namespace
}  // namespace vorlix
