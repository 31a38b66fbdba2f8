// The main window's pointer input while the unit reports changes as fast as
// the editor answers them. The test's thread is the editor's UI thread: it
// moves the pointer over, presses and releases on every control of every
// page, popup, list and module view (input/sweep_test_support.h) and
// selects the whole preset list or none with the keys, while a second
// thread plays the unit's user: it turns the unit to other presets, changes
// module records, the chain, the TONE CAP record and slot kinds, the CTRL,
// SYSTEM and pedal settings, a MERGE cell and the pages that carry the
// SYSTEM selector, the SYSTEM output and the edited pedal, each report sent
// as soon as the editor has acknowledged the one before. The receiver
// writes what they carry into the shared records under g_StateMutex, so a
// handler that reads or writes one of those records without the lock races
// with it; the sim tests run under ThreadSanitizer (tools/test-extra.sh),
// which stops on the first such race. The test itself ends on the unit's
// side: once the UI thread has gone over every scene, every report the unit
// sent has been acknowledged, and a last preset change still brings the
// unit's preset into the edit copy.

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "editor/main_window_proc.h"
#include "entry/box_placement.h"
#include "entry/merge_label_hit.h"
#include "entry/value_edit_box.h"
#include "entry/value_edit_state.h"
#include "exp/exp_page_state.h"
#include "exp/merge_panel_handlers.h"
#include "exp/param_lists.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "input/sweep_test_support.h"
#include "link/link_ui_state.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "sim/sim_notify.h"
#include "sim/writes_fixture.h"
#include "ui/drop_down_list.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

namespace {

// The value edit box as the handlers see it, without a window.
void NoBoxShow(int, int, int, int) {}
void NoBoxHide() {}
void NoBoxText(const std::u16string&) {}
std::u16string EmptyBoxText() { return {}; }

class PointerInputSimTest : public WritesFixture {
 protected:
  void SetUp() override {
    WritesFixture::SetUp();
    ResetInputState();
    ResetInputHooks();
    ResetExpPageState();
    ResetValueEditState();
    ResetDropDownLists();
    InitWidgets();
    // The editor's own neighbours of the pointer input: the value edit box
    // placement, the MERGE panel and its labels, the pedal's parameter
    // picker. No dialog, chooser or web page.
    g_ValueEditBoxOps = {NoBoxShow, NoBoxHide, NoBoxText, EmptyBoxText};
    g_InputHooks.placeValueEditBox = PlaceValueEditBox;
    g_InputHooks.clearValueEditBox = EmptyValueEditBox;
    g_InputHooks.hideValueEditBox = HideValueEditBoxWindow;
    g_InputHooks.hitTestMergeValueLabels = HitTestMergeValueLabels;
    g_InputHooks.mergePanelPress = PressMergePanel;
    g_InputHooks.mergePanelDrag = DragMergePanel;
    g_InputHooks.mergeKnobX = MergeKnobXRef;
    g_InputHooks.selectedMergeParam = SelectedMergeParamRef;
    g_InputHooks.assignParamPicker = CallAssignParamPicker;
    g_LinkUiRefs = {&g_ClickedControlId, &g_HoverControlId, &g_ButtonDown, g_PresetSelectionFlags};
    // Every question a press asks (a reset, a slot clear) is answered with
    // its cancel button.
    platform::ScriptMessageAnswers({});
  }
  void TearDown() override {
    stop_ = true;
    if (user_.joinable()) user_.join();
    WritesFixture::TearDown();
    platform::StopMessageScript();
    ResetInputHooks();
    ResetValueEditBoxOps();
    ResetValueEditState();
    ResetExpPageState();
    ResetDropDownLists();
    ResetLinkUiRefs();
    ResetLinkUiState();
  }

