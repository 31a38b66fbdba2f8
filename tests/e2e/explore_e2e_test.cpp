// A seeded random walk through the whole editor against the simulated unit,
// driven through the window system's own input path: pointer moves,
// presses, drags and wheel turns, keys, values typed into the edit box,
// resizes to odd sizes, a notice or the save-preset dialog opened and
// closed, and the unit's notifications (a knob turned, another preset, a
// page change), several of them often in one turn of the UI thread so that
// no tick of the repaint timer comes between them. At random moments the
// walk lets the editor come to rest and checks the window's own pixels,
// read back from the window in device pixels (and a grab of it): outside
// the edit box each equals the current composition stretched to the
// window, which covers every column and row of it. With a dialog open, an
// editor at rest composes nothing. One seed runs again at device scale 1.5
// (QT_SCALE_FACTOR; see CMakeLists.txt).
//
// The seeds below run with every test run. A longer walk:
//   KV_EXPLORE_SEEDS=100 KV_EXPLORE_STEPS=400 build-test/tests/e2e/explore_e2e_tests
//     --gtest_filter=*LongerWalk*
// (KV_EXPLORE_FIRST_SEED moves the first seed); under Xvfb with the xcb
// platform the pixels read are those of the backing store the X server is
// sent, and QT_SCALE_FACTOR=1.5 or 2 walks at that device scale:
//   xvfb-run -a -s "-screen 0 2560x1700x24" env QT_QPA_PLATFORM=xcb
//     build-test/tests/e2e/explore_e2e_tests   (one command line)

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "editor/main_window_proc.h"
#include "editor/main_window_state.h"
#include "link/link_state.h"
#include "link/sender.h"
#include "platform/window/canvas.h"
#include "platform/window/edit_box.h"
#include "platform/window/input_events.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "sim/sim_notify.h"
#include "tests/e2e/e2e_support.h"
#include "ui/back_buffer.h"
#include "ui/compose.h"
#include "ui/layout_tables.h"
#include "ui/param_slider.h"
#include "ui/repaint.h"

