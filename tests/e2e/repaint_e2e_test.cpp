// Painting on change, in the whole editor against the simulated unit: after
// every notification of the unit and every pointer event (and key) of a
// table, the
// picture the window shows after the next tick of the repaint timer is the
// one that painting on every tick gives (a frame composed right then); an
// editor at rest composes nothing, however often the sender walks its
// cycle; and once at rest the window's own pixels, read back from the
// window in device pixels, are the current composition stretched to them,
// also after a hover and a press with no tick between them and after the
// value edit box has come and gone. The window-pixel tests run again at
// device scales 1.5 and 2 (QT_SCALE_FACTOR; see CMakeLists.txt). The editor
// runs its message loop on this thread; the scenario drives it from a
// second thread.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "tests/e2e/e2e_support.h"
#include "editor/editor_main.h"
#include "entry/box_placement.h"
#include "entry/value_edit_box.h"
#include "editor/main_window_proc.h"
#include "editor/main_window_state.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/sender.h"
#include "platform/hid/memory_port.h"
#include "platform/window/app.h"
#include "platform/window/canvas.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/main_window.h"
#include "platform/window/edit_box.h"
#include "platform/window/input_events.h"
#include "platform/window/message_box.h"
#include "sim/sim_device.h"
#include "sim/sim_notify.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "ui/back_buffer.h"
#include "ui/compose.h"
#include "ui/layout_tables.h"
#include "ui/param_slider.h"
#include "ui/repaint.h"

namespace {

// A pointer event of the table, in design coordinates, or a key (the
// pointer stays where the step before left it).
enum PointerKind { PointerMove, PointerClick, PointerWheelDown, PointerCtrlA, PointerEscape };
struct PointerCase {
  const char* name;
  PointerKind kind;
  int x;
  int y;
};

int Mid(int a, int b) { return (a + b) / 2; }

// How two reads of the window differ, every device pixel compared; empty
// when they are the same.
std::string PixelsThatDiffer(const platform::ImageCanvas& a, const platform::ImageCanvas& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) {
    return "sizes " + std::to_string(a.Width()) + "x" + std::to_string(a.Height()) + " and " +
           std::to_string(b.Width()) + "x" + std::to_string(b.Height());
  }
  if (platform::SamePixels(a, b)) return "";
  int n = 0, most = 0, fx = -1, fy = -1;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const uint32_t p = a.Pixel(x, y), q = b.Pixel(x, y);
      if (p == q) continue;
      if (n++ == 0) {
        fx = x;
        fy = y;
      }
      for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
        most = std::max(most, std::abs(d));
      }
    }
  }
  if (n == 0) return "";
  return std::to_string(n) + " pixels differ by up to " + std::to_string(most) +
         " levels, the first at " + std::to_string(fx) + "," + std::to_string(fy);
}

class RepaintE2eTest : public EditorAgainstSimTest {
 protected:
  // Ticks until the picture is at rest; false when it never is.
  bool Settle() {
    bool settled = false;
    OnUi([&] {
      for (int i = 0; i < 20 && FrameMayHaveChanged(); ++i) OnMainTimer(TimerRepaint);
      settled = !FrameMayHaveChanged();
    });
    return settled;
  }

  // Sends the notifications and waits until the editor has handled them: a
  // keep-alive sent after them has been answered.
  bool Notify(const std::vector<SimBytes>& payloads) {
    for (const SimBytes& p : payloads) unit_.Notify(p);
    return UnitFramesHandled();
  }

