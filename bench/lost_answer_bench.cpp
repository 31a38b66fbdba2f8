// A knob dragged for 3 s while one answer of its write is lost.
//
// Runs the link against the simulated unit over the in-memory port, paced
// as full-speed USB (one 64-byte report per millisecond each way), without
// the window. After the start-up, the user drags a knob of DELAY: its word
// takes a new value every 20 ms for 3 s (150 values). The unit drops its
// answer to the first write of DELAY's record that reaches it 0.5 s into the
// drag. The drag is made kDrags times, the link at rest between them.
//
// Printed, from the frames as the unit received them:
// - the longest gap between two frames of DELAY's write on the wire during
//   a drag (from the drag's first edit to its last frame), and between two
//   of them that carried a new value (a repeat of the same value aside);
// - from an edit made after the lost answer to the unit having it (the
//   arrival of a frame carrying that value or a later one of the drag),
//   median and 90th percentile over all drags;
// - how many of the drag's values reached the unit (a value the user
//   passed before the sender wrote it never goes out).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "link/device_link.h"
#include "link/link_hooks.h"
#include "link/link_reset.h"
#include "link/link_state.h"
#include "link/link_threads.h"
#include "link/link_ui_state.h"
#include "link/receiver.h"
#include "link/sync_state.h"
#include "sim/sim_whole_unit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDrags = 5;
constexpr int kSteps = 150;
constexpr auto kStep = std::chrono::milliseconds(20);
constexpr auto kDropAfter = std::chrono::milliseconds(500);
constexpr auto kRest = std::chrono::milliseconds(2500);
constexpr int kKnobIndex = ModuleDelay - 1;
constexpr int kKnobWord = 0;
constexpr int kWriteCode = 0x90 + kKnobIndex;

// A frame of the write as the unit received it.
struct Arrival {
  Clock::time_point at;
  uint16_t value;
};

// What the unit saw of one drag (its thread fills it, under mu).
struct Wire {
  std::mutex mu;
  std::vector<Arrival> arrivals;
  Clock::time_point droppedAt{};
  bool dropped = false;
};

uint16_t WordOf(const SimBytes& payload) {
  constexpr size_t at = 1 + offsetof(ModuleRecord, words) + 2 * kKnobWord;
  uint16_t w = 0;
  if (payload.size() >= at + 2) std::memcpy(&w, payload.data() + at, sizeof w);
  return w;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct DragFigures {
  double longestGapMs = 0;
  double longestNewValueGapMs = 0;
  int valuesSent = 0;
  std::vector<double> afterLossMs;  // edit to unit, for the edits after the lost answer
  int neverArrived = 0;
};

DragFigures Drag(SimWholeUnit& sim, int drag) {
  auto wire = std::make_shared<Wire>();
  SimUnit& unit = sim.unit;
  // Every frame of the write is recorded as it arrives (the test never
  // matches, so the record stays until cleared) ...
  unit.BeforeReply(kWriteCode, [wire](const SimBytes& payload) {
    std::lock_guard<std::mutex> lock(wire->mu);
    wire->arrivals.push_back({Clock::now(), WordOf(payload)});
    return false;
  }, [](SimUnit&) {});
  const uint16_t base = static_cast<uint16_t>(1000 * (drag + 1));
  const Clock::time_point start = Clock::now();
  // ... and the answer to the first one from kDropAfter on is lost.
  unit.BeforeReply(kWriteCode, [start](const SimBytes&) { return Clock::now() - start >= kDropAfter; },
                   [wire](SimUnit& u) {
                     u.DropReplies(1);
                     std::lock_guard<std::mutex> lock(wire->mu);
                     wire->droppedAt = Clock::now();
                     wire->dropped = true;
                   });
  std::vector<Clock::time_point> edits(kSteps);
  for (int s = 0; s < kSteps; ++s) {
    std::this_thread::sleep_until(start + s * kStep);
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditPreset.modules[kKnobIndex].words[kKnobWord] = static_cast<uint16_t>(base + s);
    edits[s] = Clock::now();
  }
  std::this_thread::sleep_for(kRest);
  unit.ClearBeforeReply();

  DragFigures f;
  std::lock_guard<std::mutex> lock(wire->mu);
  std::set<uint16_t> values;
  Clock::time_point last = start;
  Clock::time_point lastNew = start;
  for (const Arrival& a : wire->arrivals) {
    if (a.value < base || a.value >= base + kSteps) continue;  // not this drag's
    f.longestGapMs = std::max(f.longestGapMs, Ms(a.at - last));
    last = a.at;
    if (values.insert(a.value).second) {
      f.longestNewValueGapMs = std::max(f.longestNewValueGapMs, Ms(a.at - lastNew));
      lastNew = a.at;
    }
  }
  f.valuesSent = static_cast<int>(values.size());
  if (!wire->dropped) return f;
  for (int s = 0; s < kSteps; ++s) {
    if (edits[s] < wire->droppedAt) continue;
    const uint16_t v = static_cast<uint16_t>(base + s);
    auto it = std::find_if(wire->arrivals.begin(), wire->arrivals.end(),
                           [&](const Arrival& a) { return a.at >= edits[s] && a.value >= v && a.value < base + kSteps; });
    if (it == wire->arrivals.end()) {
      ++f.neverArrived;
    } else {
      f.afterLossMs.push_back(Ms(it->at - edits[s]));
    }
  }
  return f;
}

double Percentile(std::vector<double> v, int p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, v.size() * static_cast<size_t>(p) / 100)];
}

}  // namespace

