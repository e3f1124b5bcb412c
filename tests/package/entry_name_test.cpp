// Name normalisation and MIME types, shared by the package reader and the
// request hook.
#include "package/entry_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlix {
namespace {

struct NameCase {
  std::string name;
  std::string key;
  std::string extension;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << testing::PrintToString(c.name); }

class NormalizeEntryNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(NormalizeEntryNameTest, GivesKeyAndExtension) {
  const NameCase& c = GetParam();
  const NormalizedName result = NormalizeEntryName(c.name);
  EXPECT_EQ(result.key, c.key);
  EXPECT_EQ(result.extension, c.extension);
}

INSTANTIATE_TEST_SUITE_P(
    EntryName, NormalizeEntryNameTest,
    testing::Values(
        NameCase{"", "", ""},
        NameCase{"js/app.js", "js/app.js", "js"},
        NameCase{"JS\\App.js", "js/app.js", "js"},
        NameCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", ""},
        // Only A to Z move: '@' and '[' border them, 'z' is already small.
        NameCase{"@[`{Zz.TXT", "@[`{zz.txt", "txt"},
        NameCase{"img/logo.PNG", "img/logo.png", "png"},
        NameCase{"LICENSE", "license", ""},
        NameCase{"a.b.C", "a.b.c", "c"},
        NameCase{"trailing.", "trailing.", ""},
        NameCase{".htaccess", ".htaccess", "htaccess"},
        // The last dot counts even when a folder name holds it.
        NameCase{"img.old/logo", "img.old/logo", "old/logo"},
        NameCase{"Dir.D\\File", "dir.d/file", "d/file"},
        // No decoding, no segment handling, no trimming.
        NameCase{"a%20B.Html", "a%20b.html", "html"},
        NameCase{"../X/./y.css", "../x/./y.css", "css"},
        NameCase{" a.js ", " a.js ", "js "},
        NameCase{"a\\\\b", "a//b", ""},
        // Bytes of multi-byte characters (GBK here) are kept as they are.
        NameCase{"\xD6\xD0\xCE\xC4/\xB1\xED.HTML", "\xD6\xD0\xCE\xC4/\xB1\xED.html", "html"},
        NameCase{"\x80\xFF.\xC0", "\x80\xFF.\xC0", "\xC0"},
        NameCase{std::string("a\0B.JS", 6), std::string("a\0b.js", 6), "js"}));

struct MimeCase {
  std::string extension;
  std::string mimeType;
};

void PrintTo(const MimeCase& c, std::ostream* os) { *os << testing::PrintToString(c.extension); }

class MimeTypeForExtensionTest : public testing::TestWithParam<MimeCase> {};

TEST_P(MimeTypeForExtensionTest, GivesType) {
  EXPECT_EQ(MimeTypeForExtension(GetParam().extension), GetParam().mimeType);
}

INSTANTIATE_TEST_SUITE_P(
    EntryNameKnown, MimeTypeForExtensionTest,
    testing::Values(MimeCase{"html", "text/html"}, MimeCase{"htm", "text/html"},
                    MimeCase{"shtml", "text/html"}, MimeCase{"shtm", "text/html"},
                    MimeCase{"js", "application/x-javascript"}, MimeCase{"css", "text/css"},
                    MimeCase{"ico", "image/x-icon"}, MimeCase{"gif", "image/gif"},
                    MimeCase{"png", "image/png"}, MimeCase{"bmp", "image/bmp"},
                    MimeCase{"jpg", "image/jpeg"}, MimeCase{"jpeg", "image/jpeg"},
                    MimeCase{"svg", "image/svg+xml"}, MimeCase{"mp3", "audio/x-mp3"},
                    MimeCase{"mid", "audio/mid"}, MimeCase{"ttf", "application/x-font-ttf"},
                    MimeCase{"woff", "application/x-font-woff"},
                    MimeCase{"woff2", "application/x-font-woff2"},
                    MimeCase{"eot", "application/vnd.ms-fontobject"},
                    MimeCase{"json", "application/json"}, MimeCase{"doc", "application/msword"},
                    MimeCase{"docx", "application/msword"}, MimeCase{"xls", "application/excel"},
                    MimeCase{"swf", "application/x-shockwave-flash"},
                    MimeCase{"mp4", "video/mp4"}, MimeCase{"avi", "video/x-msvideo"},
                    MimeCase{"mov", "video/quicktime"}));

// Everything else is plain text: the comparison is exact, so neither case,
// a prefix, a longer name nor surrounding bytes find a type.
INSTANTIATE_TEST_SUITE_P(
    EntryNameUnknown, MimeTypeForExtensionTest,
    testing::Values(MimeCase{"", "text/plain"}, MimeCase{"xhtml", "text/plain"},
                    MimeCase{"xlsx", "text/plain"}, MimeCase{"wav", "text/plain"},
                    MimeCase{"txt", "text/plain"}, MimeCase{"HTML", "text/plain"},
                    MimeCase{"Js", "text/plain"}, MimeCase{"j", "text/plain"},
                    MimeCase{"jss", "text/plain"}, MimeCase{"js ", "text/plain"},
                    MimeCase{"woff3", "text/plain"}, MimeCase{"old/logo", "text/plain"},
                    MimeCase{"js/readme", "text/plain"},
                    MimeCase{std::string("js\0", 3), "text/plain"}));

TEST(EntryName, NormalisedNameFindsItsType) {
  EXPECT_EQ(MimeTypeForExtension(NormalizeEntryName("Fonts\\Icons.WOFF2").extension),
            "application/x-font-woff2");
}

}  // namespace
}  // namespace vorlix
