// Registration of the script functions, and the conventions every handler
// keeps: argument counts, argument forms, and no exception into the engine.
#include <gtest/gtest.h>

#include <ostream>

#include "db/user_database.h"
#include "tests/bridge/script_fixture.h"
#include "tests/support/stdout_capture.h"

namespace vorlix {
namespace {

using test::ArgForm;
using test::ArgRead;
using test::Bool;
using test::Int;
using test::Null;
using test::OutputCapture;
using test::ScriptValue;
using test::Str;

using RegistrationTest = test::ScriptFunctionTest;

TEST_F(RegistrationTest, FunctionsInOrderWithTheirDeclaredCounts) {
  const std::vector<std::pair<std::string, unsigned>> expected = {
      {"jsIsDebug", 0},     {"jsDevTools", 1},    {"jsSelectDir", 0},    {"jsSelectFile", 2},
      {"jsGetSaveFile", 2}, {"jsOpenUrl", 1},     {"jsGetJson", 1},      {"jsSetJson", 1},
      {"jsTableQuery", 4},  {"jsTableGetOne", 3}, {"jsTableCount", 2},   {"jsTableInsert", 2},
      {"jsTableUpdate", 3}, {"jsTableDelete", 2}, {"getConfig", 0},      {"getVersion", 0},
      {"getSysInfo", 0},    {"getNumErrCount", 0}, {"exportCsv", 1},     {"jsTableBatch", 1},
      {"jsReadTextFile", 1}, {"jsWriteTextFile", 3}, {"jsListFiles", 2},
  };
  const auto& bound = engine_.bindings();
  ASSERT_EQ(bound.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_STREQ(bound[i].name, expected[i].first.c_str()) << "position " << i + 1;
    EXPECT_EQ(bound[i].declared, expected[i].second) << expected[i].first;
    EXPECT_NE(bound[i].function, nullptr) << expected[i].first;
  }
}

TEST_F(RegistrationTest, NamesAreTheSameStaticTextsAtEveryRegistration) {
  const std::vector<test::FakeEngine::Binding> first = engine_.bindings();
  BindScriptFunctions();
  const auto& all = engine_.bindings();
  ASSERT_EQ(all.size(), 2 * first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(all[first.size() + i].name, first[i].name);
    EXPECT_EQ(all[first.size() + i].function, first[i].function);
  }
}

struct TooFewCase {
  const char* label;
  friend void PrintTo(const TooFewCase& c, std::ostream* os) { *os << c.label; }
  const char* name;
  std::vector<std::u16string> args;
  ScriptValue expected;
};

class TooFewArguments : public test::ScriptFunctionTest, public testing::WithParamInterface<TooFewCase> {};

// With the database closed, any statement would fail and print its ERROR
// line: silence shows that nothing was touched.
TEST_P(TooFewArguments, GiveTheirValueAtOnceAndTouchNothing) {
  const TooFewCase& c = GetParam();
  userDb.close();
  OutputCapture capture;
  EXPECT_EQ(Call(c.name, c.args), c.expected);
  EXPECT_EQ(capture.out(), "");
  EXPECT_TRUE(engine_.reads.empty()) << "an argument was read";
  EXPECT_EQ(lastDbError, "");
  EXPECT_TRUE(ui_.opened.empty());
  EXPECT_TRUE(OtherFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, TooFewArguments,
    testing::Values(TooFewCase{"OpenUrlWithout", "jsOpenUrl", {}, Null()},
                    TooFewCase{"QueryWithout", "jsTableQuery", {}, Null()},
                    TooFewCase{"QueryWithTableAlone", "jsTableQuery", {u"records"}, Null()},
                    TooFewCase{"GetOneWithout", "jsTableGetOne", {}, Null()},
                    TooFewCase{"GetOneWithTableAlone", "jsTableGetOne", {u"records"}, Null()},
                    TooFewCase{"CountWithout", "jsTableCount", {}, Int(0)},
                    TooFewCase{"InsertWithout", "jsTableInsert", {}, Bool(false)},
                    TooFewCase{"InsertWithTableAlone", "jsTableInsert", {u"records"}, Bool(false)},
                    TooFewCase{"UpdateWithout", "jsTableUpdate", {}, Bool(false)},
                    TooFewCase{"UpdateWithTableAlone", "jsTableUpdate", {u"configs"}, Bool(false)},
                    TooFewCase{"DeleteWithout", "jsTableDelete", {}, Bool(false)},
                    TooFewCase{"ExportWithout", "exportCsv", {}, Bool(false)},
                    TooFewCase{"BatchWithout", "jsTableBatch", {}, Int(-1)},
                    TooFewCase{"ReadTextWithout", "jsReadTextFile", {}, Null()},
                    TooFewCase{"WriteTextWithout", "jsWriteTextFile", {}, Bool(false)},
                    TooFewCase{"WriteTextWithPathAlone", "jsWriteTextFile", {u"out.txt"}, Bool(false)},
                    TooFewCase{"ListWithout", "jsListFiles", {}, Null()},
                    TooFewCase{"ListWithFolderAlone", "jsListFiles", {u"."}, Null()}),
    [](const testing::TestParamInfo<TooFewCase>& param) { return param.param.label; });

struct FormCase {
  const char* label;
  friend void PrintTo(const FormCase& c, std::ostream* os) { *os << c.label; }
  const char* name;
  std::vector<std::u16string> args;  // one more than the function reads
  std::vector<ArgRead> reads;
};

class ArgumentForms : public test::ScriptFunctionTest, public testing::WithParamInterface<FormCase> {};

TEST_P(ArgumentForms, EachArgumentInItsFormAndNoneBeyond) {
  const FormCase& c = GetParam();
  OutputCapture capture;
  Call(c.name, c.args);
  EXPECT_EQ(engine_.reads, c.reads);
}

constexpr ArgRead Key(int index) { return {index, ArgForm::Narrow}; }
constexpr ArgRead Wide(int index) { return {index, ArgForm::Wide}; }

INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentForms,
    testing::Values(
        FormCase{"SelectFile", "jsSelectFile", {u"txt", u"/", u"x"}, {Key(0), Wide(1)}},
        FormCase{"GetSaveFile", "jsGetSaveFile", {u"txt", u"/", u"n.txt", u"x"}, {Key(0), Wide(1), Wide(2)}},
        FormCase{"OpenUrl", "jsOpenUrl", {u"https://example.org/", u"x"}, {Wide(0)}},
        FormCase{"SetJson", "jsSetJson", {u"{}", u"x"}, {Wide(0)}},
        FormCase{"TableQuery", "jsTableQuery", {u"records", u"id", u"id>0", u"id", u"x"},
                 {Key(0), Key(1), Wide(2), Key(3)}},
        FormCase{"TableGetOne", "jsTableGetOne", {u"records", u"id", u"id>0", u"x"}, {Key(0), Key(1), Wide(2)}},
        FormCase{"TableCount", "jsTableCount", {u"records", u"id>0", u"x"}, {Key(0), Wide(1)}},
        FormCase{"TableInsert", "jsTableInsert", {u"records", u"{\"category\":1}", u"x"}, {Key(0), Wide(1)}},
        FormCase{"TableUpdate", "jsTableUpdate", {u"records", u"{\"category\":1}", u"id>0", u"x"},
                 {Key(0), Wide(1), Wide(2)}},
        FormCase{"TableDelete", "jsTableDelete", {u"records", u"id>0", u"x"}, {Key(0), Wide(1)}},
        FormCase{"ExportCsv", "exportCsv", {u"out.csv", u"x"}, {Wide(0)}},
        FormCase{"TableBatch", "jsTableBatch", {u"[{\"delete\":\"records\"}]", u"x"}, {Wide(0)}},
        FormCase{"ReadTextFile", "jsReadTextFile", {u"in.txt", u"x"}, {Wide(0)}},
        FormCase{"WriteTextFile", "jsWriteTextFile", {u"out.txt", u"text", u"ansi", u"x"}, {Wide(0), Wide(1), Key(2)}},
        FormCase{"ListFiles", "jsListFiles", {u".", u"txt", u"x"}, {Wide(0), Key(1)}},
        FormCase{"IsDebugReadsNone", "jsIsDebug", {u"x"}, {}},
        FormCase{"DevToolsReadsNone", "jsDevTools", {u"x"}, {}},
        FormCase{"SelectDirReadsNone", "jsSelectDir", {u"x"}, {}},
        FormCase{"GetJsonReadsNone", "jsGetJson", {u"x"}, {}},
        FormCase{"GetConfigReadsNone", "getConfig", {u"x"}, {}},
        FormCase{"GetVersionReadsNone", "getVersion", {u"x"}, {}},
        FormCase{"GetSysInfoReadsNone", "getSysInfo", {u"x"}, {}},
        FormCase{"GetNumErrCountReadsNone", "getNumErrCount", {u"x"}, {}}),
    [](const testing::TestParamInfo<FormCase>& param) { return param.param.label; });

// Functions without a Needed count never ask for it; jsSetJson reads its
// argument regardless.
TEST_F(RegistrationTest, FunctionsWithoutANeededCountNeverAskForIt) {
  for (const char* name : {"jsIsDebug", "jsDevTools", "jsSelectDir", "jsGetJson", "jsSetJson", "getConfig",
                           "getVersion", "getSysInfo", "getNumErrCount"}) {
    OutputCapture capture;
    Call(name, {u"{}"});
    EXPECT_EQ(engine_.argCountCalls, 0) << name;
  }
}

struct ThrowCase {
  const char* label;
  friend void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.label; }
  const char* name;
  std::vector<std::u16string> args;
  const char* throwingEntryPoint;
  ScriptValue expected;
};

// A call that fails part-way, with one row of records there before: its
// failure value, the engine's failing entry point used up, the row as it
// was and no file made.
class FailingCall : public test::ScriptFunctionTest, public testing::WithParamInterface<ThrowCase> {
 protected:
  void ExpectFailureValue(const std::string& leftToFail) {
    const ThrowCase& c = GetParam();
    EXPECT_EQ(Call(c.name, c.args), c.expected);
    EXPECT_EQ(leftToFail, "") << "the entry point was never called";
    EXPECT_EQ(userDb.execInt("select count(*) from records where category=1"), 1);
    EXPECT_EQ(userDb.execInt("select count(*) from records"), 1);
    EXPECT_TRUE(OtherFiles().empty());
  }
  void SetUp() override {
    ScriptFunctionTest::SetUp();
    userDb.execCommand("insert into records(category) values(1)");
  }
};

using ExceptionBoundary = FailingCall;

// Whatever throws inside a handler ends there, as the function's failure.
TEST_P(ExceptionBoundary, GivesTheFailureValueInsteadOfUnwinding) {
  engine_.throwOnce = GetParam().throwingEntryPoint;
  OutputCapture capture;
  ExpectFailureValue(engine_.throwOnce);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExceptionBoundary,
    testing::Values(
        ThrowCase{"IsDebug", "jsIsDebug", {}, "jsBoolean", Bool(false)},
        ThrowCase{"DevTools", "jsDevTools", {}, "wkeShowDevtools", Null()},
        ThrowCase{"SelectFile", "jsSelectFile", {u"txt", u"/"}, "jsToStringW", Null()},
        ThrowCase{"GetSaveFile", "jsGetSaveFile", {u"txt"}, "jsToString", Null()},
        ThrowCase{"OpenUrl", "jsOpenUrl", {u"https://example.org/"}, "jsToStringW", Bool(false)},
        ThrowCase{"GetJson", "jsGetJson", {}, "jsStringW", Null()},
        ThrowCase{"SetJson", "jsSetJson", {u"{}"}, "jsToStringW", Null()},
        ThrowCase{"TableQuery", "jsTableQuery", {u"records", u"id", u"id>0"}, "jsToStringW", Str(u"[]")},
        ThrowCase{"TableGetOne", "jsTableGetOne", {u"records", u"id"}, "jsStringW", Str(u"{}")},
        ThrowCase{"TableCount", "jsTableCount", {u"records", u"id>0"}, "jsToStringW", Int(-1)},
        ThrowCase{"TableInsert", "jsTableInsert", {u"records", u"{\"category\":2}"}, "jsToStringW", Bool(false)},
        ThrowCase{"TableUpdate", "jsTableUpdate", {u"records", u"{\"category\":2}"}, "jsToString", Bool(false)},
        ThrowCase{"TableDelete", "jsTableDelete", {u"records", u"id>0"}, "jsToStringW", Bool(false)},
        ThrowCase{"GetConfig", "getConfig", {}, "jsStringW", Str(u"{}")},
        ThrowCase{"GetVersion", "getVersion", {}, "jsStringW", Null()},
        ThrowCase{"GetSysInfo", "getSysInfo", {}, "jsStringW", Null()},
        ThrowCase{"GetNumErrCount", "getNumErrCount", {}, "jsStringW", Str(u"{}")},
        ThrowCase{"ExportCsv", "exportCsv", {u"out.csv"}, "jsToStringW", Bool(false)},
        ThrowCase{"ReadTextFile", "jsReadTextFile", {u"in.txt"}, "jsToStringW", Null()},
        ThrowCase{"WriteTextFile", "jsWriteTextFile", {u"out.txt", u"text"}, "jsToStringW", Bool(false)},
        ThrowCase{"ListFiles", "jsListFiles", {u".", u"txt"}, "jsStringW", Null()}),
    [](const testing::TestParamInfo<ThrowCase>& param) { return param.param.label; });

using ArgumentWithoutText = FailingCall;

// An argument the engine has no text for (one too large to carry) fails
// the call with its failure value: read as an empty text, a where-text
// would have reached every row.
TEST_P(ArgumentWithoutText, GivesTheFailureValueAndTouchesNothing) {
  engine_.noTextOnce = GetParam().throwingEntryPoint;
  OutputCapture capture;
  ExpectFailureValue(engine_.noTextOnce);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentWithoutText,
    testing::Values(
        ThrowCase{"SelectFile", "jsSelectFile", {u"txt", u"/"}, "jsToStringW", Null()},
        ThrowCase{"GetSaveFile", "jsGetSaveFile", {u"txt"}, "jsToString", Null()},
        ThrowCase{"OpenUrl", "jsOpenUrl", {u"https://example.org/"}, "jsToStringW", Bool(false)},
        ThrowCase{"SetJson", "jsSetJson", {u"{}"}, "jsToStringW", Null()},
        ThrowCase{"TableQuery", "jsTableQuery", {u"records", u"id", u"id>0"}, "jsToStringW", Str(u"[]")},
        ThrowCase{"TableGetOne", "jsTableGetOne", {u"records", u"id"}, "jsToString", Str(u"{}")},
        ThrowCase{"TableCount", "jsTableCount", {u"records", u"id>0"}, "jsToStringW", Int(-1)},
        ThrowCase{"TableInsert", "jsTableInsert", {u"records", u"{\"category\":2}"}, "jsToStringW", Bool(false)},
        ThrowCase{"TableUpdate", "jsTableUpdate", {u"records", u"{\"category\":2}", u"id=0"}, "jsToStringW",
                  Bool(false)},
        ThrowCase{"TableDelete", "jsTableDelete", {u"records", u"id=0"}, "jsToStringW", Bool(false)},
        ThrowCase{"TableDeleteTable", "jsTableDelete", {u"records", u"id=0"}, "jsToString", Bool(false)},
        ThrowCase{"ExportCsv", "exportCsv", {u"out.csv"}, "jsToStringW", Bool(false)},
        ThrowCase{"TableBatch", "jsTableBatch", {u"[{\"delete\":\"records\"}]"}, "jsToStringW", Int(-1)}),
    [](const testing::TestParamInfo<ThrowCase>& param) { return param.param.label; });

TEST_F(RegistrationTest, DialogAndShellFailuresEndInTheHandlerToo) {
  ui_.fail = true;
  EXPECT_EQ(Call("jsSelectDir"), Null());
  EXPECT_EQ(Call("jsSelectFile"), Null());
  EXPECT_EQ(Call("jsGetSaveFile", {u"csv"}), Null());
  EXPECT_EQ(Call("jsOpenUrl", {u"https://example.org/"}), Bool(false));
}

}  // namespace
}  // namespace vorlix
