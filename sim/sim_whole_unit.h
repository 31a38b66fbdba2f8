#pragma once

// A simulated unit as the editor meets it: one in-memory port, the unit's
// answers to the start-up's reads and to every write it acts on, its read
// and write sides one unit with its own edit buffer. The caller starts it
// (Start()) once it has set up what it wants.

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

  // Joins the read and write sides over the data as set up now, then starts
  // the unit's thread.
  void Start() {
    writes.Join(device);
    unit.Start();
  }

  std::shared_ptr<hid::MemoryPort> port;
  SimUnit unit;
  SimDevice device;
  SimWrites writes;
};
