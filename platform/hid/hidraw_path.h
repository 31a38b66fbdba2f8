#pragma once
// Whether a device path names a hidraw device, checked before the path is
// handed to hidapi (whose open does not survive every other kind of file).

#include <string>

namespace hid {

// True when path is a character device whose kernel subsystem is hidraw:
// the link sysRoot/dev/char/MAJOR:MINOR/subsystem ends in "hidraw". A
// missing path, a regular file, a directory and any other character device
// (/dev/null, /dev/zero) are not.
bool IsHidrawDevicePath(const std::string& path, const std::string& sysRoot = "/sys");

}  // namespace hid
