// FlushFileBuffers through the C runtime's _commit; a write-through move.
#include <io.h>
#include <windows.h>

#include "platform/durable_file.h"
#include "platform/platform.h"

namespace platform {

bool FlushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  const int descriptor = _fileno(file);
  if (_commit(descriptor) == 0) return true;
  // A device or a pipe (NUL, a console) has nothing to flush.
  return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor))) != FILE_TYPE_DISK;
}

bool MoveFileReplacing(const std::string& from, const std::string& to) {
  // The C runtime takes narrow paths in the ANSI code page; so does this.
  const std::u16string source = NarrowToWide(from), target = NarrowToWide(to);
  return MoveFileExW(reinterpret_cast<const wchar_t*>(source.c_str()),
                     reinterpret_cast<const wchar_t*>(target.c_str()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

}  // namespace platform
