#pragma once
// The pieces that a whole-file save and a streamed file share: where the
// new file goes, the temporary file beside it, writes that a file-size
// limit fails instead of ending the program, and the flush and rename that
// put the temporary file in place. Internal to platform/fs.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {
namespace fs_detail {

// The file a save replaces or creates.
struct ReplaceTarget {
  std::string path;  // the file itself: links followed
  bool exists = false;
  mode_t mode = 0;  // permissions of the file that exists
};

// The folder part of a path with its separator ("" for a bare name).
std::string FolderOf(const std::string& path);

// Finds the file that a save to given replaces. An existing target must be
// a regular file that may be written; a link to it is followed (the link
// stays a link). A target that does not exist yet, or a link that names no
// file, is created where the last link of the chain points. False when
// there is nothing to save to.
bool ResolveReplaceTarget(const std::string& given, ReplaceTarget* target);

// Creates a new temporary file beside the target (never one that exists)
// and stores its name; -1 when none can be made.
int CreateTemporaryBeside(const ReplaceTarget& target, std::string* name);

// Writes every byte at offset (the file's current position when offset is
// negative); false on the first failed write. A file-size limit fails the
// write instead of ending the program.
bool WriteAllAt(int fd, const uint8_t* bytes, size_t count, off_t offset);

// Gives the temporary file the target's permissions, flushes it to the
// disk, closes it and renames it over the target. False when any step
// fails; the temporary file is then removed and the target is as it was.
// fd is closed in every case.
bool FinishReplace(int fd, const std::string& temporary, const ReplaceTarget& target);

// Closes fd and removes the temporary file.
void DiscardTemporary(int fd, const std::string& temporary);

}  // namespace fs_detail
}  // namespace platform
