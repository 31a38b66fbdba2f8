// A whole paint of the editor's window, as the editor makes it.
//
// Runs the whole editor in this process against the simulated unit over the
// in-memory port, waits for the start-up to end and the window to show,
// then measures on the UI thread, at the device scale QT_SCALE_FACTOR gives
// (2 unless set), a repaint of the whole window: the frame composed from
// the editor's pictures and stretched to the window's device pixels. At the
// design size and a whole-number scale each picture pixel becomes a square
// of device pixels; at the other client sizes the picture is scaled
// smoothly. Each figure is the wall time and the CPU time of all the
// process's threads per paint.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=ON -DKV_TESTS=OFF
//   cmake --build build-bench --target editor_paint_bench
//   build-bench/bench/editor_paint_bench                      (device scale 2)
//   QT_SCALE_FACTOR=1.5 build-bench/bench/editor_paint_bench

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/ui_wait.h"
#include "editor/editor_main.h"
#include "editor/main_window_proc.h"
#include "link/link_state.h"
#include "platform/fs/program_folder.h"
#include "platform/hid/memory_port.h"
#include "platform/window/app.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "sim/sim_whole_unit.h"
#include "ui/compose.h"

#ifndef KV_BENCH_EDITOR_DIR
#define KV_BENCH_EDITOR_DIR ""
#endif

namespace {

constexpr int kDesignWidth = platform::kDesignWidth;
constexpr int kDesignHeight = platform::kDesignHeight;

void BM_WholeEditorPaint(benchmark::State& state) {
  platform::SetClientSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  platform::InvalidateMainWindow();
  platform::PumpMessages();
  const uint32_t composed = g_FramesComposed;
  for (auto _ : state) {
    platform::InvalidateMainWindow();
    platform::PumpMessages();
  }
  state.counters["device_scale"] = platform::MainWindowDeviceScale();
  // Every paint of the whole window composes its frame.
  state.counters["frames_per_paint"] = benchmark::Counter(
      static_cast<double>(g_FramesComposed - composed) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_WholeEditorPaint)
    ->Args({kDesignWidth, kDesignHeight})
    ->Args({1233, 779})
    ->Args({1540, 972})
    ->Args({2 * kDesignWidth, 2 * kDesignHeight})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_SCALE_FACTOR", "2", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  platform::CreateApplication(argc, argv);
  // The editor measured is the one in that folder, with its artwork.
  if (std::string(KV_BENCH_EDITOR_DIR).size() > 0) {
    if (chdir(KV_BENCH_EDITOR_DIR) != 0) {
      std::fprintf(stderr, "editor_paint_bench: cannot enter %s\n", KV_BENCH_EDITOR_DIR);
      return 1;
    }
    platform::SetProgramFolder(KV_BENCH_EDITOR_DIR);
  }
  platform::ScriptMessageAnswers({});

  SimWholeUnit sim;
  sim.Start();

  std::atomic<bool> ran{false};
  std::thread driver([&] {
    const bool ready = UntilOnUi([] { return g_SyncComplete.load() == 1 && platform::MainWindowVisible(); },
                                 std::chrono::seconds(120));
    platform::PostToUi([ready, &ran] {
      if (ready) {
        benchmark::RunSpecifiedBenchmarks();
        ran.store(true);
      }
      OnMainClose();
    });
  });
  RunEditor("", sim.port);
  driver.join();
  benchmark::Shutdown();
  sim.writes.Stop();
  sim.unit.Stop();
  platform::StopMessageScript();
  platform::DestroyApplication();
  if (!ran.load()) {
    std::fprintf(stderr, "editor_paint_bench: the editor did not finish its start-up\n");
    return 1;
  }
  return 0;
}
