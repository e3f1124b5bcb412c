// JSON text in the host's form, and parsing with the library's default reader.
#include "bridge/json_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bridge/text_conversion.h"
#include "tests/support/stdout_capture.h"

namespace vorlix {
namespace {

using test::OutputCapture;

struct TextCase {
  const char* label;
  Json::Value value;
  std::string text;
};

Json::Value Object(std::initializer_list<std::pair<const char*, Json::Value>> members) {
  Json::Value object(Json::objectValue);
  for (const auto& member : members) object[member.first] = member.second;
  return object;
}

class JsonToTextCases : public testing::TestWithParam<TextCase> {};

TEST_P(JsonToTextCases, WritesTheHostForm) {
  const TextCase& c = GetParam();
  OutputCapture capture;
  EXPECT_EQ(JsonToText(c.value), c.text);
  EXPECT_EQ(capture.out(), "JSON==>" + c.text + "\n");
}

const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, JsonToTextCases,
    testing::Values(
        TextCase{"MembersInNameOrder", Object({{"b", 1}, {"a", 2.5}}), R"({"a":2.5,"b":1})"},
        TextCase{"PrefixNameFirst", Object({{"ab", 1}, {"a", 2}, {"B", 3}}), R"({"B":3,"a":2,"ab":1})"},
        TextCase{"WholeRealGetsPointZero", Json::Value(100.0), "100.0"},
        TextCase{"IntegerStaysPlain", Json::Value(100), "100"},
        TextCase{"NegativeInteger", Json::Value(-7), "-7"},
        TextCase{"PointOne", Json::Value(0.1), "0.1"},
        TextCase{"SixSignificantDigits", Json::Value(123.4567), "123.457"},
        TextCase{"Pi", Json::Value(3.14159265), "3.14159"},
        TextCase{"StoredSinglePrecision", Json::Value(12.300000190734863), "12.3"},
        TextCase{"LargeExponent", Json::Value(1e20), "1e+20"},
        TextCase{"SmallExponent", Json::Value(0.000001234), "1.234e-06"},
        TextCase{"NotANumberIsNull", Json::Value(std::nan("")), "null"},
        TextCase{"PlusInfinity", Json::Value(kInf), "1e+9999"},
        TextCase{"MinusInfinity", Json::Value(-kInf), "-1e+9999"},
        TextCase{"Literals", [] {
                   Json::Value a(Json::arrayValue);
                   a.append(Json::Value());
                   a.append(true);
                   a.append(false);
                   a.append(Json::Value(Json::objectValue));
                   a.append(Json::Value(Json::arrayValue));
                   return a;
                 }(),
                 "[null,true,false,{},[]]"},
        TextCase{"Tab", Json::Value("a\tb"), R"("a\tb")"},
        TextCase{"ControlByte", Json::Value("\x01"), R"("\u0001")"},
        TextCase{"NamedEscapes", Json::Value("\"\\\b\f\n\r/"), R"("\"\\\b\f\n\r/")"},
        TextCase{"EmbeddedZero", Json::Value(std::string("a\0b", 3)), R"("a\u0000b")"},
        TextCase{"DeleteByteUnchanged", Json::Value("\x7F"), "\"\x7F\""},
        TextCase{"GbkBytesUnchanged", Json::Value("\xD6\xD0\xB9\xFA"), "\"\xD6\xD0\xB9\xFA\""},
        TextCase{"InvalidUtf8Unchanged", Json::Value("\xFF\x80"), "\"\xFF\x80\""},
        TextCase{"GbkMemberName", Object({{"\xD6\xD0", "x"}}), "{\"\xD6\xD0\":\"x\"}"}),
    [](const testing::TestParamInfo<TextCase>& param) { return param.param.label; });

TEST(JsonToWideText, PrintsTheLineOnceAndReadsNarrowText) {
  OutputCapture capture;
  EXPECT_EQ(JsonToWideText(Object({{"piaoname", NarrowFromUtf8("中国人民银行")}})),
            u"{\"piaoname\":\"中国人民银行\"}");
  EXPECT_EQ(capture.out(), "JSON==>{\"piaoname\":\"" + NarrowFromUtf8("中国人民银行") + "\"}\n");
}

// The pieces a writer builds the text from directly, beside what the
// library's writer makes of the same value.
void ExpectPiecesAsTheLibraryWrites() {
  OutputCapture quiet;
  const double reals[] = {0.0, -0.0, 1.0, -1.5, 0.1, 100.0, 123456.0, 1234567.0, 1e16, 1e21, 2.5e-7, 1e-300,
                          4.9e-324, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::min(), kInf, -kInf, std::nan(""), -std::nan(""),
                          // Where six digits round up into a seventh, and where "%g" turns to an exponent.
                          999999.5, 999999.4999, -999999.5, 9999995.0, 0.0001, 0.00001, 0.000099999951,
                          0.00009999994, 123456789.0, 1e-5, 1e6, 1e5, 99999.95,
                          // Exact ties in decimal: the last digit rounds to even.
                          0.5, 2.5, 1234565.0, 1234575.0, 0.1234565, 8.5e-10,
                          std::numeric_limits<double>::denorm_min(),
                          -std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::epsilon()};
  for (const double real : reals) {
    std::string text;
    AppendJsonReal(text, real);
    EXPECT_EQ(text, JsonToText(Json::Value(real))) << real;
  }
  // Every decade from the denormals to the largest doubles, around the values
  // that round to a power of ten, and a spread of bit patterns.
  std::vector<double> sweep;
  for (int exponent = -324; exponent <= 308; ++exponent) {
    for (const double mantissa : {1.0, 9.999995, 9.9999949999, 5.0000005, 1.2345649999, 3.0}) {
      const double real = mantissa * std::pow(10.0, exponent);
      if (!std::isfinite(real)) continue;
      sweep.insert(sweep.end(), {real, std::nextafter(real, 0.0), std::nextafter(real, kInf), -real});
    }
  }
  std::uint64_t bits = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 20000; ++i) {
    bits ^= bits << 13, bits ^= bits >> 7, bits ^= bits << 17;
    double real;
    std::memcpy(&real, &bits, sizeof real);
    sweep.push_back(real);
  }
  int differences = 0;
  for (const double real : sweep) {
    std::string text;
    AppendJsonReal(text, real);
    const std::string expected = JsonToText(Json::Value(real));
    if (text != expected && ++differences <= 10) ADD_FAILURE() << text << " instead of " << expected;
  }
  EXPECT_EQ(differences, 0);
  const long long integers[] = {0, 1, -1, 9, 10, -2147483648LL, 2147483647, 4294967301LL,
                                std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()};
  for (const long long integer : integers) {
    std::string text;
    AppendJsonInt(text, integer);
    EXPECT_EQ(text, JsonToText(Json::Value(Json::Int64{integer}))) << integer;
  }
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    std::string text;
    AppendJsonString(text, one);
    EXPECT_EQ(text, JsonToText(Json::Value(one))) << byte;
    everyByte += one;
  }
  for (const std::string& string : {std::string(), std::string("plain"), everyByte, everyByte + "tail"}) {
    std::string text;
    AppendJsonString(text, string);
    EXPECT_EQ(text, JsonToText(Json::Value(string)));
  }
}