  // The n-th report of the unit's user. The unit's data is read before the
  // user starts (the unit's thread changes it as edits arrive).
  SimBytes Report(int n) const {
    const int j = n / 12;
    const PresetRecord& preset = presets_[(j * 37) % kSimPresetCount];
    switch (n % 12) {
      case 0: return SimPresetChanged((j * 11) % kPresetSlotCount);
      case 1: {
        static constexpr int kRecords[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12};
        const int m = kRecords[j % 12];
        return SimModuleRecord(m, preset.modules[m]);
      }
      case 2: {
        const ModuleRecord& tc = preset.modules[ModuleToneCap - 1];
        const uint8_t states[3] = {0, 0, 0};
        const uint8_t slot = tc.model >= 1 && tc.model <= 50 ? tc.model : 1;
        return SimToneCapRecord("Capture", states, tc.enabled, slot, tc.words);
      }
      case 3: return SimChainOrder(preset.chain);
      case 4: return SimToneCapSlotKinds(slotKinds_);
      case 5: {
        uint8_t general[36];
        std::memcpy(general, general_, sizeof general);
        general[14] = static_cast<uint8_t>(j & 1);  // four or eight CTRL switches
        return SimSystemSettings(general);
      }
      case 6: {
        uint8_t block[40] = {};
        for (int i = 0; i < 8; ++i) {
          block[i] = static_cast<uint8_t>((i + j) & 1);           // global or preset
          block[24 + i] = static_cast<uint8_t>((i + j) % 9);      // global function
          block[32 + i] = static_cast<uint8_t>((i + j + 2) % 9);  // preset function
        }
        return SimCtrlSwitchBlock(block);
      }
      case 7: {
        const uint8_t t = static_cast<uint8_t>(j % 15);
        const uint8_t bytes[10] = {t, 0, 0, static_cast<uint8_t>(14 - t), 0, 0,
                                   static_cast<uint8_t>(j & 1), 1, static_cast<uint8_t>(j & 1), 0};
        return SimAssignTargets(bytes);
      }
      case 8: return SimPageChanged(21, 6, j & 1);      // SYSTEM selector
      case 9: return SimPageChanged(21, 2, (j + 1) & 1);  // SYSTEM output
      case 10: return SimPageChanged(23, 3, j & 1);      // the edited pedal
      default: {
        MergeCell cell{};
        return SimMergeCell(j % kMergeRowCount, j % 4, cell);
      }
    }
  }

  // The unit's user: one report after another, each once the editor has
  // acknowledged the one before, until the UI thread is done.
  void RunUser() {
    for (int n = 0; !stop_; ++n) {
      const SimBytes report = Report(n);
      const int code = report[0];
      const int before = unit_.CountFrames(code);
      unit_.Notify(report);
      if (!unit_.WaitForFrames(code, before + 1, 30000)) {
        unanswered_ = n;
        return;
      }
      acknowledged_.fetch_add(1);
    }
  }

  std::vector<PresetRecord> presets_;
  uint8_t slotKinds_[50] = {};
  uint8_t general_[36] = {};
  std::thread user_;
  std::atomic<bool> stop_{false};
  std::atomic<int> acknowledged_{0};
  std::atomic<int> unanswered_{-1};
};

TEST_F(PointerInputSimTest, HandlersOnTheUiThreadMeetTheUnitsReportsUnderTheLock) {
  RunStartup();
  const SimDeviceData& d = device_.Data();
  presets_.assign(d.presets, d.presets + kSimPresetCount);
  std::memcpy(slotKinds_, d.toneCapKinds, sizeof slotKinds_);
  std::memcpy(general_, d.general, sizeof general_);
  const std::vector<SweepScene> scenes = SweepScenes();
  const std::vector<std::pair<int, int>> points = SweepPoints(false, true);

  user_ = std::thread([this] { RunUser(); });
  // The reports are flowing before the pointer starts.
  ASSERT_TRUE(WaitFor([&] { return acknowledged_.load() >= 1 || unanswered_.load() >= 0; }));
  int handled = 0;
  for (const SweepScene& s : scenes) {
    for (const auto& [x, y] : points) {
      // The test's thread as the window's, between the window's messages.
      WindowHeld window;
      SweepPoint(s, x, y, handled);
      // Ctrl+A over the preset list selects every preset, Escape none.
      g_HoverControlId = 11;
      OnMainKeyDown((handled & 1) ? 0x41 : platform::VkEscape, true);
      ++handled;
    }
  }
  stop_ = true;
  user_.join();

  // The unit saw every report it sent answered, all the way through the
  // sweep.
  EXPECT_EQ(unanswered_.load(), -1) << "report " << unanswered_.load() << " was not acknowledged";

  // The editor still takes a preset change whole, once the sweep's writes
  // have gone out (one still on its way when the unit loads a preset goes
  // into that preset, in the unit and in the edit copy).
  LetCyclesPass();
  ASSERT_TRUE(WaitForLinkAtRest());
  const int last = 123;
  const int before = unit_.CountFrames(0x0E);
  unit_.Notify(SimPresetChanged(last));
  ASSERT_TRUE(unit_.WaitForFrames(0x0E, before + 1, 30000));
  const PresetRecord expected = EditCopyOf(last);
  std::lock_guard<StateMutex> lock(g_StateMutex);
  EXPECT_EQ(std::memcmp(&g_EditPreset, &expected, sizeof expected), 0);
}

}  // namespace
