#pragma once
// What every part of a fault exploration run holds (fault_explore_run.h
// lists the parts): the unit and the link's end of the port, the seed's
// random numbers, the folder of the run's files, and the run's record of
// its steps and of the problems it found.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/hid/memory_port.h"
#include "sim/fault_explore_tap_port.h"
#include "sim/fault_explore_terms.h"
#include "sim/sim_device.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"

namespace fault_explore {

struct Rig {
  Rig(uint64_t seed, std::string folder) : seed(seed), rng(seed), folder(std::move(folder)) {}

  uint64_t seed;
  std::mt19937_64 rng;
  std::string folder;
  // Numbers the names and bytes of the run's new presets and files.
  int tag = 0;

  std::vector<std::string> problems;
  std::ostringstream steps;

  std::shared_ptr<hid::MemoryPort> port;
  std::shared_ptr<TapPort> tap;
  std::unique_ptr<SimUnit> unit;
  std::unique_ptr<SimDevice> device;
  std::unique_ptr<SimWrites> writes;
  std::atomic<bool> vanished{false};
  // The frames the link had read from the unit when the step began.
  size_t tapMark = 0;

  // Random helpers.
  int Pick(int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }

  void Problem(const std::string& what) {
    std::ostringstream s;
    s << "seed " << seed << ": " << what << " [" << steps.str() << "]";
    problems.push_back(s.str());
    std::printf("%s\n", s.str().c_str());
    std::fflush(stdout);
  }
  // The step the run is in, for a run that never ends.
  void Progress() {
    std::printf("seed %llu at: %s\n", static_cast<unsigned long long>(seed), steps.str().c_str());
    std::fflush(stdout);
  }

  // The unit's edit buffer, a slot, its current preset now.
  PresetRecord UnitEdit() const {
    std::unique_lock<std::mutex> lock = writes->Lock();
    return writes->Memory().edit;
  }
  PresetRecord UnitSlot(int s) const {
    std::unique_lock<std::mutex> lock = writes->Lock();
    return writes->Memory().presets[s];
  }
  int UnitCurrent() const {
    std::unique_lock<std::mutex> lock = writes->Lock();
    return writes->Memory().current;
  }
  SimBytes UnitEditMerge() const {
    std::unique_lock<std::mutex> lock = writes->Lock();
    return SimBytes(writes->Memory().editMerge, writes->Memory().editMerge + kSimMergeBytes);
  }
  SimBytes UnitSlotMerge(int s) const {
    std::unique_lock<std::mutex> lock = writes->Lock();
    return SimBytes(writes->Memory().merge[s], writes->Memory().merge[s] + kSimMergeBytes);
  }
  // The reads of its edit buffer (0x87 part 1) the unit has received, from
  // its received frame from on.
  int EditBufferReads(size_t from) const {
    const std::vector<SimBytes> frames = unit->Payloads();
    int reads = 0;
    for (size_t i = from; i < frames.size(); ++i) {
      reads += frames[i].size() > 1 && frames[i][0] == 0x87 && frames[i][1] == 1 ? 1 : 0;
    }
    return reads;
  }
  // The unit's capture kind of capture slot c (0 .. 49), -1 none.
  int UnitCaptureKind(int c) const {
    std::unique_lock<std::mutex> lock = writes->Lock();
    const uint8_t kind = device->Data().toneCapKinds[c];
    return kind <= 2 ? kind : -1;
  }
};

}  // namespace fault_explore
