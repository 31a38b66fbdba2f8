// The whole editor, wired as the program wires it, against the simulated
// unit over the in-memory port: start-up, a chain press selecting a module,
// a slider press reaching the unit as exactly one module-record write, a
// preset-list press loading another preset, and a knob turned on the unit
// showing in the edit copy. The editor runs its message loop on this
// thread; the scenario drives it from a second thread through the window's
// own handlers, posted to the UI thread. A second run starts a tone-capture
// step from the unit while another module is shown: the step ends after its
// frames and clicks work again.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "tests/e2e/e2e_support.h"
#include "editor/editor_main.h"
#include "editor/main_window_proc.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "panel/paint_tone_cap.h"
#include "platform/hid/memory_port.h"
#include "platform/window/app.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "sim/sim_device.h"
#include "sim/sim_notify.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "ui/compose.h"
#include "ui/layout_tables.h"
#include "ui/param_slider.h"

namespace {

constexpr int kWaitMs = kE2eWaitMs;
constexpr int kTempoRequestFlag = 7;  // request 0x86, answered with the tempo
constexpr int kTempoRequestCode = 0x86;
constexpr int kChainPositions = 14;

// The module-record write the unit receives for a record of the edit copy:
// code, then the record with model and page counted from 1.
SimBytes ModuleRecordPayload(int code, const ModuleRecord& r) {
  SimBytes b = {static_cast<uint8_t>(code)};
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&r);
  b.insert(b.end(), bytes, bytes + sizeof r);
  b[2] = static_cast<uint8_t>(r.model + 1);
  b[3] = static_cast<uint8_t>(r.page + 1);
  return b;
}

std::vector<SimBytes> PayloadsWithCode(const SimUnit& unit, int code) {
  std::vector<SimBytes> out;
  for (const SimBytes& p : unit.Payloads()) {
    if (!p.empty() && p[0] == code) out.push_back(p);
  }
  return out;
}

class EditorE2eTest : public EditorAgainstSimTest {
 protected:
  // Two full turns of the sender's cycle: a tempo read raised and answered
  // twice, so every write raised before has gone out.
  bool LetCyclesPass() {
    for (int i = 0; i < 2; ++i) {
      const int before = unit_.CountFrames(kTempoRequestCode);
      RaisePendingRequest(kTempoRequestFlag, 1);
      if (!unit_.WaitForFrames(kTempoRequestCode, before + 1, kWaitMs)) return false;
    }
    return true;
  }

  // The scenario; returns what went wrong, empty when nothing did.
  std::string Scenario();
  // A tone-capture step started by the unit while another module is shown.
  std::string CaptureStepScenario();

  // The scenario must report nothing and no message box may have been
  // shown.
  void RunChecked(const std::function<std::string()>& run) {
    RunScenario(run);
    for (const platform::ShownMessage& m : platform::TakeShownMessages()) {
      ADD_FAILURE() << "unexpected message box: " << Utf16ToUtf8(m.text);
    }
  }
};

