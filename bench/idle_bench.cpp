// The editor at rest and the way from an edit to the wire.
//
// Runs the whole editor in this process against the simulated unit over the
// in-memory port (as the screenshot tool does), waits for the start-up to
// end, then measures with the window at 1x and at 2x its design size:
//
// - idle: the CPU time of the editor's own threads (the UI thread, the
//   link's threads and whatever threads the window system started for the
//   editor; not the simulated unit's nor this benchmark's) over 10 s of
//   nothing happening, as a percentage of one core;
// - idle with the save-preset dialog open, and with a notice open: the
//   same while the dialog the toolbar's save button opened waits for the
//   user, and while a message box the editor showed (the "IR import
//   successful!" notice) waits for its OK, each one's modal loop running
//   inside the handler that opened it;
// - with each idle figure, the frames composed over its 10 s (an editor at
//   rest composes none, whatever is open);
// - edit to frame: from the release of the state lock after an edit of a
//   module record to the arrival of its write at the unit, median and 90th
//   percentile over a few hundred edits made at random moments.
//
// Each figure is taken twice in the same run: as the editor runs now (the
// sender waits for a signal, the window paints on change) and with the
// earlier behaviour restored as the reference (the sender's bare 1 ms sleep,
// a full repaint on every tick of the 50 ms timer).
//
// Run it under Xvfb with the xcb platform to measure the real paint path:
//   xvfb-run -a -s "-screen 0 2560x1700x24" env QT_QPA_PLATFORM=xcb build-bench/bench/idle_bench

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ui_wait.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "editor/editor_main.h"
#include "editor/main_window_proc.h"
#include "editor/main_window_state.h"
#include "link/link_state.h"
#include "link/sender.h"
#include "platform/fs/program_folder.h"
#include "platform/hid/memory_port.h"
#include "platform/window/app.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "sim/sim_whole_unit.h"
#include "ui/compose.h"
#include "ui/repaint.h"

#ifndef KV_BENCH_EDITOR_DIR
#define KV_BENCH_EDITOR_DIR ""
#endif

namespace {

constexpr int kIdleSeconds = 10;
constexpr int kEdits = 300;
constexpr int kDelayIndex = ModuleDelay - 1;
constexpr int kDelayWriteCode = 0x90 + kDelayIndex;

std::set<long> Tasks() {
  std::set<long> out;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
    out.insert(std::stol(e.path().filename().string()));
  }
  return out;
}

// Nanoseconds a thread has run and the times it was put on a CPU (first
// and third fields of its schedstat).
struct RunStat {
  uint64_t ns = 0;
  uint64_t slices = 0;
};

RunStat ThreadRun(long tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  RunStat r;
  uint64_t waited = 0;
  in >> r.ns >> waited >> r.slices;
  return r;
}

std::string ThreadName(long tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// CPU time of every thread of the process not in excluded, by thread.
std::map<long, RunStat> EditorRun(const std::set<long>& excluded) {
  std::map<long, RunStat> out;
  for (long tid : Tasks()) {
    if (excluded.count(tid) == 0) out[tid] = ThreadRun(tid);
  }
  return out;
}

// The earlier behaviour (reference: the sender's bare 1 ms sleep, a full
// repaint on every tick) or the present one.
void SetReference(bool reference) {
  g_SenderWaitsForWork.store(!reference);
  RunOnUi([reference] { g_RepaintEveryTick = reference; });
}

struct Idle {
  double percent = 0;
  double senderWaitsPerSecond = 0;
  uint32_t framesComposed = 0;
  std::string byThread;  // the busiest threads
};

Idle IdleFigures(const std::set<long>& excluded) {
  std::this_thread::sleep_for(std::chrono::seconds(1));  // whatever the switch set off settles
  const auto before = EditorRun(excluded);
  const uint32_t waits = g_IdleWaits.load();
  uint32_t framesBefore = 0;
  RunOnUi([&] { framesBefore = g_FramesComposed; });
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  const auto after = EditorRun(excluded);
  uint32_t framesAfter = 0;
  RunOnUi([&] { framesAfter = g_FramesComposed; });
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  Idle out;
  out.framesComposed = framesAfter - framesBefore;
  struct Share {
    double percent;
    double runsPerSecond;
    std::string name;
    bool operator<(const Share& o) const { return percent < o.percent; }
  };
  std::vector<Share> threads;
  for (const auto& [tid, run] : after) {
    const auto b = before.find(tid);
    const RunStat was = b == before.end() ? RunStat{} : b->second;
    const double pct = 100.0 * static_cast<double>(run.ns - was.ns) / 1e9 / wall;
    out.percent += pct;
    const std::string name = tid == static_cast<long>(getpid()) ? "UI" : ThreadName(tid);
    threads.push_back({pct, static_cast<double>(run.slices - was.slices) / wall,
                       name + " " + std::to_string(tid)});
  }
  std::sort(threads.rbegin(), threads.rend());
  for (size_t i = 0; i < threads.size() && i < 4; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%s%s %.2f%% (%.0f runs/s)", i ? ", " : "",
                  threads[i].name.c_str(), threads[i].percent, threads[i].runsPerSecond);
    out.byThread += line;
  }
  out.senderWaitsPerSecond = static_cast<double>(g_IdleWaits.load() - waits) / wall;
  return out;
}

