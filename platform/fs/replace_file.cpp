#include "platform/fs/replace_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace fs_detail {

namespace {

// Links followed before a chain counts as a loop.
constexpr int kMaxLinkHops = 40;

// What the link at path names, or "" when it cannot be read.
std::string ReadLink(const std::string& path) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return std::string();
  return std::string(buffer, static_cast<size_t>(n));
}

// SIGXFSZ ignored while at least one write runs, on any thread: the first
// write in sets it, the last one out puts the previous handling back.
std::mutex g_SignalMutex;
int g_SignalWriters = 0;
bool g_SignalSet = false;
struct sigaction g_SignalPrevious {};

class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    std::lock_guard<std::mutex> lock(g_SignalMutex);
    if (g_SignalWriters++ == 0) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      g_SignalSet = ::sigaction(SIGXFSZ, &ignore, &g_SignalPrevious) == 0;
    }
  }
  ~FileSizeSignalIgnored() {
    std::lock_guard<std::mutex> lock(g_SignalMutex);
    if (--g_SignalWriters == 0 && g_SignalSet) ::sigaction(SIGXFSZ, &g_SignalPrevious, nullptr);
  }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
};

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool ResolveReplaceTarget(const std::string& given, ReplaceTarget* target) {
  *target = ReplaceTarget();
  if (given.empty()) return false;
  struct stat info {};
  if (::stat(given.c_str(), &info) == 0) {
    // Asked as the effective user, who makes the save, not the real one.
    if (!S_ISREG(info.st_mode) || ::faccessat(AT_FDCWD, given.c_str(), W_OK, AT_EACCESS) != 0) {
      return false;
    }
    char* real = ::realpath(given.c_str(), nullptr);
    if (real == nullptr) return false;
    target->path = real;
    std::free(real);
    target->exists = true;
    target->mode = info.st_mode & 07777;
    return true;
  }
  if (errno != ENOENT) return false;
  // Nothing there: a new file, or a link (a chain of them) naming no file,
  // which is then created where the last link points.
  std::string path = given;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
      if (errno != ENOENT) return false;
      target->path = path;
      return true;
    }
    if (!S_ISLNK(link.st_mode)) return false;  // it appeared meanwhile
    const std::string next = ReadLink(path);
    if (next.empty()) return false;
    path = next.front() == '/' ? next : FolderOf(path) + next;
  }
  return false;
}

int CreateTemporaryBeside(const ReplaceTarget& target, std::string* name) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOf(target.path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = folder + ".kv-save-" + std::to_string(::getpid()) + "-" +
            std::to_string(counter.fetch_add(1)) + ".tmp";
    const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAllAt(int fd, const uint8_t* bytes, size_t count, off_t offset) {
  FileSizeSignalIgnored guard;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = offset < 0 ? ::write(fd, bytes + done, count - done)
                                 : ::pwrite(fd, bytes + done, count - done,
                                            offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool FinishReplace(int fd, const std::string& temporary, const ReplaceTarget& target) {
  bool ok = !target.exists || ::fchmod(fd, target.mode) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(temporary.c_str(), target.path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

void DiscardTemporary(int fd, const std::string& temporary) {
  if (fd >= 0) ::close(fd);
  if (!temporary.empty()) ::unlink(temporary.c_str());
}

}  // namespace fs_detail
}  // namespace platform
