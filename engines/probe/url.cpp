// Redirect target, folder URL and relative reference resolution.
#include "engines/probe/url.h"

#include <cctype>

namespace probe {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Length of the scheme including its ':', or 0 when the text has none.
std::size_t SchemeLength(std::string_view url) {
  if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return 0;
  for (std::size_t i = 1; i < url.size(); ++i) {
    const char c = url[i];
    if (c == ':') return i + 1;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

struct UrlParts {
  std::string scheme;     // with ':'
  std::string authority;  // with leading "//", empty when absent
  std::string path;
  std::string query;     // with '?', empty when absent
  std::string fragment;  // with '#', empty when absent
};

UrlParts Split(std::string_view url) {
  UrlParts parts;
  const std::size_t hash = url.find('#');
  if (hash != std::string_view::npos) {
    parts.fragment = std::string(url.substr(hash));
    url = url.substr(0, hash);
  }
  const std::size_t question = url.find('?');
  if (question != std::string_view::npos) {
    parts.query = std::string(url.substr(question));
    url = url.substr(0, question);
  }
  const std::size_t scheme = SchemeLength(url);
  parts.scheme = std::string(url.substr(0, scheme));
  url = url.substr(scheme);
  if (url.substr(0, 2) == "//") {
    const std::size_t end = url.find('/', 2);
    parts.authority = std::string(url.substr(0, end));
    url = end == std::string_view::npos ? std::string_view() : url.substr(end);
  }
  parts.path = std::string(url);
  return parts;
}

// RFC 3986 section 5.2.4.
std::string RemoveDotSegments(std::string input) {
  std::string output;
  while (!input.empty()) {
    if (input.compare(0, 3, "../") == 0) {
      input.erase(0, 3);
    } else if (input.compare(0, 2, "./") == 0) {
      input.erase(0, 2);
    } else if (input.compare(0, 3, "/./") == 0) {
      input.erase(0, 2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.compare(0, 4, "/../") == 0 || input == "/..") {
      input = input.size() == 3 ? "/" : input.substr(3);
      const std::size_t last = output.rfind('/');
      output.erase(last == std::string::npos ? 0 : last);
    } else if (input == "." || input == "..") {
      input.clear();
    } else {
      const std::size_t next = input.find('/', 1);
      output += input.substr(0, next);
      input.erase(0, next == std::string::npos ? input.size() : next);
    }
  }
  return output;
}

std::string Join(const UrlParts& parts) {
  return parts.scheme + parts.authority + parts.path + parts.query + parts.fragment;
}

}  // namespace

std::optional<std::string> FindRedirectTarget(std::string_view html) {
  constexpr std::string_view kProperty = "location.href";
  for (std::size_t at = html.find(kProperty); at != std::string_view::npos;
       at = html.find(kProperty, at + 1)) {
    std::size_t i = at + kProperty.size();
    while (i < html.size() && IsSpace(html[i])) ++i;
    if (i >= html.size() || html[i] != '=') continue;
    ++i;
    while (i < html.size() && IsSpace(html[i])) ++i;
    if (i >= html.size() || (html[i] != '\'' && html[i] != '"')) continue;
    const char quote = html[i];
    const std::size_t end = html.find(quote, i + 1);
    if (end == std::string_view::npos) continue;
    return std::string(html.substr(i + 1, end - i - 1));
  }
  return std::nullopt;
}

std::string FolderUrl(const std::string& folder) {
  std::string url = "file://";
  if (folder.empty() || folder[0] != '/') url += '/';
  url += folder;
  if (url.back() != '/') url += '/';
  return url;
}

std::string ResolveUrl(const std::string& base, const std::string& reference) {
  if (SchemeLength(reference) != 0) return reference;
  const UrlParts from = Split(base);
  UrlParts ref = Split(reference);
  UrlParts target;
  target.scheme = from.scheme;
  target.fragment = ref.fragment;
  if (!ref.authority.empty()) {
    target.authority = ref.authority;
    target.path = RemoveDotSegments(ref.path);
    target.query = ref.query;
    return Join(target);
  }
  target.authority = from.authority;
  if (ref.path.empty()) {
    target.path = from.path;
    target.query = ref.query.empty() ? from.query : ref.query;
  } else if (ref.path[0] == '/') {
    target.path = RemoveDotSegments(ref.path);
    target.query = ref.query;
  } else {
    const std::size_t slash = from.path.rfind('/');
    std::string merged;
    if (slash != std::string::npos) {
      merged = from.path.substr(0, slash + 1) + ref.path;
    } else {
      merged = (from.authority.empty() ? "" : "/") + ref.path;
    }
    target.path = RemoveDotSegments(merged);
    target.query = ref.query;
  }
  return Join(target);
}

}  // namespace probe