std::string EditorE2eTest::Scenario() {
  std::ostringstream fail;

  // ---- start-up: sync completes and the main window is shown ----
  const std::string shown = WaitUntilShown();
  if (!shown.empty()) return shown;

  // ---- a press on the DELAY chain block selects DELAY ----
  if (!ClickChainBlock(ModuleDelay)) return "DELAY is not in the drawn chain, or the UI stalled";
  if (!WaitFor([] { return Locked<int>([] { return g_SelectedModule.load(); }) == ModuleDelay; })) {
    fail << "the chain press selected module " << g_SelectedModule << ", not DELAY; ";
    return fail.str();
  }
  // Whatever the press changed (the block's state) goes out first.
  if (!LetCyclesPass()) return "the sender's cycle stalled after the chain press";
  // A frame composed now syncs the DELAY panel's sliders.
  if (!OnUi([] { ComposeMainWindow(); })) return "UI stalled composing a frame";

  // ---- a slider press in the panel changes one word, sent once ----
  constexpr int kDelayIndex = ModuleDelay - 1;
  constexpr int kDelayWriteCode = 0x90 + kDelayIndex;
  unit_.ClearRecords();
  const ModuleRecord before = Locked<ModuleRecord>([] { return g_EditPreset.modules[kDelayIndex]; });
  ModuleRecord after = before;
  bool changed = false;
  for (int slot = 0; slot < kParamSliderCount && !changed; ++slot) {
    const ParamSlider s = Locked<ParamSlider>([slot] { return g_ParamSliders[slot]; });
    // Only the tracks inside the module view's panel area.
    if (s.left < 196 || s.right > 886 || s.top < 327 || s.bottom > 500) continue;
    if (s.right - s.left < 40 || s.bottom - s.top < 3) continue;
    for (int x : {s.left + (s.right - s.left) / 5, s.right - (s.right - s.left) / 5}) {
      if (!Click(x, (s.top + s.bottom) / 2)) return "UI stalled at the slider press";
      after = Locked<ModuleRecord>([] { return g_EditPreset.modules[kDelayIndex]; });
      if (std::memcmp(&after, &before, sizeof after) != 0) {
        changed = true;
        break;
      }
    }
  }
  if (!changed) return "no slider press of the DELAY panel changed a word";
  int changedWords = 0;
  for (int w = 0; w < kModuleWordCount; ++w) changedWords += after.words[w] != before.words[w];
  if (changedWords != 1) fail << changedWords << " words changed by one slider press; ";
  if (after.model != before.model || after.page != before.page) fail << "model or page changed; ";
  if (!unit_.WaitForFrames(kDelayWriteCode, 1, kWaitMs)) return "the unit never got the DELAY write";
  if (!LetCyclesPass()) return "the sender's cycle stalled after the slider press";
  const std::vector<SimBytes> got = PayloadsWithCode(unit_, kDelayWriteCode);
  const SimBytes want = ModuleRecordPayload(kDelayWriteCode, after);
  if (got.size() != 1) fail << "the unit got " << got.size() << " DELAY writes, not one; ";
  if (!got.empty() && got.back() != want) fail << "the DELAY write differs from the edit copy; ";
  for (int code = 0x90; code <= 0x9C; ++code) {
    if (code != kDelayWriteCode && code != 0x98 && unit_.CountFrames(code) != 0) {
      fail << "an unrelated module write 0x" << std::hex << code << std::dec << " went out; ";
    }
  }
  {
    auto lock = writes_.Lock();
    ModuleRecord unitCopy = writes_.Memory().edit.modules[kDelayIndex];
    unitCopy.model = static_cast<uint8_t>(unitCopy.model - 1);
    unitCopy.page = static_cast<uint8_t>(unitCopy.page - 1);
    if (std::memcmp(unitCopy.words, after.words, sizeof after.words) != 0) {
      fail << "the unit's edit buffer does not hold the new words; ";
    }
  }

  // ---- a press on another preset's row loads that preset ----
  const int top = Locked<int>([] { return g_PresetListTop.load(); });
  const int loaded = Locked<int>([] { return g_LoadedPresetIndex.load(); });
  int row = loaded - top + 2;
  if (row < 0 || row > 17) row = 2;
  const int target = top + row;
  if (!Click(1080, 170 + 23 * row + 10)) return "UI stalled at the preset press";
  PresetRecord wanted{};
  std::memcpy(&wanted, &device_.Data().presets[target], sizeof wanted);
  if (!WaitFor([&] {
        return Locked<bool>([&] {
          return g_CurrentPresetIndex == target &&
                 std::memcmp(g_EditPreset.name, wanted.name, sizeof wanted.name) == 0;
        });
      })) {
    fail << "preset " << target << " was not loaded into the edit copy; ";
    return fail.str();
  }
  // The modified preset's question was asked and answered No.
  bool asked = false;
  for (const platform::ShownMessage& m : platform::TakeShownMessages()) {
    asked = asked || m.text.find(u"has been modified") != std::u16string::npos;
  }
  if (!asked) fail << "no question about the modified preset; ";

  // ---- a knob turned on the unit shows in the edit copy ----
  ModuleRecord turned = Locked<ModuleRecord>([] { return g_EditPreset.modules[kDelayIndex]; });
  const uint16_t newValue = static_cast<uint16_t>(turned.words[0] == 5 ? 6 : 5);
  turned.words[0] = newValue;
  turned.model = static_cast<uint8_t>(turned.model + 1);
  turned.page = static_cast<uint8_t>(turned.page + 1);
  unit_.Notify(SimModuleRecord(kDelayIndex, turned));
  if (!WaitFor([&] {
        return Locked<bool>([&] { return g_EditPreset.modules[kDelayIndex].words[0] == newValue; });
      })) {
    fail << "the knob turned on the unit did not reach the edit copy; ";
  }
  return fail.str();
}