  bool Pointer(const PointerCase& c) {
    int cx = 0, cy = 0;
    bool ok = true;
    if (c.kind == PointerMove || c.kind == PointerClick || c.kind == PointerWheelDown) {
      ok = MoveTo(c.x, c.y, &cx, &cy);
    } else {
      ok = OnUi([&] { ToClient(c.x, c.y, &cx, &cy); });
    }
    if (c.kind == PointerClick) {
      ok = ok && OnUi([&] { MainWndLButtonDown(cx, cy); });
      ok = ok && OnUi([&] { MainWndLButtonUp(cx, cy); });
    } else if (c.kind == PointerWheelDown) {
      ok = ok && OnUi([&] { MainWndMouseWheel(cx, cy, -120); });
    } else if (c.kind == PointerCtrlA) {
      ok = ok && OnUi([&] { OnMainKeyDown(0x41, true); });
    } else if (c.kind == PointerEscape) {
      ok = ok && OnUi([&] { OnMainKeyDown(platform::VkEscape, false); });
    }
    return ok;
  }

  // The next tick, then the frame painting on every tick would show now:
  // true when the window shows that frame. *changed: whether the tick's
  // picture differs from the one shown before the step.
  bool NextPictureIsTheEveryTickOne(const platform::ImageCanvas& before, bool* changed) {
    bool same = false;
    OnUi([&] {
      OnMainTimer(TimerRepaint);
      *changed = !platform::SamePixels(before, *g_ShownPicture);
      ComposeMainWindow();
      same = platform::SamePixels(*g_ShownPicture, *g_BackBufferBitmap);
    });
    return same;
  }

  // Runs one step between a picture at rest and the check of the next one.
  void Step(const std::string& name, const std::function<bool()>& step, std::ostringstream& fail,
            int* changedPictures) {
    if (!Settle()) {
      fail << "the picture never came to rest before: " << name << "; ";
      return;
    }
    platform::ImageCanvas before(platform::kDesignWidth, platform::kDesignHeight);
    OnUi([&] { platform::CopyPixels(*g_ShownPicture, before); });
    if (!step()) {
      fail << "the editor stalled at: " << name << "; ";
      return;
    }
    // What the step set off has ended, a read of the link's own included.
    if (!EditorAtRest()) fail << "the editor never came to rest after: " << name << "; ";
    bool changed = false;
    if (!NextPictureIsTheEveryTickOne(before, &changed)) {
      fail << "missed change after: " << name << "; ";
    }
    *changedPictures += changed ? 1 : 0;
  }

  std::string Scenario();
  std::string WindowPixelsScenario();
  std::string ModalScenario();
  std::string OddSizesScenario();
  std::string PartPaintedAloneScenario();

  // Until the ticks of the repaint timer, which run in whatever loop is
  // running, have brought the picture to rest; then the editor's rest (the
  // sender's turns of its cycle among it) must leave it there. Empty when
  // so.
  std::string RestsWhileWaiting(const std::string& what) {
    auto atRest = [] {
      bool moved = true;
      OnUi([&] { moved = FrameMayHaveChanged(); });
      return !moved;
    };
    if (!WaitFor(atRest)) return "the picture never came to rest with " + what;
    if (!EditorAtRestWithADialogOpen(3)) return "the editor never came to rest with " + what;
    if (!atRest()) return "an editor with " + what + " composes frames";
    return "";
  }

  // The device pixels of a client extent on the window's screen.
  static int Device(int clientExtent) {
    return static_cast<int>(std::lround(clientExtent * platform::MainWindowDeviceScale()));
  }

  // Empty when the window runs at the device scale the test was started
  // for (QT_SCALE_FACTOR, 1 when it is not set).
  static std::string DeviceScaleAsAsked() {
    const char* asked = std::getenv("QT_SCALE_FACTOR");
    const double want = asked ? std::atof(asked) : 1.0;
    double scale = 0;
    OnUi([&] { scale = platform::MainWindowDeviceScale(); });
    if (scale == want) return "";
    return "the window runs at device scale " + std::to_string(scale) + ", not " +
           std::to_string(want);
  }

