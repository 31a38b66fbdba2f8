#include "platform/fs/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/replace_file.h"

namespace platform {

namespace {

// Opens the regular file at path for reading only; -1 for anything else.
// Its size goes to *size.
int OpenRegularFile(const std::string& path, uint64_t* size) {
  // Not blocking: a named pipe is refused below instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    ::close(fd);
    return -1;
  }
  *size = static_cast<uint64_t>(info.st_size);
  return fd;
}

// Reads bytes->size() bytes from the start of fd and closes it; false when
// the file ends first or a read fails (*bytes emptied then).
bool ReadAllAndClose(int fd, std::vector<uint8_t>* bytes) {
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (done != bytes->size()) {
    bytes->clear();
    return false;
  }
  return true;
}

}  // namespace

int ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* bytes) {
  bytes->clear();
  uint64_t size = 0;
  const int fd = OpenRegularFile(path, &size);
  if (fd < 0) return WholeFileCannotOpen;
  if (size > maxBytes) {
    ::close(fd);
    return WholeFileTooLarge;
  }
  bytes->resize(static_cast<size_t>(size));
  return ReadAllAndClose(fd, bytes) ? WholeFileOk : WholeFileReadFailed;
}

std::FILE* OpenRegularFileForRead(const std::string& path, uint64_t* fileSize) {
  *fileSize = 0;
  uint64_t size = 0;
  const int fd = OpenRegularFile(path, &size);
  if (fd < 0) return nullptr;
  // Reads of a regular file wait for the disk as ever; the flag only kept
  // the open from waiting on a pipe.
  const int flags = ::fcntl(fd, F_GETFL);
  std::FILE* f = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "rb") : nullptr;
  if (!f) {
    ::close(fd);
    return nullptr;
  }
  *fileSize = size;
  return f;
}

int SaveWholeFile(const std::string& path, const uint8_t* bytes, size_t count) {
  if (!bytes && count) return FileNotCreated;
  fs_detail::ReplaceTarget target;
  if (!fs_detail::ResolveReplaceTarget(path, &target)) return FileNotCreated;
  std::string temporary;
  const int fd = fs_detail::CreateTemporaryBeside(target, &temporary);
  if (fd < 0) return FileNotCreated;
  if (!fs_detail::WriteAllAt(fd, bytes, count, -1)) {
    fs_detail::DiscardTemporary(fd, temporary);
    return FileSaveFailed;
  }
  return fs_detail::FinishReplace(fd, temporary, target) ? FileSaved : FileSaveFailed;
}

bool CanReplaceFile(const std::string& path) {
  fs_detail::ReplaceTarget target;
  if (!fs_detail::ResolveReplaceTarget(path, &target)) return false;
  const std::string folder = fs_detail::FolderOf(target.path);
  return ::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) ==
         0;
}

}  // namespace platform