namespace {

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// Client sizes the walk resizes to: the design size and twice it, sizes
// whose scale truncates the stretched picture one pixel short of the
// window (1240, 783, 1256, 1559), and other odd ones.
constexpr int kSizes[][2] = {
    {1232, 778}, {2464, 1556}, {1240, 783}, {1233, 779}, {929, 587}, {1848, 583},
    {1256, 1559}, {617, 389},  {1301, 805}, {2001, 1299}, {1363, 787}, {1002, 1000},
};

// How the window's own pixels (device pixels, at the device scale the walk
// runs at) differ from the current composition stretched to the window;
// empty when they agree. The edit box, a child window, is left out while
// it is shown.
std::string WindowMismatch() {
  std::ostringstream out;
  OnUi([&] {
    int w = 0, h = 0;
    StretchedFrameSize(&w, &h);
    ComposeMainWindow();
    platform::ImageCanvas got(1, 1);
    if (!platform::ReadMainWindowPixels(got)) {
      out << "the window's pixels could not be read back";
      return;
    }
    const double scale = platform::MainWindowDeviceScale();
    auto device = [scale](int client) { return static_cast<int>(std::lround(client * scale)); };
    int cw = 0, ch = 0;
    platform::GetClientSize(&cw, &ch);
    const int dw = device(cw), dh = device(ch);
    if (got.Width() != dw || got.Height() != dh) {
      out << "read back " << got.Width() << "x" << got.Height() << " device pixels of a " << cw
          << "x" << ch << " window at device scale " << scale;
      return;
    }
    platform::ImageCanvas want(dw, dh);
    platform::StretchCanvas(*g_BackBufferBitmap, want, w, h, scale);
    int bx = 0, by = 0, bw = 0, bh = 0;
    if (platform::EditBoxVisible()) platform::GetEditBoxGeometry(&bx, &by, &bw, &bh);
    // A grab of the window, painted as a repaint would paint it, shows the
    // composition stretched to the client size.
    platform::ImageCanvas grab(cw, ch);
    if (!platform::GrabMainWindow(grab)) {
      out << "the window could not be grabbed";
      return;
    }
    platform::ImageCanvas wantGrab(cw, ch);
    platform::StretchCanvas(*g_BackBufferBitmap, wantGrab, w, h);
    int grabWrong = 0;
    for (int y = 0; y < ch; ++y) {
      for (int x = 0; x < cw; ++x) {
        if (x >= bx && x < bx + bw && y >= by && y < by + bh) continue;
        grabWrong += grab.Pixel(x, y) != wantGrab.Pixel(x, y);
      }
    }
    if (grabWrong != 0) out << grabWrong << " pixels of a grab differ; ";
    if (platform::SamePixels(got, want)) return;
    // The box's device pixels: every one its client rectangle touches.
    const int bl = static_cast<int>(std::floor(bx * scale));
    const int bt = static_cast<int>(std::floor(by * scale));
    const int br = static_cast<int>(std::ceil((bx + bw) * scale));
    const int bb = static_cast<int>(std::ceil((by + bh) * scale));
    const int pw = device(w), ph = device(h);
    int inside = 0, beyond = 0, fx = -1, fy = -1;
    for (int y = 0; y < dh; ++y) {
      for (int x = 0; x < dw; ++x) {
        if (x >= bl && x < br && y >= bt && y < bb) continue;
        if (got.Pixel(x, y) == want.Pixel(x, y)) continue;
        if (x < pw && y < ph) {
          if (inside++ == 0) {
            fx = x;
            fy = y;
          }
        } else {
          ++beyond;
        }
      }
    }
    if (inside + beyond == 0) return;
    // KV_EXPLORE_DUMP names a folder for the pictures of a mismatch.
    if (const char* dump = std::getenv("KV_EXPLORE_DUMP")) {
      static int n = 0;
      ++n;
      got.SavePng(std::string(dump) + "/got" + std::to_string(n) + ".png");
      want.SavePng(std::string(dump) + "/want" + std::to_string(n) + ".png");
      g_ShownPicture->SavePng(std::string(dump) + "/shown" + std::to_string(n) + ".png");
    }
    out << inside << " pixels of the picture differ";
    if (inside > 0) out << " (first at " << fx << "," << fy << ")";
    out << ", " << beyond << " beyond it, window " << cw << "x" << ch << ", picture " << w << "x"
        << h << ", device scale " << scale;
  });
  return out.str();
}

class ExploreE2eTest : public EditorAgainstSimTest {
 protected:
  // One action of the walk, run on the UI thread (ui) or on the walk's
  // own thread (walk).
  struct Action {
    std::string name;
    std::function<void()> ui;
    std::function<void()> walk;
  };

  bool Settle() {
    bool settled = false;
    OnUi([&] {
      for (int i = 0; i < 40 && FrameMayHaveChanged(); ++i) OnMainTimer(TimerRepaint);
      settled = !FrameMayHaveChanged();
    });
    return settled;
  }
  static bool ModalOpen() {
    bool open = false;
    OnUi([&] { open = platform::ModalDialogOpen(); });
    return open;
  }

  // Runs the UI actions in one turn of the UI thread. A modal dialog one
  // of them opens keeps that turn running in the dialog's loop: then the
  // walk goes on inside it (modalSteps) and closes it.
  std::string RunTurn(const std::vector<Action>& turn, std::mt19937& rng);

  std::string Walk(int seed, int steps);
  // Walks seeds from first on, steps each, from one start-up; what went
  // wrong, empty when nothing did.
  std::string Explore(int first, int seeds, int steps);
  std::vector<Action> NextTurn(std::mt19937& rng, bool* checkAfter);
  std::string RestAndCheck(const std::string& where);

  // Design-space points worth pointing at.
  void PickPoint(std::mt19937& rng, int* x, int* y);
  static void ToClientNow(int x, int y, int* cx, int* cy) { ToClient(x, y, cx, cy); }

