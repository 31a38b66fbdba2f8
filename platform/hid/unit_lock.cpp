#include "platform/hid/unit_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace hid {

UnitLock::~UnitLock() { Release(); }

UnitLock::UnitLock(UnitLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

UnitLock& UnitLock::operator=(UnitLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

UnitLockResult UnitLock::Take(const std::string& path) {
  Release();
  // Read-only is enough for flock; close-on-exec keeps the lock out of the
  // programs this one starts (the editor takes its own).
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return UnitLockResult::Unlockable;
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? UnitLockResult::InUse : UnitLockResult::Unlockable;
  }
  fd_ = fd;
  return UnitLockResult::Held;
}

void UnitLock::Release() {
  if (fd_ < 0) return;
  // Closing the only descriptor of the open file drops its lock.
  ::close(fd_);
  fd_ = -1;
}

}  // namespace hid