  // How the window's own pixels (read back from the window, in device
  // pixels) differ from the current composition stretched to the window's
  // size at its device scale, outside the edit box while it is shown; empty
  // when they agree.
  static std::string WindowMismatch() {
    std::ostringstream out;
    OnUi([&] {
      int w = 0, h = 0;
      StretchedFrameSize(&w, &h);
      const int dw = Device(w), dh = Device(h);
      ComposeMainWindow();
      platform::ImageCanvas want(dw, dh);
      platform::StretchCanvas(*g_BackBufferBitmap, want, w, h, platform::MainWindowDeviceScale());
      platform::ImageCanvas got(1, 1);
      if (!platform::ReadMainWindowPixels(got)) {
        out << "the window's pixels could not be read back";
        return;
      }
      if (got.Width() != dw || got.Height() != dh) {
        out << "the window is " << got.Width() << "x" << got.Height()
            << " device pixels, the stretched frame " << dw << "x" << dh;
        return;
      }
      if (platform::SamePixels(got, want)) return;
      int bl = 0, bt = 0, br = 0, bb = 0;
      if (platform::EditBoxVisible()) {
        int bx = 0, by = 0, bw = 0, bh = 0;
        platform::GetEditBoxGeometry(&bx, &by, &bw, &bh);
        const double scale = platform::MainWindowDeviceScale();
        bl = static_cast<int>(std::floor(bx * scale));
        bt = static_cast<int>(std::floor(by * scale));
        br = static_cast<int>(std::ceil((bx + bw) * scale));
        bb = static_cast<int>(std::ceil((by + bh) * scale));
      }
      int wrong = 0, hover = 0;
      for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x) {
          if (x >= bl && x < br && y >= bt && y < bb) continue;
          if (got.Pixel(x, y) == want.Pixel(x, y)) continue;
          ++wrong;
          hover += got.Pixel(x, y) == kHoverPixel;
        }
      }
      if (wrong != 0) out << wrong << " pixels differ, " << hover << " of them in the hover colour";
    });
    return out.str();
  }

  // Hover-coloured pixels the window shows around a slider's knob track.
  static int HoverPixelsAround(const ParamSlider& s) {
    int n = 0;
    OnUi([&] {
      platform::ImageCanvas got(1, 1);
      if (!platform::ReadMainWindowPixels(got)) return;
      int l = 0, t = 0, r = 0, b = 0;
      ToClient(s.left - 8, s.top - 8, &l, &t);
      ToClient(s.right + 8, s.bottom + 8, &r, &b);
      for (int y = Device(t); y < Device(b); ++y) {
        for (int x = Device(l); x < Device(r); ++x) n += got.Pixel(x, y) == kHoverPixel;
      }
    });
    return n;
  }

  static constexpr uint32_t kHoverPixel =
      0xFF000000u | ((kSliderKnobHover & 0xFFu) << 16) | (kSliderKnobHover & 0xFF00u) |
      ((kSliderKnobHover >> 16) & 0xFFu);
};

