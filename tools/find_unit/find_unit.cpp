// Prints the device path of the first connected unit (vendor 0x0483,
// product 0x5703, version 200), the argument the editor expects on its
// command line. Exits 1 and prints nothing when no unit is connected.

#include <cstdio>

#include "platform/hid/hid_port.h"

int main() {
  for (const hid::DeviceInfo& d : hid::Enumerate(0x0483, 0x5703)) {
    if (d.releaseNumber != 200) continue;
    std::printf("%s\n", d.path.c_str());
    return 0;
  }
  return 1;
}