int main() {
  ResetLinkState();
  ResetSyncState();
  ResetLinkUiState();
  ResetUserSlotLabels();
  ResetLinkHooks();
  g_ReceiveQueue.clear();

  SimWholeUnit sim;
  sim.Start();
  g_DeviceLink.Attach(sim.port);
  StartLinkThreads();
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
  while (g_SyncComplete.load() != 1 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (g_SyncComplete.load() != 1) {
    std::printf("lost_answer_bench: the start-up did not end\n");
    return 1;
  }
  sim.unit.SetPaced(true);
  std::this_thread::sleep_for(kRest);
  sim.unit.ClearRecords();

  std::vector<DragFigures> drags;
  for (int d = 0; d < kDrags; ++d) drags.push_back(Drag(sim, d));

  StopLink();
  JoinLinkThreads();
  sim.writes.Stop();
  sim.unit.Stop();
  g_DeviceLink.Attach(nullptr);

  std::vector<double> afterLoss;
  int never = 0;
  std::printf("a 3 s drag of DELAY's word (%d values, one each 20 ms), the answer to one of its writes lost "
              "0.5 s in; paced at 1 report/ms; %d drags:\n",
              kSteps, kDrags);
  for (int d = 0; d < kDrags; ++d) {
    const DragFigures& f = drags[d];
    std::printf("  drag %d: longest gap between writes %.0f ms (between new values %.0f ms), values sent %d of %d\n",
                d + 1, f.longestGapMs, f.longestNewValueGapMs, f.valuesSent, kSteps);
    afterLoss.insert(afterLoss.end(), f.afterLossMs.begin(), f.afterLossMs.end());
    never += f.neverArrived;
  }
  double longest = 0;
  double longestNew = 0;
  double values = 0;
  for (const DragFigures& f : drags) {
    longest = std::max(longest, f.longestGapMs);
    longestNew = std::max(longestNew, f.longestNewValueGapMs);
    values += f.valuesSent;
  }
  std::printf("longest gap between two writes of the code: %.0f ms; between two new values: %.0f ms\n", longest,
              longestNew);
  std::printf("edit to the unit after the lost answer (%zu edits): median %.0f ms, p90 %.0f ms\n",
              afterLoss.size(), Percentile(afterLoss, 50), Percentile(afterLoss, 90));
  std::printf("values sent per drag: %.1f of %d\n", values / kDrags, kSteps);
  if (never > 0) std::printf("edits whose value never reached the unit: %d\n", never);
  return 0;
}