std::string RepaintE2eTest::Scenario() {
  std::ostringstream fail;
  const std::string shown = WaitUntilShown();
  if (!shown.empty()) return shown;

  // ---- at rest: the sender's turns of its cycle compose nothing ----
  if (!Settle()) return "the picture never came to rest after start-up";
  if (!EditorAtRest(3)) return "the editor never came to rest after start-up";
  bool moved = true;
  OnUi([&] { moved = FrameMayHaveChanged(); });
  if (moved) fail << "an editor at rest would compose a frame; ";

  // ---- every notification of the unit ----
  const SimDeviceData& d = device_.Data();
  ModuleRecord delay = d.presets[7].modules[ModuleDelay - 1];
  delay.words[0] = 321;
  ModuleRecord cab = d.presets[7].modules[ModuleCab - 1];
  cab.words[1] = static_cast<uint16_t>(cab.words[1] + 3);
  cab.page = 2;
  const uint16_t capWords[16] = {5, 4, 3, 2, 1, 2, 0, 0, 9, 8, 7, 6, 5, 4, 3, 2};
  const uint8_t capStates[3] = {2, 0, 2};  // none running
  FxLoopRecord loop;
  loop.enabled = 1;
  loop.sendLevel = 100;
  loop.returnLevel = 12;
  loop.dryWet = 50;
  uint8_t kinds[50];
  for (int s = 0; s < 50; ++s) kinds[s] = static_cast<uint8_t>(s % 3);
  ChainOrder chain = d.presets[7].chain;
  std::swap(chain.moduleAt[2], chain.moduleAt[5]);
  std::swap(chain.positionState[2], chain.positionState[5]);
  uint8_t eq[54];
  for (int i = 0; i < 54; ++i) eq[i] = static_cast<uint8_t>(100 + i);
  uint8_t ctrl[40];
  for (int i = 0; i < 8; ++i) {
    ctrl[i] = static_cast<uint8_t>(i % 8);
    ctrl[8 + i] = static_cast<uint8_t>(i % 8);
    ctrl[16 + i] = static_cast<uint8_t>(7 - i);
    ctrl[24 + i] = static_cast<uint8_t>(i % 8);
    ctrl[32 + i] = static_cast<uint8_t>((i + 3) % 8);
  }
  uint8_t general[36];
  for (int i = 0; i < 36; ++i) general[i] = static_cast<uint8_t>(i % 3);
  PresetRecord stored = d.presets[100];
  SetPresetName(&stored, u"Stored Here");
  const uint8_t assign[10] = {2, 1, 3, 3, 1, 2, 1, 0, 5, 6};
  uint8_t table[32];
  for (int i = 0; i < 32; ++i) table[i] = static_cast<uint8_t>(i * 7 + 0x21);
  const MergeCell cell{{11, 22, 33, 44}, 0x000F};
  uint16_t crcs[50];
  for (int i = 0; i < 50; ++i) crcs[i] = static_cast<uint16_t>(0xBEEF - i);

  struct NotificationCase {
    const char* name;
    std::vector<SimBytes> payloads;
  };
  const NotificationCase notifications[] = {
      {"0x0E preset 7", {SimPresetChanged(7)}},
      {"0x0F module DELAY", {SimPageChanged(ModuleDelay - 1)}},
      {"0x1B DELAY record", {SimModuleRecord(ModuleDelay - 1, delay)}},
      {"0x0F module CAB", {SimPageChanged(ModuleCab - 1)}},
      {"0x16 CAB record, another page", {SimModuleRecord(ModuleCab - 1, cab)}},
      {"0x0F module TONE CAP", {SimPageChanged(ModuleToneCap - 1)}},
      {"0x18 TONE CAP record", {SimToneCapRecord("New Cap", capStates, 1, 5, capWords)}},
      {"0x1F tone-capture slot kinds", {SimToneCapSlotKinds(kinds)}},
      {"0x30 tone-capture CRCs", {SimToneCapWords(crcs)}},
      {"0x1D VOL values", {SimVolumeValues(1, 77, 10, 20, 30)}},
      {"0x1E FX LOOP record", {SimFxLoopRecord(loop)}},
      {"0x20 tempo", {SimTempoChanged(1500, 1333)}},
      {"0x21 chain", {SimChainOrder(chain)}},
      {"0x0F GLOBAL EQ output 2", {SimPageChanged(19, 2)}},
      {"0x22 output equaliser", {SimOutputEqBlock(eq)}},
      {"0x0F CTRL page", {SimPageChanged(20)}},
      {"0x23 CTRL switches", {SimCtrlSwitchBlock(ctrl)}},
      {"0x27 CTRL module lists", {SimPresetTable(table)}},
      {"0x0F SYSTEM page", {SimPageChanged(21)}},
      {"0x24 system settings", {SimSystemSettings(general)}},
      {"0x0F MIDI page popup", {SimPageChanged(21, 4, 3)}},
      {"0x28 MIDI tables", {SimSettingsTable(0, 10, 99), SimSettingsTable(1, 3, 7)}},
      {"0x0F EXP MERGE panel of EXP2", {SimPageChanged(23, 3, 1, 0, 3)}},
      {"0x26 pedal assignment", {SimAssignTargets(assign)}},
      {"0x29 MERGE cell", {SimMergeCell(1, 0, cell)}},
      {"0x0F module AMP", {SimPageChanged(ModuleAmp - 1)}},
      {"0x25 preset stored in slot 3", SimPresetParts(3, stored)},
      {"0x2F keep-alive", {SimKeepAlive()}},
      {"0x72 looper import aborted", {SimLooperImportAborted()}},
  };
  int changed = 0;
  for (const NotificationCase& c : notifications) {
    Step(c.name, [&] { return Notify(c.payloads); }, fail, &changed);
  }
  if (changed < 15) fail << "only " << changed << " notifications changed the picture; ";

  // ---- pointer events ----
  const ControlRect& systemTab = g_ControlRects[8];
  const ControlRect& ctrlTab = g_ControlRects[9];
  const ControlRect& eqTab = g_ControlRects[10];
  const ControlRect& expTab = g_ControlRects[11];
  const ControlRect& midiTab = g_ControlRects[89];
  const LayoutRect& gap = g_ChainGapRects[4];
  const LayoutRect& block2 = g_ButtonRects[2];
  const LayoutRect& block7 = g_ButtonRects[7];
  const PointerCase pointers[] = {
      {"move onto a chain gap", PointerMove, Mid(gap.left, gap.right), Mid(gap.top, gap.bottom)},
      {"move onto the SYSTEM tab", PointerMove, Mid(systemTab.left, systemTab.right),
       Mid(systemTab.top, systemTab.bottom)},
      {"click the SYSTEM tab", PointerClick, Mid(systemTab.left, systemTab.right),
       Mid(systemTab.top, systemTab.bottom)},
      {"click the CTRL tab", PointerClick, Mid(ctrlTab.left, ctrlTab.right),
       Mid(ctrlTab.top, ctrlTab.bottom)},
      {"click the GLOBAL EQ tab", PointerClick, Mid(eqTab.left, eqTab.right),
       Mid(eqTab.top, eqTab.bottom)},
      {"click the MIDI tab", PointerClick, Mid(midiTab.left, midiTab.right),
       Mid(midiTab.top, midiTab.bottom)},
      {"click the EXP tab", PointerClick, Mid(expTab.left, expTab.right), Mid(expTab.top, expTab.bottom)},
      {"click chain block 2", PointerClick, Mid(block2.left, block2.right), Mid(block2.top, block2.bottom)},
      {"click chain block 7", PointerClick, Mid(block7.left, block7.right), Mid(block7.top, block7.bottom)},
      {"click in the module panel", PointerClick, 540, 420},
      {"move onto preset row 5", PointerMove, 1080, 170 + 23 * 5 + 10},
      {"wheel over the preset list", PointerWheelDown, 1080, 300},
      {"click preset row 3", PointerClick, 1080, 170 + 23 * 3 + 10},
      {"move onto the preset list", PointerMove, 1080, 300},
      {"Ctrl+A over the preset list", PointerCtrlA, 0, 0},
      {"Escape", PointerEscape, 0, 0},
      {"move onto toolbar button 1", PointerMove, 560, 55},
      {"move off every control", PointerMove, 20, 700},
  };
  changed = 0;
  for (const PointerCase& c : pointers) {
    Step(c.name, [&] { return Pointer(c); }, fail, &changed);
  }
  if (changed < 8) fail << "only " << changed << " pointer events changed the picture; ";
  return fail.str();
}

