// The request hook: file:// addresses below a "source/" segment are looked up
// in the package index; everything else goes on as the engine would load it.
#include "package/request_hook.h"

#include "app/shell_state.h"
#include "bridge/text_conversion.h"
#include "package/entry_name.h"
#include "package/package.h"
#include "platform/c_edge.h"
#include "platform/platform.h"

namespace vorlix {

std::optional<std::string> PackageKeyForUrl(std::string_view url) {
  if (url.find("file://") == std::string_view::npos) return std::nullopt;
  const NormalizedName name = NormalizeEntryName(url.substr(0, url.find('?')));
  constexpr std::string_view kSourceFolder = "source/";
  const std::string::size_type source = name.key.find(kSourceFolder);
  if (source == std::string::npos) return std::nullopt;
  return name.key.substr(source + kSourceFolder.size());
}

namespace {

// The hook's work: true once the entry's type and bytes are handed over.
bool ServeFromPackage(const char* url, wkeNetJob job) {
  const std::string_view address = url ? url : "";
  platform::WriteDebuggerLine(u"OnLoadUrlBegin  " + NarrowToWide(address) + u"\r\n");
  if (!UsePackage) return false;
  const std::optional<std::string> key = PackageKeyForUrl(address);
  if (!key) return false;
  platform::WriteDebuggerLine(u"Url Loction  " + NarrowToWide(*key) + u"\r\n");

  const PackageEntry* entry = ProcessPackageIndex().Find(*key);
  if (!entry) return false;
  Wke().wkeNetSetMIMEType(job, entry->mimeType.c_str());
  // The engine reads the body straight from the entry, which lives as long
  // as the process.
  Wke().wkeNetSetData(job, entry->bytes.get(), static_cast<int>(entry->length));
  return true;
}

}  // namespace

bool WKE_CALL OnLoadUrlBegin(wkeWebView, void*, const char* url, wkeNetJob job) {
  // Nothing may unwind into the engine; a failure leaves the address to it.
  return platform::GuardCEdge([&] { return ServeFromPackage(url, job); }, [](const char*) { return false; });
}

}  // namespace vorlix
