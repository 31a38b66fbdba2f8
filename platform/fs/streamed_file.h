#pragma once
// A file written piece by piece that replaces its target only once it is
// finished: the pieces go into a temporary file beside the target, and
// Commit flushes it to the disk and renames it over the target. A stream
// that is discarded, or whose commit fails, leaves the target as it was
// and no temporary file behind. The target is found as SaveWholeFile finds
// it (a link stays a link). Every write is checked; a file-size limit fails
// the write instead of ending the program. Paths are UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fs/replace_file.h"

namespace platform {

class StreamedFile {
 public:
  StreamedFile() = default;
  ~StreamedFile() { Discard(); }
  StreamedFile(const StreamedFile&) = delete;
  StreamedFile& operator=(const StreamedFile&) = delete;

  // Discards what is open, then creates the temporary file for path. False
  // when path cannot be written (not a regular file, not writable, no
  // folder) or the temporary file cannot be made.
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // Where the next Write goes.
  bool Seek(uint64_t offset);
  // Writes count bytes at the position and moves it past them. After a
  // failed write the stream can only be discarded.
  bool Write(const void* bytes, size_t count);
  // Puts the written file in place of the target. False when a write
  // failed before or the flush, close or rename fails: the target is then
  // as it was. The stream is closed either way.
  bool Commit();
  // Closes the stream and removes its temporary file.
  void Discard();

 private:
  int fd_ = -1;
  std::string temporary_;
  fs_detail::ReplaceTarget target_;
  uint64_t position_ = 0;
  bool failed_ = false;
};

}  // namespace platform
