// The editor's start-up against the simulated unit.
//
// Paced: one 64-byte report per millisecond in each direction, as
// full-speed USB interrupt transfers allow. Each read waits for the reply
// of the one before, so the floor is the number of reports that cross the
// wire until the start-up ends, times 1 ms. Prints the start-up time over
// that floor (target: at most 1.2).
//
// Unpaced: prints the wall time and the process CPU time of one start-up.

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "catalogue/model_catalogue.h"
#include "link/device_link.h"
#include "link/frame.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_threads.h"
#include "link/link_ui_state.h"
#include "link/receiver.h"
#include "link/sync_state.h"
#include "link/link_reset.h"
#include "platform/hid/hid_port.h"
#include "platform/hid/memory_port.h"
#include "sim/sim_device.h"
#include "sim/sim_unit.h"

namespace {

constexpr int kStartupSteps = 2059;
std::atomic<int> g_Steps{0};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int ReportsFor(size_t frameBytes) {
  return static_cast<int>((frameBytes + hid::kReportDataSize - 1) / hid::kReportDataSize);
}

struct RunResult {
  bool complete = false;
  double wallSeconds = 0;
  double cpuSeconds = 0;
  int reports = 0;  // both directions, up to the end of the start-up
};

RunResult RunStartup(bool paced) {
  ResetLinkState();
  ResetSyncState();
  ResetLinkUiState();
  ResetUserSlotLabels();
  g_ReceiveQueue.clear();
  g_Steps = 0;
  ResetLinkHooks();
  g_LinkHooks.stepLoadingProgress = [] { g_Steps.fetch_add(1); };

  auto port = std::make_shared<hid::MemoryPort>();
  SimUnit unit(port);
  SimDevice device(unit);
  device.InstallStartupReplies();
  unit.SetPaced(paced);
  g_DeviceLink.Attach(port);
  unit.Start();

  RunResult result;
  double cpu0 = CpuSeconds();
  auto t0 = std::chrono::steady_clock::now();
  StartLinkThreads();
  auto deadline = t0 + std::chrono::seconds(300);
  while (!(g_SyncComplete.load() == 1 && g_Steps.load() >= kStartupSteps) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  auto t1 = std::chrono::steady_clock::now();
  result.cpuSeconds = CpuSeconds() - cpu0;
  result.complete = g_SyncComplete.load() == 1;
  result.wallSeconds = std::chrono::duration<double>(t1 - t0).count();

  StopLink();
  JoinLinkThreads();
  unit.Stop();
  g_DeviceLink.Attach(nullptr);

  // Every request up to the last user-name read and its reply.
  for (const SimBytes& f : unit.Frames()) {
    const int code = f[4];
    if (code < 0x80 || code > 0x89) continue;
    result.reports += ReportsFor(f.size());
    SimBytes reply = device.StartupReply(f.data() + kFrameHeaderSize, FramePayloadLength(f.data()));
    if (!reply.empty()) result.reports += ReportsFor(reply.size() + kFrameOverhead);
  }
  ResetLinkHooks();
  return result;
}

}  // namespace

int main() {
  RunResult paced = RunStartup(true);
  if (!paced.complete) {
    std::printf("paced start-up did not complete\n");
    return 1;
  }
  double floor = paced.reports * 0.001;
  std::printf("paced start-up: %.3f s, floor %d reports x 1 ms = %.3f s, ratio %.3f (target <= 1.2)\n",
              paced.wallSeconds, paced.reports, floor, paced.wallSeconds / floor);

  RunResult unpaced = RunStartup(false);
  if (!unpaced.complete) {
    std::printf("unpaced start-up did not complete\n");
    return 1;
  }
  std::printf("unpaced start-up: %.3f s wall, %.3f s CPU\n", unpaced.wallSeconds,
              unpaced.cpuSeconds);
  return 0;
}
