// The sample document, and JSON texts from the page rewritten in the host's
// form or refused.
#include <gtest/gtest.h>

#include <ostream>

#include "bridge/json_text.h"
#include "bridge/text_conversion.h"
#include "platform/platform.h"
#include "tests/bridge/script_fixture.h"
#include "tests/support/stdout_capture.h"

namespace vorlix {
namespace {

using test::Narrow;
using test::Null;
using test::OutputCapture;
using test::Str;

using JsonDocumentsTest = test::ScriptFunctionTest;

TEST_F(JsonDocumentsTest, SampleDocumentInNameOrderWithItsLine) {
  const std::u16string text = u"{\"age\":20,\"array1\":[123,2.56,\"张三\",\"ABC\"],\"name\":\"王五\"}";
  OutputCapture capture;
  EXPECT_EQ(Call("jsGetJson"), Str(text));
  EXPECT_EQ(capture.out(), "JSON==>" + Narrow("{\"age\":20,\"array1\":[123,2.56,\"张三\",\"ABC\"],\"name\":\"王五\"}") + "\n");
}

TEST_F(JsonDocumentsTest, SampleDocumentIgnoresItsArgument) {
  OutputCapture capture;
  const test::ScriptValue first = Call("jsGetJson");
  EXPECT_EQ(Call("jsGetJson", {u"{\"age\":1}"}), first);
  EXPECT_EQ(Call("jsGetJson", {u"x", u"y"}), first);
}

struct RewriteCase {
  const char* label;
  friend void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.label; }
  std::u16string in;
  std::u16string out;
};

class SetJsonRewrites : public JsonDocumentsTest, public testing::WithParamInterface<RewriteCase> {};

TEST_P(SetJsonRewrites, InTheHostsForm) {
  const RewriteCase& c = GetParam();
  OutputCapture capture;
  EXPECT_EQ(Call("jsSetJson", {c.in}), Str(c.out));
  EXPECT_EQ(capture.out(), "JSON==>" + WideToNarrow(c.out, platform::kAnsiCodePage) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SetJsonRewrites,
    testing::Values(RewriteCase{"MembersInNameOrder", u"{\"b\": 1, \"a\": 2}", u"{\"a\":2,\"b\":1}"},
                    RewriteCase{"RealsWithSixDigits", u"{\"pi\":3.14159265}", u"{\"pi\":3.14159}"},
                    RewriteCase{"IntegerStaysInteger", u"{\"n\":100}", u"{\"n\":100}"},
                    RewriteCase{"RealHundred", u"{\"n\":100.0}", u"{\"n\":100.0}"},
                    RewriteCase{"ExponentIsReal", u"{\"n\":1e2}", u"{\"n\":100.0}"},
                    RewriteCase{"BareNumber", u"42", u"42"},
                    RewriteCase{"BareString", u"\"abc\"", u"\"abc\""},
                    RewriteCase{"BareBoolean", u"true", u"true"},
                    RewriteCase{"BareNull", u"null", u"null"},
                    RewriteCase{"TrailingTextIgnored", u"{\"a\":1} and more", u"{\"a\":1}"},
                    RewriteCase{"DuplicateMemberKeepsTheSecond", u"{\"a\":1,\"a\":2}", u"{\"a\":2}"},
                    RewriteCase{"ChineseUnchanged", u"{\"名字\":[\"张三\",\"王五\"]}", u"{\"名字\":[\"张三\",\"王五\"]}"},
                    RewriteCase{"CharacterOutsideCodePageIsQuestionMark", u"[\"a\u0E01b\"]", u"[\"a?b\"]"},
                    RewriteCase{"WhiteSpaceDropped", u"[ 1 ,\n 2 ]", u"[1,2]"}),
    [](const testing::TestParamInfo<RewriteCase>& param) { return param.param.label; });

class SetJsonRefuses : public JsonDocumentsTest, public testing::WithParamInterface<std::u16string> {};

TEST_P(SetJsonRefuses, WithTheReadersReportAndItsOwnLine) {
  const std::string narrow = WideToNarrow(GetParam(), platform::kAnsiCodePage);
  std::string report;
  {
    OutputCapture reader;
    Json::Value ignored;
    ASSERT_FALSE(ParseJsonText(narrow, ignored));
    report = reader.out();
  }
  ASSERT_FALSE(report.empty());
  OutputCapture capture;
  EXPECT_EQ(Call("jsSetJson", {GetParam()}), Null());
  EXPECT_EQ(capture.out(), report + Narrow("json转换失败:") + narrow + "\n");
}

INSTANTIATE_TEST_SUITE_P(Table, SetJsonRefuses,
                         testing::Values(u"", u"{\"a\":1", u"{'a':1}", u"{\"a\" 1}", u"[\"张三"));

TEST_F(JsonDocumentsTest, SetJsonWithoutArgumentReadsTheEnginesMissingText) {
  OutputCapture capture;
  EXPECT_EQ(engine_.Call("jsSetJson", {}), Null());
  const std::string& out = capture.out();
  EXPECT_NE(out.find(Narrow("json转换失败:") + "undefined\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace vorlix
