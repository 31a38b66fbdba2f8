#pragma once

// A simulated unit as the editor meets it: one in-memory port, the unit's
// answers to the start-up's reads and to every write it acts on. The caller
// starts it (unit.Start()) once it has set up what it wants.

#include <memory>
#include <utility>

#include "platform/hid/memory_port.h"
#include "sim/sim_device.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"

struct SimWholeUnit {
  explicit SimWholeUnit(std::shared_ptr<hid::MemoryPort> p = std::make_shared<hid::MemoryPort>())
      : port(std::move(p)), unit(port), device(unit), writes(unit) {
    device.InstallStartupReplies();
    writes.Install();
  }

  std::shared_ptr<hid::MemoryPort> port;
  SimUnit unit;
  SimDevice device;
  SimWrites writes;
};
