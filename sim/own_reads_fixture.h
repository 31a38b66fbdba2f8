#pragma once
// The fixture of the tests of what the editor knows of the unit, against
// the simulated unit with its own edit buffer: the window's pointer input
// (its hooks as the program sets them) and scripted message boxes on the
// test's thread, the user's edits of a
// switch and a MERGE cell, presses in the preset list, and what the bank
// must hold afterwards.

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/notice_texts.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "editor/editor_hooks.h"
#include "editor/main_window_proc.h"
#include "editor/main_window_state.h"
#include "editor/notices.h"
#include "files/capture_import.h"
#include "files/files_entry.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "link/chain_starters.h"
#include "link/device_rules.h"
#include "link/link_ui_state.h"
#include "link/save_preset.h"
#include "link/unit_picture.h"
#include "platform/window/message_box.h"
#include "platform/window/nested_loop.h"
#include "link/sender.h"
#include "sim/sim_host_port.h"
#include "sim/unit_edit_buffer_fixture.h"
#include "ui/drop_down_list.h"
#include "ui/preset_list.h"
#include "ui/ui_state.h"

// The MERGE cell the user or the unit edits (row 0, column 0: SYNTH).
inline constexpr int kMergeCell = 0;
// Preset list presses (design coordinates).
inline constexpr int kPresetListX = 1100, kPresetRowTop = 170, kPresetRowPitch = 23;
// The word of a module's record the user drags (a knob), and whether a
// write of a module's record carries value v in it.
inline constexpr int kDraggedWord = 3;
inline std::function<bool(const SimBytes&)> WordIs(uint16_t v) {
  return [v](const SimBytes& p) {
    uint16_t w = 0;
    if (p.size() >= 1 + 4 + 2 * kDraggedWord + 2) std::memcpy(&w, p.data() + 1 + 4 + 2 * kDraggedWord, sizeof w);
    return w == v;
  };
}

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

  // The Import button's road as the program wires it: the drop-down lists
  // it fills and the hooks it calls.
  static void UseImports() {
    ResetDropDownLists();
    InitDropDownLists();
    g_InputHooks.importPresetFiles = ImportPresetFilesIntoUnit;
    g_InputHooks.importCaptureSource = ImportCaptureSource;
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

  // What becomes of the unit's answer to the next frame of code satisfying
  // which: the unit acts on the frame, and its answer is lost, or held until
  // the test sends it (SendHeldReplies). The editor sends the frame again at
  // once (its writes through host); its reply wait is generous again from
  // that repeat on.
  enum class Answer { Lost, Held };
  void AnswerIsThenRepeatedAtOnce(SimHostPort& host, Answer answer, int code,
                                  const std::function<bool(const SimBytes&)>& which) {
    SimHostPort* const writes = &host;
    unit_.BeforeReply(code, which, [writes, answer, which](SimUnit& u) {
      if (answer == Answer::Lost) {
        u.DropReplies(1);
      } else {
        u.HoldReply();
      }
      writes->BeforeFrame(which, [] {
        g_ReplyWaitMs.store(kTestReplyWaitMs);
        return SimHostPort::FirstReport::Sent;
      });
      g_ReplyWaitMs.store(0);
    });
  }

  // The main window's presses and tempo taps reach the pointer input and
  // the tempo (the tap sets the tempo the system settings name, or the
  // preset's), as in the program. Set and reset with the fixture's window
  // held: its thread looks at the window's state as it turns.
  struct WindowHooks {
    explicit WindowHooks(bool presetTempo = false) {
      WindowHeld window;
      g_EditorHooks.lButtonDown = OnMainLButtonDown;
      g_EditorHooks.lButtonUp = OnMainLButtonUp;
      if (presetTempo) {
        g_EditorHooks.setTempo = [](int value, int) {
          SetTempo(static_cast<uint16_t>(std::clamp(value, 400, 2600)), 0, 0);
        };
      } else {
        g_EditorHooks.setTempo = [](int value, int mode) {
          SetTempo(static_cast<uint16_t>(std::clamp(value, 400, 2600)), static_cast<uint8_t>(mode), 0);
        };
      }
    }
    ~WindowHooks() {
      WindowHeld window;
      ResetEditorHooks();
      ResetMainWindowState();
    }
    WindowHooks(const WindowHooks&) = delete;
    WindowHooks& operator=(const WindowHooks&) = delete;
  };

  // A press and its release through the main window's own handler (its
  // busy and edit gates included), in design coordinates, which are the
  // window's client ones here; the test's thread as the window's.
  static void PressInTheWindow(int x, int y) {
    WindowHeld window;
    MainWndLButtonDown(x, y);
    MainWndLButtonUp(x, y);
  }
  // The same on preset s's row of the list, scrolled to show it.
  static void PressRowInTheWindow(int s) {
    int y = 0;
    {
      WindowHeld window;
      y = ShowRow(s);
    }
    PressInTheWindow(kPresetListX, y);
  }

  // The press of preset s's row in the list, the list scrolled to show it
  // (the test's thread as the window's).
  static void PressRow(int s) {
    WindowHeld window;
    const int y = ShowRow(s);
    OnMainLButtonDown(kPresetListX, y);
    OnMainLButtonUp(kPresetListX, y);
  }

  // Scrolls the list to show preset s's row (the window held); the row's
  // y in design coordinates.
  static int ShowRow(int s) {
    const int top = std::max(0, std::min(s - 3, kPresetSlotCount - kPresetListRows));
    g_PresetListTop = top;
    return kPresetRowTop + kPresetRowPitch * (s - top) + 10;
  }
};
