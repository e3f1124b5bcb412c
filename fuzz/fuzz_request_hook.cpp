// The request hook on arbitrary addresses against a small package index: an
// answer always hands over an entry's own bytes and type, never a copy.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/shell_state.h"
#include "engine_api/webview_api.h"
#include "fuzz/fuzz_support.h"
#include "package/package.h"
#include "package/request_hook.h"

namespace {

struct Answer {
  int mimeCalls = 0;
  int dataCalls = 0;
  const char* mime = nullptr;
  const void* buffer = nullptr;
  int length = -1;
};
Answer answer;

void WKE_CALL SetMimeType(wkeNetJob, const char* type) {
  ++answer.mimeCalls;
  answer.mime = type;
}
void WKE_CALL SetData(wkeNetJob, void* buffer, int length) {
  ++answer.dataCalls;
  answer.buffer = buffer;
  answer.length = length;
}

void Add(const std::string& key, const std::string& mime, const std::string& body) {
  vorlix::PackageEntry entry;
  entry.mimeType = mime;
  entry.length = static_cast<std::uint32_t>(body.size());
  entry.bytes.reset(new char[body.size() + 1]);
  std::memcpy(entry.bytes.get(), body.c_str(), body.size() + 1);
  vorlix::ProcessPackageIndex().Store(key, std::move(entry));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorlix::fuzz::QuietHost();
  vorlix::UsePackage = true;
  Add("index.html", "text/html", "<html></html>");
  Add("js/app.js", "application/javascript", "var a = 1;");
  Add("img/a b.png", "image/png", std::string("\x89PNG\0\0", 6));
  Add("empty.txt", "text/plain", "");
  vorlix::Wke().wkeNetSetMIMEType = SetMimeType;
  vorlix::Wke().wkeNetSetData = SetData;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The engine passes a zero-terminated text; an inner zero ends it early.
  const std::string url(reinterpret_cast<const char*>(data), size);
  answer = Answer{};
  const bool answered = vorlix::OnLoadUrlBegin(nullptr, nullptr, url.c_str(), nullptr);
  if (!answered) {
    if (answer.mimeCalls || answer.dataCalls) vorlix::fuzz::Fail("job touched without an answer");
    return 0;
  }
  if (answer.mimeCalls != 1 || answer.dataCalls != 1) vorlix::fuzz::Fail("answer not given exactly once");
  const vorlix::PackageEntry* match = nullptr;
  for (const auto* item : vorlix::ProcessPackageIndex().KeyOrder()) {
    if (item->second.bytes.get() == answer.buffer) match = &item->second;
  }
  if (!match) vorlix::fuzz::Fail("body is not an entry's own bytes");
  if (answer.mime != match->mimeType.c_str()) vorlix::fuzz::Fail("type is not the entry's own");
  if (answer.length != static_cast<int>(match->length)) vorlix::fuzz::Fail("length is not the entry's");
  return 0;
}
