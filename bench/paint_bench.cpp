// A paint of the edit box's rectangle against a paint of the whole window.
//
// The main window shows a 1232 x 778 picture with fine detail, stretched to
// the client size by its paint handler, as the editor's does. Measured, at
// the device scale QT_SCALE_FACTOR gives (2 unless set) and at client sizes
// that are not the design size (and the design size itself):
//
// - BM_WholePaint: a repaint of the whole window, as the repaint timer's
//   tick asks for it;
// - BM_PartialPaint: the edit box closing, which asks the window to paint
//   the rectangle the box covered, and nothing else;
// - BM_NoPaint: the same turn of the message loop with nothing to paint,
//   the floor under both.
//
// The partial paint should cost a small fraction of the whole one. Each
// figure is the wall time and the CPU time of all the process's threads.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=ON -DKV_TESTS=OFF
//   cmake --build build-bench --target paint_bench
//   build-bench/bench/paint_bench                      (device scale 2)
//   QT_SCALE_FACTOR=1.5 build-bench/bench/paint_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/window/app.h"
#include "platform/window/canvas.h"
#include "platform/window/edit_box.h"
#include "platform/window/main_window.h"

namespace {

constexpr int kDesignWidth = platform::kDesignWidth;
constexpr int kDesignHeight = platform::kDesignHeight;

std::unique_ptr<platform::ImageCanvas> g_Picture;

// Stripes and dots one pixel wide over soft bands: every filter shows here.
void DrawPicture(platform::ImageCanvas& c) {
  for (int y = 0; y < kDesignHeight; y += 8) {
    const uint32_t grey = static_cast<uint32_t>(40 + (y * 3) % 180);
    c.FillRect(0, y, kDesignWidth, y + 8, grey | (grey << 8) | ((255 - grey) << 16));
  }
  for (int x = 0; x < kDesignWidth; x += 2) {
    c.FillRect(x, 0, x + 1, kDesignHeight, 0x203040 + (x % 7) * 0x101010);
  }
  for (int y = 0; y < kDesignHeight; y += 3) {
    const int x = (y * 7) % kDesignWidth;
    c.FillRect(x, y, x + 1, y + 1, 0xFFFFFF);
  }
}

void Paint() {
  int w = 0, h = 0;
  platform::GetClientSize(&w, &h);
  platform::PresentCanvas(*g_Picture, w, h);
}

// The window at this client size, shown and fully painted, with the edit
// box placed where a value label's box would be at that size.
void Prepare(int width, int height) {
  platform::SetClientSize(width, height);
  platform::SetEditBoxGeometry(width / 2, height / 2, 58 * width / kDesignWidth,
                               23 * height / kDesignHeight);
  platform::ShowEditBox(false);
  platform::InvalidateMainWindow();
  platform::PumpMessages();
}

void SetCounters(benchmark::State& state) {
  state.counters["device_scale"] = platform::MainWindowDeviceScale();
}

void BM_WholePaint(benchmark::State& state) {
  Prepare(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    platform::InvalidateMainWindow();
    platform::PumpMessages();
  }
  SetCounters(state);
}

void BM_PartialPaint(benchmark::State& state) {
  Prepare(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    platform::ShowEditBox(true);
    platform::PumpMessages();  // the box paints itself
    state.ResumeTiming();
    platform::ShowEditBox(false);
    platform::PumpMessages();  // the window paints what the box covered
  }
  SetCounters(state);
}

void BM_NoPaint(benchmark::State& state) {
  Prepare(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) platform::PumpMessages();
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({1233, 779})->Args({1540, 972})->Args({2 * kDesignWidth, 2 * kDesignHeight});
  b->Args({kDesignWidth, kDesignHeight});
  // Wall time, and the CPU time of every thread of the process: the window
  // system may spread a paint over threads of its own.
  b->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(BM_WholePaint)->Apply(Sizes);
BENCHMARK(BM_PartialPaint)->Apply(Sizes);
BENCHMARK(BM_NoPaint)->Args({1233, 779})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_SCALE_FACTOR", "2", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  platform::CreateApplication(argc, argv);
  g_Picture = std::make_unique<platform::ImageCanvas>(kDesignWidth, kDesignHeight);
  DrawPicture(*g_Picture);
  platform::WindowHandlers handlers;
  handlers.onPaint = Paint;
  platform::SetWindowHandlers(handlers);
  if (!platform::CreateMainWindow(u"paint_bench") || !platform::CreateEditBox()) return 1;
  platform::ShowMainWindow(true);
  platform::PumpMessages();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  platform::DestroyMainWindow();
  platform::PumpMessages();
  platform::SetWindowHandlers({});
  g_Picture.reset();
  platform::DestroyApplication();
  return 0;
}
