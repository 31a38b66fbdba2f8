#pragma once
// One program per unit. hidraw hands every input report to every reader, so
// two programs on one unit would read each other's replies and both write
// to it. Each of our programs takes this lock on the unit's device node
// before it opens the unit and keeps it for as long as it uses the unit: an
// exclusive advisory lock (flock) on the node itself, which the kernel
// drops when the process ends, however it ends.

#include <string>

namespace hid {

enum class UnitLockResult {
  Held,        // taken: this program holds the unit
  InUse,       // another program holds it
  Unlockable,  // the node cannot be opened to lock it (missing, refused): the
               // open of the unit that follows says why
};

class UnitLock {
 public:
  UnitLock() = default;
  ~UnitLock();
  UnitLock(UnitLock&& other) noexcept;
  UnitLock& operator=(UnitLock&& other) noexcept;
  UnitLock(const UnitLock&) = delete;
  UnitLock& operator=(const UnitLock&) = delete;

  // Takes the lock of the unit at path (any file will do, for tests), never
  // waiting; a lock held before is released first.
  UnitLockResult Take(const std::string& path);
  // Lets the unit go (another program may take it now).
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace hid