// The AMP panel's sliders: Gain is slider 0, Master slider 9.
constexpr int kAmpGainSlider = 0;
constexpr int kAmpMasterSlider = 9;

std::string RepaintE2eTest::WindowPixelsScenario() {
  std::ostringstream fail;
  const std::string shown = WaitUntilShown();
  if (!shown.empty()) return shown;
  if (const std::string m = DeviceScaleAsAsked(); !m.empty()) return m;
  if (!Settle()) return "the picture never came to rest after start-up";
  if (const std::string m = WindowMismatch(); !m.empty()) return "after start-up: " + m;

  // At rest with the AMP panel open and the pointer on the Master slider's
  // track, its knob in the hover colour.
  ParamSlider master{};
  auto restOnMaster = [&]() -> std::string {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!ClickChainBlock(ModuleAmp)) return "no AMP block to press";
      if (!EditorAtRest()) return "the editor never came to rest after the AMP press";
      if (!Settle()) return "the picture never came to rest after the AMP press";
      master = Locked<ParamSlider>([] { return g_ParamSliders[kAmpMasterSlider]; });
      int cx = 0, cy = 0;
      if (!MoveTo(Mid(master.left, master.right), Mid(master.top, master.bottom), &cx, &cy)) {
        return "the UI stalled";
      }
      if (!Settle()) return "the picture never came to rest on the Master slider";
      const bool amp = Locked<int>([] { return g_SelectedModule.load(); }) == ModuleAmp;
      if (amp && HoverPixelsAround(master) > 0) return "";
    }
    return "the Master knob never showed the hover colour";
  };

  // A move onto a control and a press on it in one turn of the UI thread,
  // so that no tick comes between them; then ticks until rest, and the
  // release.
  auto hoverThenPress = [&](const std::string& name, int x, int y) {
    const std::string before = restOnMaster();
    if (!before.empty()) {
      fail << name << ": " << before << "; ";
      return;
    }
    int cx = 0, cy = 0;
    const bool ok = OnUi([&] {
      ToClient(x, y, &cx, &cy);
      MainWndMouseMove(cx, cy);
      MainWndLButtonDown(cx, cy);
    });
    if (!ok || !EditorAtRest() || !Settle()) {
      fail << name << ": the editor never came to rest after the press; ";
      return;
    }
    if (const std::string m = WindowMismatch(); !m.empty()) {
      fail << name << ", pressed: " << m << "; ";
    }
    if (!OnUi([&] { MainWndLButtonUp(cx, cy); }) || !EditorAtRest() || !Settle()) {
      fail << name << ": the editor never came to rest after the release; ";
      return;
    }
    if (const std::string m = WindowMismatch(); !m.empty()) {
      fail << name << ", released: " << m << "; ";
    }
  };

  // The middle of a slider's value label, as the label's hit test places it
  // beside the slider's track.
  auto valueLabel = [](int slider, int* x, int* y) {
    const ParamSlider s = Locked<ParamSlider>([slider] { return g_ParamSliders[slider]; });
    *x = s.right + Mid(g_ValueLabelMargins[0], g_ValueLabelMargins[2]);
    *y = s.top + Mid(-g_ValueLabelMargins[1], g_ValueLabelMargins[3]);
  };

  // ---- the shortest case: the Gain value label's box opens ----
  {
    int x = 0, y = 0;
    valueLabel(kAmpGainSlider, &x, &y);
    hoverThenPress("the Gain value label", x, y);
    bool boxShown = false;
    OnUi([&] { boxShown = platform::EditBoxVisible(); });
    if (!boxShown) fail << "the press on the Gain value label opened no edit box; ";
  }

  // ---- the shortest case again in a window of twice the design size ----
  OnUi([] { platform::SetClientSize(2 * platform::kDesignWidth, 2 * platform::kDesignHeight); });
  {
    int x = 0, y = 0;
    valueLabel(kAmpGainSlider, &x, &y);
    hoverThenPress("the Gain value label at 2x", x, y);
  }
  OnUi([] { platform::SetClientSize(platform::kDesignWidth, platform::kDesignHeight); });

  // ---- a hover and a press on each kind of control (the tab last: its
  // page covers the chain) ----
  struct PairCase {
    const char* name;
    int x;
    int y;
  };
  const ControlRect& modeList = g_ControlRects[35];  // AMP mode list button
  const ControlRect& systemTab = g_ControlRects[8];
  int delayX = 0, delayY = 0;
  if (!ChainBlockCentre(ModuleDelay, &delayX, &delayY)) return "no DELAY block drawn";
  int labelX = 0, labelY = 0;
  valueLabel(kAmpMasterSlider, &labelX, &labelY);
  const PairCase pairs[] = {
      {"a value label (Master's own)", labelX, labelY},
      {"a list button", Mid(modeList.left, modeList.right), Mid(modeList.top, modeList.bottom)},
      {"a chain block", delayX, delayY},
      {"a preset row", 1080, 170 + 23 * 3 + 10},
      {"a tab", Mid(systemTab.left, systemTab.right), Mid(systemTab.top, systemTab.bottom)},
  };
  for (const PairCase& c : pairs) hoverThenPress(c.name, c.x, c.y);

  return fail.str();
}