std::string EditorE2eTest::CaptureStepScenario() {
  std::ostringstream fail;
  const std::string shown = WaitUntilShown();
  if (!shown.empty()) return shown;
  auto selected = [] { return Locked<int>([] { return g_SelectedModule.load(); }); };
  auto stepRunning = [] { return Locked<bool>([] { return IsToneCaptureStepRunning(); }); };

  // ---- DELAY is shown ----
  if (!ClickChainBlock(ModuleDelay)) return "no DELAY block to press";
  if (!WaitFor([&] { return selected() == ModuleDelay; })) return "the press did not select DELAY";
  if (!LetCyclesPass()) return "the sender's cycle stalled after the chain press";

  // ---- the unit starts a timed step of the current learning mode ----
  const ModuleRecord tc = Locked<ModuleRecord>([] { return g_EditPreset.modules[ModuleToneCap - 1]; });
  const int mode = tc.words[5];
  uint8_t states[3] = {0, 0, 0};
  if (mode == 0) {
    states[0] = 1;  // Target capture
  } else {
    states[2] = 1;  // the capture of mode 1 or 2
  }
  unit_.Notify(SimToneCapRecord("Cap", states, tc.enabled, static_cast<uint8_t>(tc.model + 1), tc.words));
  if (!WaitFor(stepRunning)) {
    fail << "the unit's step (learning mode " << mode << ") never ran; ";
    return fail.str();
  }
  // While it runs a press is refused.
  if (!ClickChainBlock(ModuleAmp)) return "UI stalled at the refused press";
  if (selected() != ModuleDelay) fail << "a press went through while the step ran; ";

  // ---- every frame counts it down, though DELAY is shown ----
  if (!OnUi([] {
        for (int f = 0; f < kToneCaptureRunFrames; ++f) ComposeMainWindow();
      })) {
    return "UI stalled while composing frames";
  }
  if (!WaitFor([&] { return !stepRunning(); })) {
    fail << "the step never ended while another module was shown; ";
    return fail.str();
  }
  if (selected() != ModuleDelay) fail << "the module changed without a press; ";
  // ---- and clicks work again ----
  if (!ClickChainBlock(ModuleAmp)) return "no AMP block to press";
  if (!WaitFor([&] { return selected() == ModuleAmp; })) fail << "clicks stayed refused; ";
  return fail.str();
}

TEST_F(EditorE2eTest, WiredEditorAgainstTheSimulatedUnit) {
  RunChecked([this] { return Scenario(); });
}

// A capture step the unit starts while another module is shown ends after
// its frames, and clicks work again.
TEST_F(EditorE2eTest, ACaptureStepStartedUnderAnotherModuleEnds) {
  RunChecked([this] { return CaptureStepScenario(); });
}

}  // namespace