struct Latency {
  double median = 0;
  double p90 = 0;
  int lost = 0;
};

Latency EditToFrame(SimUnit& unit) {
  std::mt19937 random(16);
  std::uniform_int_distribution<int> pause(2000, 25000);  // microseconds between edits
  std::vector<double> ms;
  Latency out;
  for (int i = 0; i < kEdits; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    const int before = unit.CountFrames(kDelayWriteCode);
    std::chrono::steady_clock::time_point t0;
    {
      std::lock_guard lock(g_StateMutex);
      uint16_t& w = g_EditPreset.modules[kDelayIndex].words[0];
      w = static_cast<uint16_t>(w == 100 ? 101 : 100);
      t0 = std::chrono::steady_clock::now();
    }
    if (!unit.WaitForFrames(kDelayWriteCode, before + 1, 5000)) {
      ++out.lost;
      continue;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count());
    // The write's acknowledgement ends the sender's reply wait.
    while (g_AwaitingReply.load() != 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (ms.empty()) return out;
  std::sort(ms.begin(), ms.end());
  out.median = ms[ms.size() / 2];
  out.p90 = ms[ms.size() * 9 / 10];
  return out;
}

struct Figures {
  Idle idle1x[2];  // [0] reference, [1] now
  Idle idle2x[2];
  Idle dialog1x[2];  // with the save-preset dialog open
  Idle dialog2x[2];
  Idle notice1x[2];  // with a notice open
  Idle notice2x[2];
  Latency latency[2];
};

}  // namespace

int main(int argc, char** argv) {
  platform::CreateApplication(argc, argv);
  if (std::string(KV_BENCH_EDITOR_DIR).size() > 0 && chdir(KV_BENCH_EDITOR_DIR) != 0) {
    std::fprintf(stderr, "idle_bench: cannot enter %s\n", KV_BENCH_EDITOR_DIR);
    return 1;
  }
  // The editor measured is the one in that folder, with its artwork.
  if (std::string(KV_BENCH_EDITOR_DIR).size() > 0) platform::SetProgramFolder(KV_BENCH_EDITOR_DIR);
  platform::ScriptMessageAnswers({});

  SimWholeUnit sim;
  std::set<long> excluded = Tasks();
  const std::set<long> beforeUnit = excluded;
  sim.Start();
  // The unit's threads are the ones that came with it; the UI thread is
  // the only thread before it.
  std::set<long> after = Tasks();
  std::set<long> unitThreads;
  for (long t : after) {
    if (beforeUnit.count(t) == 0) unitThreads.insert(t);
  }
  excluded = unitThreads;

  Figures f;
  bool ok = false;
  std::thread bench([&] {
    excluded.insert(static_cast<long>(gettid()));
    const bool visible = UntilOnUi(
        [] { return g_SyncComplete.load() == 1 && platform::MainWindowVisible(); }, std::chrono::seconds(120));
    if (!visible) {
      platform::PostToUi([] { OnMainClose(); });
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (int mode = 0; mode < 2; ++mode) {
      SetReference(mode == 0);
      RunOnUi([] { platform::SetClientSize(platform::kDesignWidth, platform::kDesignHeight); });
      f.idle1x[mode] = IdleFigures(excluded);
      RunOnUi([] { platform::SetClientSize(2 * platform::kDesignWidth, 2 * platform::kDesignHeight); });
      f.idle2x[mode] = IdleFigures(excluded);
      RunOnUi([] { platform::SetClientSize(platform::kDesignWidth, platform::kDesignHeight); });
      f.latency[mode] = EditToFrame(sim.unit);
    }
    // The save-preset dialog, opened by a press on the toolbar's save
    // button; the call below runs inside the dialog's loop, after the press
    // that opened it.
    int cx = 0, cy = 0;
    RunOnUi([&] {
      int w = 0, h = 0;
      platform::GetClientSize(&w, &h);
      cx = 570 * w / platform::kDesignWidth;
      cy = 56 * h / platform::kDesignHeight;
      MainWndMouseMove(cx, cy);
    });
    platform::PostToUi([cx, cy] { MainWndLButtonDown(cx, cy); });
    RunOnUi([] {});
    for (int mode = 0; mode < 2; ++mode) {
      SetReference(mode == 0);
      RunOnUi([] { platform::SetClientSize(platform::kDesignWidth, platform::kDesignHeight); });
      f.dialog1x[mode] = IdleFigures(excluded);
      RunOnUi([] { platform::SetClientSize(2 * platform::kDesignWidth, 2 * platform::kDesignHeight); });
      f.dialog2x[mode] = IdleFigures(excluded);
    }
    SetReference(false);
    RunOnUi([] { platform::SetClientSize(platform::kDesignWidth, platform::kDesignHeight); });
    platform::CloseSaveDialog();
    RunOnUi([cx, cy] { MainWndLButtonUp(cx, cy); });
    // A notice left open until the editor closes (closing the editor ends
    // the box's loop). The call below runs inside that loop, after the
    // handler that opened the box: the box is open once it returns.
    platform::StopMessageScript();
    platform::PostToMainWindow(MsgUserFileResult, 0, 0);
    RunOnUi([] {});
    for (int mode = 0; mode < 2; ++mode) {
      SetReference(mode == 0);
      RunOnUi([] { platform::SetClientSize(platform::kDesignWidth, platform::kDesignHeight); });
      f.notice1x[mode] = IdleFigures(excluded);
      RunOnUi([] { platform::SetClientSize(2 * platform::kDesignWidth, 2 * platform::kDesignHeight); });
      f.notice2x[mode] = IdleFigures(excluded);
    }
    SetReference(false);
    ok = true;
    platform::PostToUi([] { OnMainClose(); });
  });
  RunEditor("", sim.port);
  bench.join();
  sim.writes.Stop();
  sim.unit.Stop();
  platform::DestroyApplication();
  if (!ok) {
    std::printf("idle_bench: the editor did not finish its start-up\n");
    return 1;
  }
  std::printf("idle CPU of the editor's threads (%% of one core, %d s):\n", kIdleSeconds);
  const char* const scales[6] = {"1x",
                                 "2x",
                                 "1x with the save-preset dialog open",
                                 "2x with the save-preset dialog open",
                                 "1x with a notice open",
                                 "2x with a notice open"};
  const Idle* const figures[6] = {f.idle1x, f.idle2x, f.dialog1x, f.dialog2x, f.notice1x,
                                  f.notice2x};
  for (int s = 0; s < 6; ++s) {
    const Idle* idle = figures[s];
    std::printf("  %s: reference %.2f%%, now %.2f%% (target <= 1%%); frames composed: "
                "reference %u, now %u (at rest: 0); sender's empty-cycle waits per second: "
                "reference %.0f, now %.0f\n",
                scales[s], idle[0].percent, idle[1].percent, idle[0].framesComposed,
                idle[1].framesComposed, idle[0].senderWaitsPerSecond,
                idle[1].senderWaitsPerSecond);
    std::printf("      reference: %s\n      now: %s\n", idle[0].byThread.c_str(),
                idle[1].byThread.c_str());
  }
  std::printf("edit to frame (%d edits): reference median %.3f ms p90 %.3f ms; "
              "now median %.3f ms p90 %.3f ms (target p90 < 2 ms)\n",
              kEdits, f.latency[0].median, f.latency[0].p90, f.latency[1].median,
              f.latency[1].p90);
  if (f.latency[0].lost + f.latency[1].lost > 0) {
    std::printf("edits whose write never arrived: %d\n", f.latency[0].lost + f.latency[1].lost);
  }
  return 0;
}