TEST(JsonTextPieces, AsTheLibraryWrites) { ExpectPiecesAsTheLibraryWrites(); }

// Under a locale with a decimal comma, where the machine has one.
TEST(JsonTextPieces, AsTheLibraryWritesUnderADecimalComma) {
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  const char* found = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"}) {
    found = std::setlocale(LC_NUMERIC, name);
    if (found) break;
  }
  if (!found) GTEST_SKIP() << "no locale with a decimal comma installed";
  char probe[8];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");
  ExpectPiecesAsTheLibraryWrites();
  std::string text;
  AppendJsonReal(text, 2.5);
  EXPECT_EQ(text, "2.5");
  std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(ParseJsonText, AcceptsWhatTheDefaultReaderAccepts) {
  OutputCapture capture;
  Json::Value v;
  ASSERT_TRUE(ParseJsonText("5", v));
  EXPECT_TRUE(v.isInt());
  EXPECT_EQ(v.asInt(), 5);

  ASSERT_TRUE(ParseJsonText(R"({"a":1} trailing words)", v));
  EXPECT_EQ(v["a"].asInt(), 1);

  ASSERT_TRUE(ParseJsonText(R"({"a":1,"a":2})", v));
  EXPECT_EQ(v["a"].asInt(), 2);
  EXPECT_EQ(v.size(), 1u);

  ASSERT_TRUE(ParseJsonText("{\"a\": /* note */ 1 // end\n}", v));
  EXPECT_EQ(v["a"].asInt(), 1);

  ASSERT_TRUE(ParseJsonText(R"("\u4e2d\ud83d\ude00")", v));
  EXPECT_EQ(v.asString(), "\xE4\xB8\xAD\xF0\x9F\x98\x80");

  ASSERT_TRUE(ParseJsonText("\"\xD6\xD0\"", v));
  EXPECT_EQ(v.asString(), "\xD6\xD0");
  EXPECT_EQ(capture.out(), "");
}

TEST(ParseJsonText, RefusesAndPrintsTheReadersReport) {
  for (const char* text : {"", "{'a':1}", R"({"a":1 "b":2})", R"("open)", "NaN", "[Infinity]", "{a:1}"}) {
    OutputCapture capture;
    Json::Value v;
    EXPECT_FALSE(ParseJsonText(text, v)) << text;
    EXPECT_NE(capture.out().find("* Line 1, Column"), std::string::npos) << text << capture.out();
    EXPECT_EQ(capture.out().back(), '\n');
  }
}

TEST(ParseJsonText, ReadsTheWholeLengthPastAZeroByte) {
  OutputCapture capture;
  Json::Value v;
  EXPECT_FALSE(ParseJsonText(std::string("[1,\0 2]", 7), v));
}

TEST(ParseJsonText, NestingBeyondTheLimitIsARefusalNotACrash) {
  OutputCapture capture;
  Json::Value v;
  const std::string deep = std::string(1001, '[') + std::string(1001, ']');
  EXPECT_FALSE(ParseJsonText(deep, v));
  EXPECT_NE(capture.out().find("stackLimit"), std::string::npos);

  const std::string fine = std::string(900, '[') + std::string(900, ']');
  EXPECT_TRUE(ParseJsonText(fine, v));
}

}  // namespace
}  // namespace vorlix
