// Entry name normalisation and the extension to MIME type table.
#include "package/entry_name.h"

#include <utility>

namespace vorlix {

NormalizedName NormalizeEntryName(std::string_view name) {
  NormalizedName result;
  result.key.reserve(name.size());
  for (const char c : name) {
    // Deliberately not std::tolower: the locale must not reach bytes of
    // multi-byte characters.
    if (c == '\\') {
      result.key.push_back('/');
    } else if (c >= 'A' && c <= 'Z') {
      result.key.push_back(static_cast<char>(c - 'A' + 'a'));
    } else {
      result.key.push_back(c);
    }
  }
  const std::string::size_type dot = result.key.rfind('.');
  if (dot != std::string::npos) result.extension = result.key.substr(dot + 1);
  return result;
}

std::string_view MimeTypeForExtension(std::string_view extension) {
  using Row = std::pair<std::string_view, std::string_view>;
  static constexpr Row kTypes[] = {
      {"html", "text/html"},
      {"htm", "text/html"},
      {"shtml", "text/html"},
      {"shtm", "text/html"},
      {"js", "application/x-javascript"},
      {"css", "text/css"},
      {"ico", "image/x-icon"},
      {"gif", "image/gif"},
      {"png", "image/png"},
      {"bmp", "image/bmp"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"svg", "image/svg+xml"},
      {"mp3", "audio/x-mp3"},
      {"mid", "audio/mid"},
      {"ttf", "application/x-font-ttf"},
      {"woff", "application/x-font-woff"},
      {"woff2", "application/x-font-woff2"},
      {"eot", "application/vnd.ms-fontobject"},
      {"json", "application/json"},
      {"doc", "application/msword"},
      {"docx", "application/msword"},
      {"xls", "application/excel"},
      {"swf", "application/x-shockwave-flash"},
      {"mp4", "video/mp4"},
      {"avi", "video/x-msvideo"},
      {"mov", "video/quicktime"},
  };
  for (const Row& row : kTypes) {
    if (row.first == extension) return row.second;
  }
  return "text/plain";
}

}  // namespace vorlix
