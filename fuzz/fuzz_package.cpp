// The package reader on arbitrary files: no crash, no leak, and no single
// allocation larger than the file could supply.
#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <fstream>

#include "fuzz/fuzz_support.h"
#include "package/package.h"
#include "tests/support/temp_dir.h"

namespace {

bool watching = false;
std::size_t largest = 0;

void OnMalloc(const volatile void*, std::size_t size) {
  if (watching && size > largest) largest = size;
}
void OnFree(const volatile void*) {}

vorlix::test::TempDir& Dir() {
  static vorlix::test::TempDir dir;
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorlix::fuzz::QuietHost();
  __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = Dir().file("source.dll");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) vorlix::fuzz::Fail("cannot write the package file");
  }
  vorlix::PackageIndex index;
  largest = 0;
  watching = true;
  vorlix::LoadPackageFile(path, index);
  watching = false;
  // Slack for the C stream's buffer and the index's bucket array.
  constexpr std::size_t kSlack = 64 * 1024;
  if (largest > size + kSlack) vorlix::fuzz::Fail("allocation beyond the file's size");
  std::size_t held = 0;
  for (const auto* item : index.KeyOrder()) {
    const vorlix::PackageEntry& entry = item->second;
    if (!entry.bytes || entry.bytes[entry.length] != '\0') vorlix::fuzz::Fail("entry without its closing zero");
    held += entry.length;
  }
  if (held > size) vorlix::fuzz::Fail("entries hold more bytes than the file");
  return 0;
}
