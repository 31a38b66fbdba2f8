#include "platform/fs/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace platform {

namespace {

// Writes every byte; false on the first failed write.
bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The folder part of a path with its separator ("" for a bare name).
std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Creates a new temporary file in folder (never one that exists); -1 when
// none can be made.
int CreateTemporary(const std::string& folder, std::string* name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = folder + ".kv-save-" + std::to_string(::getpid()) + "-" +
            std::to_string(counter.fetch_add(1)) + ".tmp";
    const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

int ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* bytes) {
  bytes->clear();
  // Not blocking: a named pipe is refused below instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return WholeFileCannotOpen;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return WholeFileCannotOpen;
  }
  if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return WholeFileTooLarge;
  }
  bytes->resize(static_cast<size_t>(info.st_size));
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
    return WholeFileReadFailed;
  }
  return WholeFileOk;
}

int SaveWholeFile(const std::string& givenPath, const uint8_t* bytes, size_t count) {
  if (givenPath.empty() || (!bytes && count)) return FileNotCreated;
  struct stat target {};
  const bool exists = ::stat(givenPath.c_str(), &target) == 0;
  if (exists && (!S_ISREG(target.st_mode) || ::access(givenPath.c_str(), W_OK) != 0)) {
    return FileNotCreated;
  }
  // A link to the file stays a link: the rename replaces the file it names.
  std::string path = givenPath;
  if (exists) {
    char* real = ::realpath(givenPath.c_str(), nullptr);
    if (real == nullptr) return FileNotCreated;
    path = real;
    std::free(real);
  }
  std::string temporary;
  const int fd = CreateTemporary(FolderOf(path), &temporary);
  if (fd < 0) return FileNotCreated;

  // A file-size limit makes the write fail instead of ending the program.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  const bool signalSet = ::sigaction(SIGXFSZ, &ignore, &previous) == 0;
  bool ok = WriteAll(fd, bytes, count);
  if (signalSet) ::sigaction(SIGXFSZ, &previous, nullptr);

  if (ok && exists) ok = ::fchmod(fd, target.st_mode & 07777) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return FileSaveFailed;
  }
  return FileSaved;
}

}  // namespace platform
