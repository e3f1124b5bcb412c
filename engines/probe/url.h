// Addresses as a browser forms them: the start page's redirect target, the
// folder URL of the current directory, and relative references resolved
// against a page's URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace probe {

// The quoted target of the first `location.href = '...'` (or "...") in the
// page; none when the page has no such assignment.
std::optional<std::string> FindRedirectTarget(std::string_view html);

// "file://" URL of a folder given with forward slashes, ending in "/":
// "/tmp/x" gives "file:///tmp/x/", "C:/dir" gives "file:///C:/dir/".
std::string FolderUrl(const std::string& folder);

// `reference` resolved against `base` (RFC 3986 section 5.2 with dot-segment
// removal). A reference with a scheme is taken as it is.
std::string ResolveUrl(const std::string& base, const std::string& reference);

}  // namespace probe