// The save-preset dialog, then a notice, each left open: the handler that
// opened it waits in the dialog's own loop, where the repaint timer goes on
// ticking.
std::string RepaintE2eTest::ModalScenario() {
  const std::string shown = WaitUntilShown();
  if (!shown.empty()) return shown;
  if (!EditorAtRest() || !Settle()) return "the editor never came to rest after start-up";

  // ---- the toolbar's save button opens the save-preset dialog ----
  int cx = 0, cy = 0;
  if (!MoveTo(572, 56, &cx, &cy)) return "the UI stalled";
  platform::PostToUi([cx, cy] { MainWndLButtonDown(cx, cy); });
  OnUi([] {});  // runs in the dialog's loop, after the press opened it
  if (const std::string m = RestsWhileWaiting("the save-preset dialog open"); !m.empty()) return m;
  platform::CloseOpenDialogs();
  if (!OnUi([cx, cy] { MainWndLButtonUp(cx, cy); })) return "the dialog never closed";
  if (!Settle()) return "the picture never came to rest after the dialog";

  // ---- a notice, as the link posts it, stays open until the editor closes ----
  platform::StopMessageScript();
  platform::PostToMainWindow(MsgUserFileResult, 0, 0);  // "IR import successful!"
  OnUi([] {});
  return RestsWhileWaiting("a notice open");
}

