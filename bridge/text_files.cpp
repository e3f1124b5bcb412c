// Text files at paths a dialog gave the page (a class's exam and result
// files, the ranking's table): one read whole as UTF-8 text, one written
// through the export's durable replace, and the files of a folder listed.
// Each has a size limit, so no file makes the host allocate more.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bridge/json_text.h"
#include "bridge/replacement_file.h"
#include "bridge/script_args.h"
#include "bridge/script_handlers.h"
#include "bridge/text_conversion.h"
#include "platform/platform.h"
#include "platform/utf.h"

namespace vorlix {
namespace {

// Far above any exam, result or class table; far below what would strain a
// page's string.
constexpr std::size_t kTextFileLimit = 1 << 20;
// Names a listing gives at most: a class is 30 to 40.
constexpr std::size_t kListedFiles = 1000;
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// The whole file, or false when it cannot be opened or read (a folder, no
// permission) or holds more than the limit.
bool ReadLimited(const std::string& path, std::string& bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return false;
  char buffer[16384];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    if (bytes.size() + got > kTextFileLimit) return false;
    bytes.append(buffer, got);
  }
  return !std::ferror(file.get());
}

// UTF-8 text as UTF-16, a leading byte-order mark dropped; false for bytes
// that are no UTF-8 text: an invalid sequence, or a zero byte, which the
// script string would end at.
bool TextOfUtf8(std::string bytes, std::u16string& text) {
  if (bytes.compare(0, 3, kUtf8Mark) == 0) bytes.erase(0, 3);
  if (bytes.find('\0') != std::string::npos) return false;
  std::u16string wide = platform::Utf8ToUtf16(bytes);
  std::string back;
  if (!platform::ExactUtf8(wide, back) || back != bytes) return false;
  text = std::move(wide);
  return true;
}

// ASCII letters compared without case: "A.VXRESULT" is a result file too.
bool EndsWithExtension(const std::u16string& name, const std::string& extension) {
  if (extension.empty() || name.size() <= extension.size() + 1) return false;
  const std::size_t dot = name.size() - extension.size() - 1;
  if (name[dot] != u'.') return false;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    char16_t a = name[dot + 1 + i];
    char16_t b = static_cast<unsigned char>(extension[i]);
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

jsValue jsReadTextFile(jsExecState es) {
  if (Wke().jsArgCount(es) < 1) return Wke().jsNull();
  std::string path;
  if (!ScriptArgPath(es, 0, path)) return Wke().jsNull();
  std::string bytes;
  std::u16string text;
  if (!ReadLimited(platform::NativePathFromNarrow(path), bytes) || !TextOfUtf8(std::move(bytes), text)) {
    return Wke().jsNull();
  }
  return ScriptString(es, text);
}

jsValue jsWriteTextFile(jsExecState es) {
  const int count = Wke().jsArgCount(es);
  if (count < 2) return Wke().jsBoolean(false);
  std::string path;
  if (!ScriptArgPath(es, 0, path)) return Wke().jsBoolean(false);
  const std::u16string text = ScriptArgWide(es, 1);
  // "ansi": the bytes the history's export writes (GBK here), for tables
  // that spreadsheet programs open as they open that export.
  const bool ansi = count > 2 && ScriptArgKey(es, 2) == "ansi";
  std::string bytes;
  if (ansi) {
    bytes = WideToNarrow(text, platform::kAnsiCodePage);
    if (NarrowToWide(bytes) != text) return Wke().jsBoolean(false);  // a character the code page lacks
  } else if (!platform::ExactUtf8(text, bytes)) {
    return Wke().jsBoolean(false);  // a lone surrogate
  }
  if (bytes.size() > kTextFileLimit) return Wke().jsBoolean(false);
  ReplacementFile file(platform::NativePathFromNarrow(path));
  return Wke().jsBoolean(file.open() && file.write(bytes) && file.commit());
}

jsValue jsListFiles(jsExecState es) {
  if (Wke().jsArgCount(es) < 2) return Wke().jsNull();
  std::string folder;
  if (!ScriptArgPath(es, 0, folder)) return Wke().jsNull();
  const std::string extension = ScriptArgKey(es, 1);
  std::vector<std::u16string> all;
  if (!platform::ListFolderFiles(platform::NativePathFromNarrow(folder), all)) return Wke().jsNull();
  std::vector<std::string> names;
  for (const std::u16string& name : all) {
    if (!EndsWithExtension(name, extension)) continue;
    // Only names the page can hand back as a path (the ANSI code page).
    std::string narrow = WideToNarrow(name, platform::kAnsiCodePage);
    if (NarrowToWide(narrow) == name) names.push_back(std::move(narrow));
  }
  std::sort(names.begin(), names.end());
  if (names.size() > kListedFiles) names.resize(kListedFiles);
  Json::Value list(Json::arrayValue);
  for (const std::string& name : names) list.append(name);
  return ScriptString(es, JsonToWideText(list));
}

}  // namespace vorlix