  Action pendingRelease_;         // a press's release still to come
  std::vector<std::string> log_;  // the actions since the last check
  int steps_ = 0;
  int checks_ = 0;
  int modals_ = 0;
};

int Pick(std::mt19937& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

void ExploreE2eTest::PickPoint(std::mt19937& rng, int* x, int* y) {
  const int kind = Pick(rng, 10);
  int l = 0, t = 0, r = kDesignWidth, b = kDesignHeight;
  if (kind <= 2) {
    const ControlRect& c = g_ControlRects[Pick(rng, kControlRectCount)];
    l = c.left;
    t = c.top;
    r = c.right;
    b = c.bottom;
  } else if (kind == 3) {
    const LayoutRect& c = g_ButtonRects[Pick(rng, 14)];
    l = c.left;
    t = c.top;
    r = c.right;
    b = c.bottom;
  } else if (kind == 4 || kind == 5) {
    const ParamSlider s = Locked<ParamSlider>(
        [&] { return g_ParamSliders[Pick(rng, kInitialisedSliderCount)]; });
    if (kind == 4) {
      l = s.left;
      t = s.top;
      r = s.right;
      b = s.bottom;
    } else {  // its value label
      l = s.right + g_ValueLabelMargins[0];
      r = s.right + g_ValueLabelMargins[2];
      t = s.top - g_ValueLabelMargins[1];
      b = s.top + g_ValueLabelMargins[3];
    }
  } else if (kind == 6) {
    l = 1000;
    r = 1180;
    t = 170 + 23 * Pick(rng, 20);
    b = t + 23;
  } else if (kind == 7) {
    l = 380;
    r = 1000;
    t = 30;
    b = 80;
  }
  if (r <= l || b <= t || r > kDesignWidth + 40 || b > kDesignHeight + 40) {
    l = 0;
    t = 0;
    r = kDesignWidth;
    b = kDesignHeight;
  }
  *x = std::clamp(l + Pick(rng, r - l + 1), 0, kDesignWidth - 1);
  *y = std::clamp(t + Pick(rng, b - t + 1), 0, kDesignHeight - 1);
}

std::vector<ExploreE2eTest::Action> ExploreE2eTest::NextTurn(std::mt19937& rng, bool* checkAfter) {
  std::vector<Action> turn;
  // With the edit box open, often a value typed into it and Enter.
  bool boxOpen = false;
  OnUi([&] { boxOpen = platform::EditBoxVisible(); });
  if (boxOpen && Pick(rng, 5) < 3) {
    static const char16_t kValueChars[] = u"0123456789.-";
    std::u16string value;
    for (int i = 1 + Pick(rng, 4); i > 0; --i) value += kValueChars[Pick(rng, 12)];
    std::string name = "type \"";
    for (char16_t c : value) name += static_cast<char>(c);
    name += "\" and Enter";
    turn.push_back({name, [value] {
                      for (char16_t c : value) platform::DeliverChar(c);
                      platform::DeliverKey(platform::VkReturn, false);
                    }, nullptr});
  }
  const int count = 1 + Pick(rng, 4);
  for (int i = 0; i < count; ++i) {
    const int kind = Pick(rng, 100);
    int x = 0, y = 0;
    PickPoint(rng, &x, &y);
    char name[96];
    if (kind < 22) {
      std::snprintf(name, sizeof name, "move %d,%d", x, y);
      turn.push_back({name, [x, y] {
                        int cx = 0, cy = 0;
                        ToClientNow(x, y, &cx, &cy);
                        platform::DeliverPointerMove(cx, cy);
                      }, nullptr});
    } else if (kind < 34) {
      std::snprintf(name, sizeof name, "click %d,%d", x, y);
      turn.push_back({name, [x, y] {
                        int cx = 0, cy = 0;
                        ToClientNow(x, y, &cx, &cy);
                        platform::DeliverPointerMove(cx, cy);
                        platform::DeliverPointerPress(cx, cy);
                      }, nullptr});
      // The release in this turn or a later one.
      std::snprintf(name, sizeof name, "release %d,%d", x, y);
      Action release{name, [x, y] {
                       int cx = 0, cy = 0;
                       ToClientNow(x, y, &cx, &cy);
                       platform::DeliverPointerRelease(cx, cy);
                     }, nullptr};
      if (Pick(rng, 2) == 0) {
        turn.push_back(release);
      } else {
        pendingRelease_ = release;
      }
    } else if (kind < 40) {
      int x2 = 0, y2 = 0;
      PickPoint(rng, &x2, &y2);
      std::snprintf(name, sizeof name, "drag %d,%d to %d,%d", x, y, x2, y2);
      const int parts = 1 + Pick(rng, 4);
      turn.push_back({name, [x, y, x2, y2, parts] {
                        int cx = 0, cy = 0;
                        ToClientNow(x, y, &cx, &cy);
                        platform::DeliverPointerMove(cx, cy);
                        platform::DeliverPointerPress(cx, cy);
                        for (int p = 1; p <= parts; ++p) {
                          ToClientNow(x + (x2 - x) * p / parts, y + (y2 - y) * p / parts, &cx, &cy);
                          platform::DeliverPointerMove(cx, cy);
                        }
                        platform::DeliverPointerRelease(cx, cy);
                      }, nullptr});
    } else if (kind < 45) {
      const int delta = Pick(rng, 2) ? 120 : -120;
      std::snprintf(name, sizeof name, "wheel %d at %d,%d", delta, x, y);
      turn.push_back({name, [x, y, delta] {
                        int cx = 0, cy = 0;
                        ToClientNow(x, y, &cx, &cy);
                        platform::DeliverPointerMove(cx, cy);
                        platform::DeliverWheel(cx, cy, delta);
                      }, nullptr});
    } else if (kind < 55) {
      // Keys: typed into the edit box when it has the focus.
      static const char16_t kTyped[] = u"0123456789.-+/ xAk";
      const int k = Pick(rng, 10);
      if (k < 6) {
        const char16_t ch = kTyped[Pick(rng, 18)];
        std::snprintf(name, sizeof name, "type '%c'", static_cast<char>(ch));
        turn.push_back({name, [ch] { platform::DeliverChar(ch); }, nullptr});
      } else {
        static const int kKeys[] = {platform::VkReturn, platform::VkEscape, platform::VkBack,
                                    0x41};
        const int key = kKeys[k - 6];
        const bool ctrl = key == 0x41;
        std::snprintf(name, sizeof name, "key 0x%02X%s", key, ctrl ? " with Ctrl" : "");
        turn.push_back({name, [key, ctrl] { platform::DeliverKey(key, ctrl); }, nullptr});
      }
    } else if (kind < 60) {
      int w = 0, h = 0;
      if (Pick(rng, 3) == 0) {
        w = 600 + Pick(rng, 1865);
        h = 380 + Pick(rng, 1177);
      } else {
        const int s = Pick(rng, static_cast<int>(std::size(kSizes)));
        w = kSizes[s][0];
        h = kSizes[s][1];
      }
      std::snprintf(name, sizeof name, "resize to %dx%d", w, h);
      turn.push_back({name, [w, h] { platform::SetClientSize(w, h); }, nullptr});
    } else if (kind < 68) {
      std::snprintf(name, sizeof name, "tick");
      turn.push_back({name, [] { OnMainTimer(TimerRepaint); }, nullptr});
    } else if (kind < 88) {
      // The unit: a knob, another preset, another page.
      const int which = Pick(rng, 3);
      SimBytes payload;
      if (which == 0) {
        const int module = Pick(rng, 13);  // records 0x10 .. 0x1C
        if (module == ModuleToneCap - 1) continue;
        ModuleRecord rec = Locked<ModuleRecord>([module] { return g_EditPreset.modules[module]; });
        rec.words[Pick(rng, 4)] = static_cast<uint16_t>(Pick(rng, 101));
        rec.model = static_cast<uint8_t>(rec.model + 1);  // on the wire from 1
        rec.page = static_cast<uint8_t>(rec.page + 1);
        payload = SimModuleRecord(module, rec);
        std::snprintf(name, sizeof name, "unit: knob of module %d", module + 1);
      } else if (which == 1) {
        const int preset = Pick(rng, 255);
        payload = SimPresetChanged(preset);
        std::snprintf(name, sizeof name, "unit: preset %d", preset);
      } else {
        const int page = Pick(rng, 24);
        payload = SimPageChanged(page, Pick(rng, 3));
        std::snprintf(name, sizeof name, "unit: page %d", page);
      }
      turn.push_back({name, nullptr, [this, payload] { unit_.Notify(payload); }});
    } else if (kind < 92) {
      std::snprintf(name, sizeof name, "a notice");
      turn.push_back({name, [] {
                        // As the link posts it; the box opens in its own loop.
                        if (platform::IsBusy()) return;
                        platform::PostToMainWindow(MsgUserFileResult, 1, 0);
                      }, nullptr});
    } else if (kind < 95) {
      std::snprintf(name, sizeof name, "the save-preset dialog");
      turn.push_back({name, [] {
                        int cx = 0, cy = 0;
                        ToClientNow(570, 56, &cx, &cy);
                        platform::DeliverPointerMove(cx, cy);
                        platform::DeliverPointerPress(cx, cy);
                        platform::DeliverPointerRelease(cx, cy);
                      }, nullptr});
    } else {
      const int ms = Pick(rng, 120);
      std::snprintf(name, sizeof name, "wait %d ms", ms);
      turn.push_back({name, nullptr, [ms] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                      }});
    }
  }
  if (pendingRelease_.ui && Pick(rng, 2) == 0) {
    turn.push_back(pendingRelease_);
    pendingRelease_ = {};
  }
  *checkAfter = Pick(rng, 4) == 0;
  return turn;
}

std::string ExploreE2eTest::RunTurn(const std::vector<Action>& turn, std::mt19937& rng) {
  // Walk actions first (the unit's notifications, waits), then the UI ones
  // together in one turn.
  std::vector<Action> ui;
  for (const Action& a : turn) {
    log_.push_back(a.name);
    if (a.walk) a.walk();
    if (a.ui) ui.push_back(a);
  }
  if (ui.empty()) return "";
  auto done = std::make_shared<std::atomic<int>>(0);
  platform::PostToUi([ui, done] {
    for (const Action& a : ui) a.ui();
    done->store(1);
  });
  // The turn ends, or a dialog it opened waits for the user.
  while (!WaitFor([&] { return done->load() != 0; }, 50)) {
    if (!ModalOpen()) continue;
    ++modals_;
    log_.push_back("(a modal dialog is open)");
    // Inside the dialog's loop: the unit goes on, the timer ticks, the
    // window may be covered and uncovered; an editor with nothing else to
    // do composes nothing.
    for (int i = Pick(rng, 4); i > 0; --i) {
      if (Pick(rng, 2) == 0) {
        const SimBytes p = SimPresetChanged(Pick(rng, 255));
        log_.push_back("unit (dialog open): another preset");
        unit_.Notify(p);
      } else {
        log_.push_back("tick (dialog open)");
        OnUi([] { OnMainTimer(TimerRepaint); });
      }
    }
    if (Pick(rng, 3) == 0) {
      log_.push_back("rest (dialog open)");
      // The unit's reports handled and what they set off ended. Each report
      // closes the window's own dialogs (the save-preset dialog, not a
      // notice), and the handler that opened it then goes on.
      if (!EditorAtRest()) return "the editor never came to rest with a dialog open";
      bool atRest = false;
      WaitFor([&] {
        OnUi([&] { atRest = !FrameMayHaveChanged(); });
        return atRest;
      });
      if (!atRest) return "the picture never came to rest with a dialog open";
      if (!EditorAtRestWithADialogOpen(3)) return "the editor never came to rest with a dialog open";
      bool open = false;
      OnUi([&] {
        atRest = !FrameMayHaveChanged();
        open = platform::ModalDialogOpen();
      });
      if (open && !atRest) return "an editor with a dialog open composes frames";
    }
    log_.push_back("close the dialog");
    OnUi([] { platform::CloseModalDialog(); });
  }
  return "";
}

std::string ExploreE2eTest::RestAndCheck(const std::string& where) {
  ++checks_;
  // The unit's reports handled and what they set off ended, a read of the
  // link's own included.
  if (!EditorAtRest()) return "the editor never came to rest " + where;
  // A dialog a step opened through the link (a notice) is closed first; a
  // read of the link's own it held back then runs.
  for (int i = 0; i < 10 && ModalOpen(); ++i) {
    OnUi([] { platform::CloseModalDialog(); });
    if (!EditorAtRest()) return "the editor never came to rest after a dialog closed " + where;
  }
  if (!Settle()) return "the picture never came to rest " + where;
  const std::string m = WindowMismatch();
  if (m.empty()) return "";
  return where + ": " + m;
}

std::string ExploreE2eTest::Walk(int seed, int steps) {
  std::mt19937 rng(static_cast<uint32_t>(seed));
  log_.clear();
  for (int step = 0; step < steps; ++step) {
    bool check = false;
    const std::vector<Action> turn = NextTurn(rng, &check);
    const std::string ran = RunTurn(turn, rng);
    ++steps_;
    std::ostringstream where;
    where << "seed " << seed << " step " << step;
    if (ran.empty() && !check && step + 1 < steps) continue;
    std::string failed = ran.empty() ? ran : where.str() + ": " + ran;
    if (failed.empty()) {
      if (pendingRelease_.ui && step + 1 == steps) {
        RunTurn({pendingRelease_}, rng);
        pendingRelease_ = {};
      }
      failed = RestAndCheck(where.str());
    }
    if (!failed.empty()) {
      std::ostringstream out;
      out << failed << "\n  after:";
      for (const std::string& s : log_) out << " [" << s << "]";
      return out.str();
    }
    log_.clear();
  }
  return "";
}

std::string ExploreE2eTest::Explore(int first, int seeds, int steps) {
  const std::string shown = WaitUntilShown();
  if (!shown.empty()) return shown;
  // Real notices and dialogs; the choosers stay scripted (cancelled).
  platform::StopMessageScript();
  OnUi([] { platform::MoveMainWindow(0, 0); });
  if (const std::string m = RestAndCheck("after start-up"); !m.empty()) return m;
  std::string failures;
  for (int seed = first; seed < first + seeds; ++seed) {
    const std::string f = Walk(seed, steps);
    if (!f.empty()) failures += f + "\n";
    // The next seed starts from the design size with the button up.
    OnUi([] {
      platform::DeliverPointerRelease(0, 0);
      platform::SetClientSize(kDesignWidth, kDesignHeight);
    });
    for (int i = 0; i < 10 && ModalOpen(); ++i) OnUi([] { platform::CloseModalDialog(); });
  }
  std::printf("explored %d seeds from %d: %d steps, %d checks of the window's pixels, %d "
              "modal dialogs\n",
              seeds, first, steps_, checks_, modals_);
  return failures;
}

// The seeds of every test run, each in its own test.
class ExploreSeed : public ExploreE2eTest, public ::testing::WithParamInterface<int> {};

TEST_P(ExploreSeed, EveryPixelOfTheWindowIsTheCurrentPictureAfterRandomInput) {
  const int seed = GetParam();
  RunScenario([&] { return Explore(seed, 1, 60); });
}

INSTANTIATE_TEST_SUITE_P(Seeds, ExploreSeed, ::testing::Values(1, 2, 3));

// The longer walk, only when KV_EXPLORE_SEEDS asks for it.
TEST_F(ExploreE2eTest, LongerWalkWhenAskedFor) {
  if (EnvInt("KV_EXPLORE_SEEDS", 0) <= 0) GTEST_SKIP() << "set KV_EXPLORE_SEEDS for a longer walk";
  const int seeds = EnvInt("KV_EXPLORE_SEEDS", 0);
  const int first = EnvInt("KV_EXPLORE_FIRST_SEED", 1);
  const int steps = EnvInt("KV_EXPLORE_STEPS", 150);
  RunScenario([&] { return Explore(first, seeds, steps); });
}

}  // namespace