// At window sizes that are not the design size, with the picture at rest on
// the WAH panel, the value edit box appears where the editor places it for
// the tempo and for each of the panel's value labels, taking the keyboard
// focus, and goes again, as a quick Enter leaves it when the picture ends as
// it began: the window gets only the paints of the parts the box covered and
// uncovered. Read back right after the box went, every device pixel of the
// window equals what a paint of the whole window then shows, and that is the
// composition stretched to the window.
std::string RepaintE2eTest::PartPaintedAloneScenario() {
  std::ostringstream fail;
  const std::string shown = WaitUntilShown();
  if (!shown.empty()) return shown;
  if (const std::string m = DeviceScaleAsAsked(); !m.empty()) return m;
  if (!ClickChainBlock(ModuleWah)) return "no WAH block to press";
  if (!EditorAtRest() || !Settle()) return "the editor never came to rest on the WAH panel";
  // The places of the box, each once, for the tempo and the module panel's
  // value labels (the controls below 300).
  struct Place {
    int id;
    BoxPlace box;
  };
  const std::vector<Place> places = Locked<std::vector<Place>>([] {
    std::vector<Place> out;
    for (int id = 0; id < 300; ++id) {
      BoxPlace p{};
      if (!ValueEditBoxPlace(id, &p)) continue;
      const bool seen = std::any_of(out.begin(), out.end(), [&](const Place& q) {
        return q.box.x == p.x && q.box.y == p.y;
      });
      if (!seen) out.push_back({id, p});
    }
    return out;
  });
  if (places.size() < 4) return "only " + std::to_string(places.size()) + " places for the box";
  const int sizes[][2] = {{1233, 779}, {1540, 972}};
  for (const auto& size : sizes) {
    const std::string where = std::to_string(size[0]) + "x" + std::to_string(size[1]);
    OnUi([&] { platform::SetClientSize(size[0], size[1]); });
    if (!EditorAtRest() || !Settle()) return where + ": the editor never came to rest";
    for (const Place& place : places) {
      platform::ImageCanvas opened(1, 1), part(1, 1), whole(1, 1);
      int boxPixels = 0;
      OnUi([&] {
        g_ValueEditBoxOps.show(place.box.x, place.box.y, place.box.width, place.box.height);
        platform::ReadMainWindowPixels(opened);  // the paints the box asked for
        int bx = 0, by = 0, bw = 0, bh = 0;
        platform::GetEditBoxGeometry(&bx, &by, &bw, &bh);
        g_ValueEditBoxOps.hide();
        platform::ReadMainWindowPixels(part);  // the paint of what it covered
        platform::InvalidateMainWindow();
        platform::ReadMainWindowPixels(whole);
        // The box did cover pixels that the paint of its part then replaced.
        for (int y = Device(by); y < Device(by + bh); ++y) {
          for (int x = Device(bx); x < Device(bx + bw); ++x) {
            boxPixels += opened.Pixel(x, y) != whole.Pixel(x, y);
          }
        }
      });
      const std::string label = where + ", the box of control " + std::to_string(place.id);
      if (boxPixels == 0) fail << label << " showed nothing of the box; ";
      const std::string differ = PixelsThatDiffer(part, whole);
      if (!differ.empty()) fail << label << " went, then a whole paint: " << differ << "; ";
    }
    // The whole paint shows the composition.
    if (!Settle()) return "the picture never came to rest";
    if (const std::string m = WindowMismatch(); !m.empty()) {
      fail << where << ", after the boxes: " << m << "; ";
    }
  }
  return fail.str();
}

