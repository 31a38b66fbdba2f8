/*
 * Judges a path by its file type and device numbers, not its name, using the subsystem link in
 * sysfs.
 */
#include "platform/hid/hidraw_path.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>

namespace hid {

bool IsHidrawDevicePath(const std::string& path, const std::string& sysRoot) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const std::string link = sysRoot + "/dev/char/" + std::to_string(major(st.st_rdev)) + ":" +
                           std::to_string(minor(st.st_rdev)) + "/subsystem";
  char target[PATH_MAX];
  const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return false;
  // readlink adds no terminating zero, so n sets the length.
  const std::string subsystem(target, static_cast<size_t>(n));
  // "../../../../class/hidraw" leaves "hidraw"; a target without a slash is compared whole.
  const size_t cut = subsystem.find_last_of('/');
  return subsystem.substr(cut == std::string::npos ? 0 : cut + 1) == "hidraw";
}

}  // namespace hid
