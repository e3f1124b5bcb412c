// A written file, and the name it is moved to, made to survive a power cut
// before the caller reports them done: the system may keep both in memory
// for seconds, and a file renamed before its data reached the disk can come
// back empty.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// The stream's bytes on the disk: its buffer flushed, then the file synced
// (fsync; Windows: FlushFileBuffers). False when either fails; a pipe or a
// device, which has nothing to sync, is done once flushed.
bool FlushToDisk(std::FILE* file);

// Moves the file `from` over `to` in one step, replacing an existing `to`,
// and returns once the move is on the disk: on Linux the folder that holds
// `to` is synced after the rename, which is what records the new name; on
// Windows the move is made with MOVEFILE_WRITE_THROUGH. Both paths in the C
// runtime's form (see NativePathFromNarrow). POSIX rename replaces; the
// Windows C runtime's rename refuses an existing target.
bool MoveFileReplacing(const std::string& from, const std::string& to);

}  // namespace platform
