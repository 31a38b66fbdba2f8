#pragma once
// The fixture of the tests of what the editor knows of the unit, against
// the simulated unit with its own edit buffer: the window's pointer input
// and scripted message boxes on the test's thread, the user's edits of a
// switch and a MERGE cell, presses in the preset list, and what the bank
// must hold afterwards.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/notice_texts.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "editor/notices.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "link/chain_starters.h"
#include "link/link_ui_state.h"
#include "link/save_preset.h"
#include "link/unit_picture.h"
#include "platform/window/message_box.h"
#include "platform/window/nested_loop.h"
#include "sim/unit_edit_buffer_fixture.h"
#include "ui/preset_list.h"
#include "ui/ui_state.h"

// The MERGE cell the user or the unit edits (row 0, column 0: SYNTH).
inline constexpr int kMergeCell = 0;
// Preset list presses (design coordinates).
inline constexpr int kPresetListX = 1100, kPresetRowTop = 170, kPresetRowPitch = 23;

class OwnReadsSimTest : public PresetChangeChainSimTest {
 protected:
  void SetUp() override {
    PresetChangeChainSimTest::SetUp();
    ResetInputState();
    ResetInputHooks();
    g_LinkUiRefs = {&g_ClickedControlId, &g_HoverControlId, &g_ButtonDown, g_PresetSelectionFlags};
    platform::ScriptMessageAnswers({});
    platform::TakeShownMessages();
  }
  void TearDown() override {
    PresetChangeChainSimTest::TearDown();
    platform::StopMessageScript();
    ResetInputHooks();
    ResetLinkUiRefs();
    ResetLinkUiState();
  }

  // A module whose page byte the unit holds from 1 (its switch is turned by
  // the cases).
  int SwitchModule() {
    const UnitPicture u = Unit();
    for (int m : {ModuleComp, ModuleWah, ModuleFxA, ModuleDsOd, ModuleAmp, ModuleCab}) {
      if (u.edit.modules[m - 1].page != 0) return m;
    }
    return 0;
  }

  // Waits until the link rests, every write it had to send acted on by
  // the unit.
  void LetTheLinkSettle() {
    ASSERT_TRUE(WaitForLinkAtRest());
    LetCyclesPass();
    ASSERT_TRUE(WaitForLinkAtRest());
  }

  // The user edits a MERGE cell (as the MERGE panel does) and the unit has
  // acted on its write.
  void UserEditsMergeCell(uint16_t delta) {
    const int writes = unit_.CountFrames(0xA9);
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      g_MergeStore.current.cells[kMergeCell].value[0] =
          static_cast<uint16_t>(g_MergeStore.current.cells[kMergeCell].value[0] + delta);
    }
    ASSERT_TRUE(unit_.WaitForFrames(0xA9, writes + 1));
    LetCyclesPass();
  }

  // The stored MERGE rows of slot s in the editor are the unit's.
  void ExpectTheSlotsMergeRowsAreTheUnits(int s, const char* what) {
    const UnitPicture u = Unit();
    std::lock_guard<StateMutex> lock(g_StateMutex);
    EXPECT_TRUE(SameRecord(g_PresetBank[s], u.slots[s])) << what << ": " << Differences(g_PresetBank[s], u.slots[s]);
    EXPECT_EQ(std::memcmp(g_MergeStore.stored[s].Bytes(), u.merges[s].data(), kMergeDataSize), 0)
        << what << ": the MERGE rows of slot " << s;
  }

  // The press of preset s's row in the list, the list scrolled to show it
  // (the test's thread as the window's).
  static void PressRow(int s) {
    WindowHeld window;
    const int top = std::max(0, std::min(s - 3, kPresetSlotCount - kPresetListRows));
    g_PresetListTop = top;
    const int y = kPresetRowTop + kPresetRowPitch * (s - top) + 10;
    OnMainLButtonDown(kPresetListX, y);
    OnMainLButtonUp(kPresetListX, y);
  }
};
