// Puts new bytes in place of a file, either as the export did before its
// syncs (a temporary file renamed over the target, nothing synced) or
// through the export's own ReplacementFile. The power-cut tests record it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "bridge/replacement_file.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: replace_fixture TARGET SOURCE unsynced|replacement\n");
    return 2;
  }
  const std::string target = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (std::strcmp(argv[3], "unsynced") == 0) {
    const std::string temporary = target + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return 1;
    if (std::fclose(file) != 0) return 1;
    return std::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : 1;
  }
  vorlix::ReplacementFile file(target);
  return file.open() && file.write(bytes) && file.commit() ? 0 : 1;
}