// Client sizes whose scale, in single precision, times the design size
// comes out a hair short of the size: the picture still covers every
// column and row of the window.
std::string RepaintE2eTest::OddSizesScenario() {
  std::ostringstream fail;
  const std::string shown = WaitUntilShown();
  if (!shown.empty()) return shown;
  if (const std::string m = DeviceScaleAsAsked(); !m.empty()) return m;
  const int sizes[][2] = {{1240, 783}, {1256, 1559}, {929, 587}, {1233, 779}, {617, 389}};
  for (const auto& size : sizes) {
    OnUi([&] { platform::SetClientSize(size[0], size[1]); });
    if (!EditorAtRest() || !Settle()) return "the editor never came to rest after a resize";
    if (const std::string m = WindowMismatch(); !m.empty()) {
      fail << size[0] << "x" << size[1] << ": " << m << "; ";
    }
  }
  return fail.str();
}

TEST_F(RepaintE2eTest, NoChangeIsMissedAndARestingEditorComposesNothing) {
  // The editor loads its artwork from beside the program (the ready-to-run
  // tree's editor folder): the background covers the whole picture.
  RunScenario([this] { return Scenario(); });
}

// A frame counts as shown only where it was painted: a paint of a part of
// the window (the value edit box appearing) leaves no stale pixels beside it.
TEST_F(RepaintE2eTest, TheWindowShowsTheCompositionAfterAHoverAndAPressWithoutATick) {
  RunScenario([this] { return WindowPixelsScenario(); });
}

// What a paint of a part of the window leaves is what a paint of the whole
// window leaves there.
TEST_F(RepaintE2eTest, APartPaintedAloneShowsWhatAWholePaintShows) {
  RunScenario([this] { return PartPaintedAloneScenario(); });
}

// Every column and row of a window of any size shows the picture.
TEST_F(RepaintE2eTest, TheWholeWindowShowsThePictureAtOddSizes) {
  RunScenario([this] { return OddSizesScenario(); });
}

// A notice or a dialog left open costs what an editor at rest costs.
TEST_F(RepaintE2eTest, AnEditorWithADialogOrANoticeOpenComposesNothing) {
  RunScenario([this] { return ModalScenario(); });
}

}  // namespace
