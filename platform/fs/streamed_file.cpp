/*
 * Open picks the target and its temporary file, Seek and Write fill that file at position_, and
 * Commit or Discard ends the stream. An fd_ of -1 means closed. One failed write sets failed_,
 * which stays until Discard clears it.
 */
#include "platform/fs/streamed_file.h"

#include <sys/types.h>

#include <limits>

namespace platform {

bool StreamedFile::Open(const std::string& path) {
  Discard();
  if (!fs_detail::ResolveReplaceTarget(path, &target_)) return false;
  fd_ = fs_detail::CreateTemporaryBeside(target_, &temporary_);
  if (fd_ < 0) temporary_.clear();
  return fd_ >= 0;
}

bool StreamedFile::Seek(uint64_t offset) {
  if (fd_ < 0 || offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
  position_ = offset;
  return true;
}

bool StreamedFile::Write(const void* bytes, size_t count) {
  if (fd_ < 0 || failed_ || (!bytes && count)) return false;
  // Subtracting avoids an overflowing sum; position_ itself stays within off_t because Seek and
  // this test bound it.
  if (count > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) - position_ ||
      !fs_detail::WriteAllAt(fd_, static_cast<const uint8_t*>(bytes), count,
                             static_cast<off_t>(position_))) {
    failed_ = true;
    return false;
  }
  position_ += count;
  return true;
}

bool StreamedFile::Commit() {
  if (fd_ < 0) return false;
  if (failed_) {
    Discard();
    return false;
  }
  const bool ok = fs_detail::FinishReplace(fd_, temporary_, target_);
  // FinishReplace closed the descriptor even on failure, so a later Discard must not close it
  // again.
  fd_ = -1;
  temporary_.clear();
  position_ = 0;
  return ok;
}

void StreamedFile::Discard() {
  if (fd_ >= 0) fs_detail::DiscardTemporary(fd_, temporary_);
  fd_ = -1;
  temporary_.clear();
  position_ = 0;
  failed_ = false;
}

}  // namespace platform
