/*
 * Sends left-button presses through OnMainLButtonDown and checks what they leave behind: the
 * clicked control id, the open view, the page register, raised requests, selection flags and shown
 * messages. Input comes from the press coordinates, the globals set beforehand and the fixture's
 * hooks. Table tests mostly call SetUp per row, because an open view or a changed selection would
 * alter how the next press is handled.
 */
#include <cstring>

#include "input/input_test_fixture.h"

namespace {

struct PressCase {
  const char* what;
  int x, y;
  int clicked;      // g_ClickedControlId after the press
  int openView;     // g_OpenView after the press
  int pageRegister; // -1: unchanged
};

// The points probe edges as well as middles. The EXP tab's bottom edge 155 is inclusive, so y 155
// hits and 156 misses. Preset row 0 covers y 170 .. 190 and row 1 starts at 193, so y 191 picks no
// preset, yet the list still records id 11.
TEST_F(InputTest, GeneralPressGivesIdViewAndPageRegister) {
  const PressCase cases[] = {
      {"background", 30, 300, 0, 0, -1},
      {"export", 900, 50, 3, 3, -1},
      {"SYSTEM tab", 210, 120, 5, 5, 21},
      {"CTRL tab", 579, 155, 6, 6, 20},
      {"GLOBAL EQ tab", 600, 140, 7, 7, 19},
      {"below the EXP tab", 829, 156, 0, 0, -1},
      {"EXP tab inside", 829, 155, 8, 8, 23},
      {"MIDI tab on 689", 400, 130, 349, 349, 41},
      {"MIDI tab on 690", 454, 155, 349, 349, 38},
      {"tempo", 889, 128, 10, 10, -1},
      {"FX LOOP", 100, 130, 110, 110, 16},
      {"preset row 0", 1000, 175, 11, 11, -1},
      {"between preset rows", 1000, 191, 11, 11, -1},
      {"scrollbar thumb", 1190, 200, 33, 33, -1},
      {"chain block 0", 150, 600, 15, 15, -1},
      {"chain block 11", 100, 700, 26, 26, -1},
      {"right of the chain", 880, 600, 0, 0, -1},
  };
  for (const PressCase& c : cases) {
    SetUp();
    // -1 is put in first so that a row expecting -1 proves the press left the register alone.
    g_PageRegister = -1;
    // The MIDI tab's register depends on the remembered sub-page: 41 for 689, otherwise 38. The
    // other rows run with 689, which they do not read.
    g_MidiPageTab = c.pageRegister == 38 ? 690 : 689;
    OnMainLButtonDown(c.x, c.y);
    EXPECT_EQ(g_ClickedControlId, c.clicked) << c.what;
    EXPECT_EQ(g_OpenView, c.openView) << c.what;
    EXPECT_EQ(g_PageRegister.load(), c.pageRegister) << c.what;
    EXPECT_EQ(g_ButtonDown, 1) << c.what;
    ASSERT_FALSE(g_PlacedBoxes.empty()) << c.what;
    // The press hands its final control id to the edit box hook, 0 included, so the last recorded
    // id must match.
    EXPECT_EQ(g_PlacedBoxes.back(), c.clicked) << c.what;
  }
}

TEST_F(InputTest, ToolbarRaisesItsRequests) {
  // The export reads from part 1, wherever an earlier chain left the cursor.
  g_TransferCursor[0].store(12);
  g_TransferCursor[1].store(3);
  OnMainLButtonDown(900, 60);
  EXPECT_TRUE(Raised(8));
  EXPECT_EQ(g_ExportRequested.load(), 1);
  EXPECT_EQ(g_TransferCursor[0].load(), 0);
  EXPECT_EQ(g_TransferCursor[1].load(), 1);

  SetUp();
  OnMainLButtonDown(520, 45);
  EXPECT_EQ(g_SaveDialogs, 1);
  EXPECT_EQ(g_ClickedControlId, 1);

  SetUp();
  bool opened = false;
  static bool* s_opened = &opened;
  g_InputHooks.openFirmwarePage = [] { *s_opened = true; };
  // Starts from a non-zero view so that the 0 expected below has to come from the press.
  g_OpenView = 12;
  OnMainLButtonDown(1100, 50);
  EXPECT_TRUE(opened);
  EXPECT_EQ(g_OpenView, 0);
  EXPECT_TRUE(g_PlacedBoxes.empty());  // the web page ends the click
}

// The hook's result n decides the outcome: a positive n becomes the slot count and starts the
// transfer, 0 stays silent, and a negative n shows a warning and leaves the count at 0.
TEST_F(InputTest, ImportResultsAndMessages) {
  struct Case {
    int result;
    int count;
    bool transfer;
    const char16_t* message;
  } cases[] = {
      {0, 0, false, nullptr},
      {3, 3, true, nullptr},
      {-1, 0, false, u"Wrong file name format!\r\nPlease check compatibility of file name."},
      {-2, 0, false, u"Wrong file format!\r\nPlease check compatibility of preset file."},
      {-3, 0, false, u"Wrong file format!\r\nPlease check compatibility of preset file."},
  };
  for (const Case& c : cases) {
    SetUp();
    g_ImportResult = c.result;
    OnMainLButtonDown(700, 50);
    EXPECT_EQ(g_ClickedControlId, 2);
    EXPECT_EQ(g_TransferSlotCount.load(), c.count) << c.result;
    EXPECT_EQ(Raised(15), c.transfer) << c.result;
    // The press fills the list with 0xFF bytes before it calls the import hook, and the fake
    // import writes no slots, so the entry reads -1 even after a result of 3.
    EXPECT_EQ(g_TransferSlotList[0], -1) << c.result;
    auto shown = platform::TakeShownMessages();
    if (c.message) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, c.message);
      EXPECT_EQ(shown[0].caption, u"Warning");
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
}

TEST_F(InputTest, BusyPressOnlyRecordsTheButton) {
  struct Step {
    int entry;
    int mode;  // the learning mode whose step it is
  };
  for (const Step& step : {Step{0, 0}, Step{1, 0}, Step{6, 1}, Step{8, 2}}) {
    SetUp();
    // Module ids count from 1 and the array from 0, hence the - 1. Word 5 holds the learning mode
    // that decides which state entries count as busy.
    g_EditPreset.modules[ModuleToneCap - 1].words[5] = static_cast<uint16_t>(step.mode);
    g_ToneStates[step.entry] = 1;
    // Stale values, so that the zeros below show the refused press cleared the id and the chain
    // slot, while the unchanged 5 shows it did not touch the open view.
    g_OpenView = 5;
    g_ClickedControlId = 77;
    g_PressedChainSlot = 20;
    OnMainLButtonDown(210, 130);
    EXPECT_EQ(g_ButtonDown, 1);
    EXPECT_EQ(g_ClickedControlId, 0);
    EXPECT_EQ(g_PressedChainSlot, 0);
    EXPECT_EQ(g_OpenView, 5);
    EXPECT_TRUE(g_PlacedBoxes.empty());
  }
  SetUp();
  g_ToneStates[2] = 1;  // not a running step
  OnMainLButtonDown(210, 130);
  EXPECT_EQ(g_ClickedControlId, 5);
  // A step left running under another learning mode refuses nothing.
  SetUp();
  // Mode 1 looks at entry 6 alone, so entry 0 at 1 does not hold the press back and the SYSTEM tab
  // answers with id 5.
  g_EditPreset.modules[ModuleToneCap - 1].words[5] = 1;
  g_ToneStates[0] = 1;
  OnMainLButtonDown(210, 130);
  EXPECT_EQ(g_ClickedControlId, 5);
}

TEST_F(InputTest, OpenPageTakesThePressAndClosesOutside) {
  g_OpenView = 5;
  g_PageRegister = 99;
  // The point lies on the export button, but the open page takes the press first: it closes and
  // its register goes to 0, without an export request.
  OnMainLButtonDown(900, 50);  // export button, outside the SYSTEM panel
  EXPECT_EQ(g_OpenView, 0);
  EXPECT_EQ(g_PageRegister.load(), 0);
  EXPECT_FALSE(Raised(8));
  // A second press opens another page.
  OnMainLButtonDown(600, 140);
  EXPECT_EQ(g_OpenView, 7);
}

TEST_F(InputTest, TempoLabelOpensAndNextPressClears) {
  OnMainLButtonDown(900, 135);
  EXPECT_EQ(g_OpenView, 10);
  EXPECT_EQ(g_ClearedBoxes, 1);
  OnMainLButtonDown(30, 300);
  EXPECT_EQ(g_OpenView, 0);
  EXPECT_EQ(g_ClearedBoxes, 2);
  // A press on the background ends with id 0, for which the hook is still called.
  EXPECT_EQ(g_PlacedBoxes.back(), 0);
}

// SetUp selects another module, so the first press selects the FX loop and switches it on whatever
// its state was. Only later presses toggle: 0 becomes 1, then 0, then 1.
TEST_F(InputTest, FxLoopButtonSelectsThenToggles) {
  g_EditPreset.fxLoop.enabled = 0;
  OnMainLButtonDown(100, 130);
  EXPECT_EQ(g_SelectedModule, ModuleFxLoop);
  EXPECT_EQ(g_EditPreset.fxLoop.enabled, 1);
  OnMainLButtonDown(100, 130);
  EXPECT_EQ(g_EditPreset.fxLoop.enabled, 0);
  OnMainLButtonDown(100, 130);
  EXPECT_EQ(g_EditPreset.fxLoop.enabled, 1);
}

TEST_F(InputTest, PresetListSelection) {
  // Plain press on the loaded preset: selection only.
  g_PresetListTop = 0;
  g_LoadedPresetIndex = 2;
  g_CurrentPresetIndex = 2;
  OnMainLButtonDown(1000, 170 + 23 * 2);
  EXPECT_FALSE(Raised(13));
  EXPECT_EQ(g_PresetSelectionFlags[2], 1);
  // The sum over the flags shows that a plain press also cleared every other selection.
  int selected = 0;
  for (uint8_t f : g_PresetSelectionFlags) selected += f;
  EXPECT_EQ(selected, 1);

  // Ctrl on the current preset keeps it; on another toggles it.
  static bool ctrl = true;
  g_InputHooks.keyHeld = [](int vk) { return ctrl && vk == kVirtualKeyControl; };
  OnMainLButtonDown(1000, 170 + 23 * 2);
  EXPECT_EQ(g_PresetSelectionFlags[2], 1);
  OnMainLButtonDown(1000, 170 + 23 * 4);
  EXPECT_EQ(g_PresetSelectionFlags[4], 1);
  OnMainLButtonDown(1000, 170 + 23 * 4);
  EXPECT_EQ(g_PresetSelectionFlags[4], 0);
  EXPECT_EQ(g_LoadedPresetIndex, 2);

  // Shift: anchor 10, hovered row 2 at top 5 -> 7 .. 10.
  g_InputHooks.keyHeld = [](int vk) { return vk == kVirtualKeyShift; };
  g_PresetSelectionAnchor = 10;
  g_PresetListTop = 5;
  g_HoverPresetRow = 2;
  // The press is on row 0, preset 5, but the hovered row sets the range's end: 5 + 2 = 7. As the
  // anchor 10 is larger, the ends are swapped and preset 5 stays unselected.
  OnMainLButtonDown(1000, 175);
  for (int i = 0; i < kPresetSlotCount; ++i) {
    EXPECT_EQ(g_PresetSelectionFlags[i], (i >= 7 && i <= 10) ? 1 : 0) << i;
  }
  // Shift with no hovered row stays inside the bank.
  g_HoverPresetRow = kNoHover;
  g_PresetListTop = 236;
  g_PresetSelectionAnchor = 250;
  // Row 18 at top 236 is preset 254, so with anchor 250 the range is 250 .. 254 and 249 stays
  // clear.
  OnMainLButtonDown(1000, 170 + 23 * 18);
  EXPECT_EQ(g_PresetSelectionFlags[254], 1);
  EXPECT_EQ(g_PresetSelectionFlags[249], 0);
}

// Answering No drops the edits and loads preset 7 at once. Answering Yes only starts the save of
// slot 3: the loaded index and the modified mark stay until that save ends, so no preset change is
// raised yet.
TEST_F(InputTest, PresetSwitchAsksWhenModified) {
  struct Case {
    int modified;
    int answer;
    bool save, change;
    int loaded, modifiedAfter;
  } cases[] = {
      {0, 0, false, true, 7, 0},
      {1, platform::AnswerNo, false, true, 7, 0},
      {1, platform::AnswerYes, true, false, 3, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    g_LoadedPresetIndex = 3;
    g_CurrentPresetIndex = 3;
    g_PresetModified = c.modified;
    // The answer must be scripted before the press, because the question is asked and answered
    // inside it.
    platform::ScriptMessageAnswers({c.answer});
    OnMainLButtonDown(1000, 170 + 23 * 7);
    EXPECT_EQ(Raised(16), c.save);
    EXPECT_EQ(Raised(13), c.change);
    if (c.save) {
      EXPECT_EQ(g_SaveTargetSlot.load(), 3);
    }
    EXPECT_EQ(g_LoadedPresetIndex, c.loaded);
    // The current index and the selection move to 7 in all three cases, even while preset 3 is
    // still the loaded one.
    EXPECT_EQ(g_CurrentPresetIndex, 7);
    EXPECT_EQ(g_PresetModified, c.modifiedAfter);
    EXPECT_EQ(g_PresetSelectionFlags[7], 1);
    EXPECT_EQ(platform::TakeShownMessages().size(), c.modified ? 1u : 0u);
  }
}

// The press point only picks the block; the grab offset is taken from the tracked mouse position.
// With the block's corner at 140, 539 the mouse at 160, 560 gives 20 and 21.
TEST_F(InputTest, ChainBlockPressRecordsGrabOffset) {
  g_MouseX = 160;
  g_MouseY = 560;
  OnMainLButtonDown(150, 600);
  EXPECT_EQ(g_ClickedControlId, 15);
  EXPECT_EQ(g_ChainGrabOffsetX, 20);
  EXPECT_EQ(g_ChainGrabOffsetY, 21);
}

// All four markers share gap 3, so the offsets alone separate them. Bottom edges are exclusive: dy
// 60 is past marker 29's box and opens 30's, and dy 75 is past the last. dx 19 misses because the
// narrow box ends at 18.
TEST_F(InputTest, ChainMarkerPressUsesItsGap) {
  g_EditPreset.chain.marker[0] = 3;
  g_EditPreset.chain.marker[1] = 3;
  g_EditPreset.chain.marker[2] = 3;
  g_EditPreset.chain.marker[3] = 3;
  const LayoutRect& g = g_ChainGapRects[3];
  struct Case {
    int dx, dy, id;
  } cases[] = {{3, 45, 29}, {19, 45, 0}, {3, 60, 30}, {0, 11, 31}, {0, 26, 32}, {0, 40, 0}, {0, 75, 0}};
  for (const Case& c : cases) {
    g_MouseX = 11;
    g_MouseY = 22;
    OnMainLButtonDown(g.left + c.dx, g.top + c.dy);
    // A point that hits no marker may still lie on a chain block, whose id then stands, so the id
    // is compared only when no block was hit.
    const bool chainBlock = g_ClickedControlId >= 15 && g_ClickedControlId <= 28;
    if (!chainBlock) {
      EXPECT_EQ(g_ClickedControlId, c.id) << c.dx << "," << c.dy;
    }
    if (c.id) {
      EXPECT_EQ(g_MarkerPressX, 11);
      EXPECT_EQ(g_MarkerPressY, 22);
    }
  }
}

}  // namespace
