/*
 * Presses the left button at chosen points through OnMainLButtonDown and checks which open view,
 * popup, control id, page register and settings bytes result. A test first puts the shared globals
 * into the state of an open page, presses, then reads the same globals back. Presses within a test
 * build on each other, because the popup, tab or list state left by one decides who takes the
 * next. Where a test needs a fresh start midway, it calls SetUp again.
 */
#include "input/input_test_fixture.h"

namespace {

// Returns a reference, so a test can both preset and check a byte. The offset is not checked and
// must lie inside g_SystemSettings.
uint8_t& Sys(int offset) { return reinterpret_cast<uint8_t*>(&g_SystemSettings)[offset]; }

TEST_F(InputTest, SystemElementChoosesRowAndMovesSlider) {
  g_OpenView = 5;
  const ParamSlider& s = g_ParamSliders[31];
  const int y = (s.top + s.bottom) / 2;
  OnMainLButtonDown(s.right - 1, y);
  EXPECT_EQ(g_OpenPopup, 431);
  EXPECT_EQ(g_PageRegister.load(), 26);
  EXPECT_EQ(s.pressed, 1);
  EXPECT_GT(Sys(0), 0);
  EXPECT_EQ(g_OpenView, 5);
}

TEST_F(InputTest, SystemRadiosAndReset) {
  // Element 6 appears twice because its effect on byte 12 depends on byte 7: with byte 7 at 1 the
  // press clears it and writes 50 to byte 12, with byte 7 already 0 byte 12 stays 0. Element 1
  // leaves these four bytes alone and gives register 27 instead of 30.
  struct Case {
    int element;  // 0 .. 16
    int byte7;
    int b7, b8, b9, b12;
    int pageRegister;
  } cases[] = {
      {5, 0, 1, 0, 0, 0, 30}, {6, 1, 0, 0, 0, 50, 30}, {6, 0, 0, 0, 0, 0, 30},
      {7, 0, 0, 1, 0, 0, 30}, {9, 0, 0, 0, 1, 0, 30},  {1, 0, 0, 0, 0, 0, 27},
  };
  for (const Case& c : cases) {
    // The expected zeros need a fresh state: the 50 that the second case leaves in byte 12 would
    // otherwise fail the third.
    SetUp();
    g_OpenView = 5;
    Sys(7) = static_cast<uint8_t>(c.byte7);
    // Element n lies at row 15 + n, so element 9 is row 24. The top left corner itself counts as
    // inside.
    const LayoutRect& r = g_ChainGapRects[15 + c.element];
    OnMainLButtonDown(r.left, r.top);
    EXPECT_EQ(Sys(7), c.b7) << c.element;
    EXPECT_EQ(Sys(8), c.b8) << c.element;
    EXPECT_EQ(Sys(9), c.b9) << c.element;
    EXPECT_EQ(Sys(12), c.b12) << c.element;
    EXPECT_EQ(g_PageRegister.load(), c.pageRegister) << c.element;
  }
  // The reset button asks; Yes raises the factory reset.
  for (int answer : {platform::AnswerNo, platform::AnswerYes}) {
    SetUp();
    g_OpenView = 5;
    // The answer is queued before the press because the message box is shown and answered inside
    // OnMainLButtonDown.
    platform::ScriptMessageAnswers({answer});
    OnMainLButtonDown(650, 720);
    auto shown = platform::TakeShownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              u"Are you sure you want to reset?\r\nSelect \"YES\" to reset.\r\nSelect \"NO\" to return.");
    EXPECT_EQ(Raised(23), answer == platform::AnswerYes);
  }
  // Close button.
  SetUp();
  g_OpenView = 5;
  OnMainLButtonDown(500, 720);
  EXPECT_EQ(g_OpenView, 0);
  EXPECT_EQ(g_PageRegister.load(), 0);
}

// Three layers are open here: the colour list, popup 2000 and the page. One press closes one
// layer, so the same point (30, 770) first closes the list, then the popup, and the page outlives
// both.
TEST_F(InputTest, SystemPopupListTakesAnyPress) {
  g_OpenView = 5;
  g_OpenPopup = 2000;
  g_ColourListState[2] = kListStateOpen;
  Sys(19) = 4;
  OnMainLButtonDown(30, 770);  // far outside: still the list's press
  EXPECT_EQ(g_ColourListState[2], kListStateClosed);
  EXPECT_EQ(g_OpenPopup, 2000);
  EXPECT_EQ(Sys(19), 4);
  // Outside the popup panel closes only the popup.
  OnMainLButtonDown(30, 770);
  EXPECT_EQ(g_OpenPopup, 0);
  EXPECT_EQ(g_OpenView, 5);
  EXPECT_EQ(g_PageRegister.load(), 21);
}

TEST_F(InputTest, SystemValueLabels) {
  g_OpenView = 5;
  const LayoutRect& t = SliderTrackRect(33);
  OnMainLButtonDown(t.right + 20, t.top);
  EXPECT_EQ(g_ClickedControlId, 302);
  EXPECT_EQ(g_OpenPopup, 302);
  EXPECT_EQ(g_PlacedBoxes.back(), 302);
  EXPECT_EQ(g_PageRegister.load(), 27);
  // The last label is dead while byte 7 is 1.
  SetUp();
  g_OpenView = 5;
  Sys(7) = 1;
  const LayoutRect& l = SliderTrackRect(36);
  OnMainLButtonDown(l.right + 20, l.top);
  EXPECT_EQ(g_ClickedControlId, 0);
  EXPECT_TRUE(g_PlacedBoxes.empty());
}

TEST_F(InputTest, GlobalEqOutputListAndRadios) {
  g_OpenView = 7;
  g_OpenPopup = 470;
  g_OutputSettings.eqOutput = 2;
  OnMainLButtonDown(30, 30);  // misses the list
  EXPECT_EQ(g_PageRegister.load(), 53);
  EXPECT_EQ(g_OpenPopup, 0);
  EXPECT_EQ(g_OpenView, 7);

  OnMainLButtonDown(510, 200);
  EXPECT_EQ(g_OutputSettings.eqGroups[2][0], 1);
  EXPECT_EQ(g_ClickedControlId, 472);
  OnMainLButtonDown(410, 200);
  EXPECT_EQ(g_OutputSettings.eqGroups[2][0], 0);
  OnMainLButtonDown(500, 590);
  EXPECT_EQ(g_OpenView, 0);
  EXPECT_EQ(g_PageRegister.load(), 0);

  // An output byte beyond the groups edits nothing.
  SetUp();
  g_OpenView = 7;
  g_OutputSettings.eqOutput = 9;
  OnMainLButtonDown(510, 200);
  // The whole array is checked, because an index clamped into range would edit one of the valid
  // groups.
  for (auto& group : g_OutputSettings.eqGroups) EXPECT_EQ(group[0], 0);
}

TEST_F(InputTest, MidiPagePresses) {
  g_OpenView = 349;
  g_MidiPageTab = 689;
  OnMainLButtonDown(600, 430);  // the 694 button with tab 689
  EXPECT_EQ(g_OpenPopup, 0);
  EXPECT_EQ(g_OpenView, 349);
  OnMainLButtonDown(450, 240);  // tab 690
  EXPECT_EQ(g_MidiPageTab, 690);
  EXPECT_EQ(Sys(15), 0);
  EXPECT_EQ(g_PageRegister.load(), 38);
  OnMainLButtonDown(450, 430);  // the table button opens 695 on tab 690
  EXPECT_EQ(g_OpenPopup, 695);
  EXPECT_EQ(g_PageRegister.load(), 39);
  g_ProgramMapTop = 10;
  g_MidiTableRow[1] = 3;
  OnMainLButtonDown(500, 200);  // above the rows
  EXPECT_EQ(g_MidiTableRow[1], 3);
  // Rows start at y 238 and are 24 high, so y = 291 gives (291 - 238) / 24 = row 2; with the table
  // scrolled to 10 that selects entry 10 + 2 = 12.
  OnMainLButtonDown(500, 238 + 24 * 2 + 5);
  EXPECT_EQ(g_MidiTableRow[1], 12);
  EXPECT_EQ(g_ClickedControlId, 388);
  OnMainLButtonDown(690, 238 + 5);  // value cell of row 0
  EXPECT_EQ(g_ClickedControlId, 867);
  EXPECT_EQ(g_PlacedBoxes.back(), 867);
  OnMainLButtonDown(550, 550);  // close
  EXPECT_EQ(g_OpenPopup, 0);
  OnMainLButtonDown(30, 30);
  EXPECT_EQ(g_OpenView, 0);
}

TEST_F(InputTest, CtrlPagePresses) {
  g_OpenView = 6;
  g_SelectedCtrlSwitch = 2;
  // This byte gates tab 4: at 0 the press leaves switch 2 selected, at 1 it selects switch 4. The
  // page register follows the selected switch as 43 + switch, so 45 for switch 2 and 47 for switch
  // 4.
  g_SystemSettings.general[14] = 0;
  const LayoutRect& tab4 = g_CtrlPageRects[20];
  OnMainLButtonDown(tab4.left, tab4.top);
  EXPECT_EQ(g_SelectedCtrlSwitch, 2);
  EXPECT_EQ(g_PageRegister.load(), 45);
  g_SystemSettings.general[14] = 1;
  OnMainLButtonDown(tab4.left, tab4.top);
  EXPECT_EQ(g_SelectedCtrlSwitch, 4);
  EXPECT_EQ(g_ClickedControlId, 404);
  EXPECT_EQ(g_PageRegister.load(), 47);

  // Mode 1: function 3 clears the global option byte.
  g_CtrlSettings.switchSource[4] = 1;
  g_CtrlSettings.switchOption[4] = 1;
  // With source 1 the edits go to g_CtrlSettings. The preset's own option byte starts at 1 too, so
  // that a write to the wrong copy would show.
  g_EditPreset.ctrl.switchOption[4] = 1;
  const LayoutRect& f3 = g_CtrlPageRects[27];
  OnMainLButtonDown(f3.left, f3.top);
  EXPECT_EQ(g_CtrlSettings.switchFunction[4], 3);
  EXPECT_EQ(g_CtrlSettings.switchOption[4], 0);
  EXPECT_EQ(g_EditPreset.ctrl.switchOption[4], 1);
  EXPECT_EQ(g_ClickedControlId, 411);
  // Option buttons act only for functions 1, 2, 4, 6, 7.
  const LayoutRect& opt1 = g_CtrlPageRects[52];
  OnMainLButtonDown(opt1.left, opt1.top);
  EXPECT_EQ(g_CtrlSettings.switchOption[4], 0);
  g_CtrlSettings.switchFunction[4] = 6;
  OnMainLButtonDown(opt1.left, opt1.top);
  EXPECT_EQ(g_CtrlSettings.switchOption[4], 1);
  EXPECT_EQ(g_ClickedControlId, 499);
  // Function 8 and the mode buttons.
  const LayoutRect& f8 = g_CtrlPageRects[64];
  OnMainLButtonDown(f8.left, f8.top);
  EXPECT_EQ(g_CtrlSettings.switchFunction[4], 8);
  EXPECT_EQ(g_ClickedControlId, 2045);
  const LayoutRect& mode0 = g_CtrlPageRects[49];
  OnMainLButtonDown(mode0.left, mode0.top);
  EXPECT_EQ(g_CtrlSettings.switchSource[4], 0);
  // The open value list takes any press and closes.
  g_ColourListState[14] = kListStateOpen;
  OnMainLButtonDown(tab4.left, tab4.top);
  EXPECT_EQ(g_ColourListState[14], kListStateClosed);
  EXPECT_EQ(g_OpenView, 6);
  // Outside the panel the page closes.
  OnMainLButtonDown(1000, 300);
  EXPECT_EQ(g_OpenView, 0);
  EXPECT_EQ(g_PageRegister.load(), 0);
}

TEST_F(InputTest, ExpMainViewAndEnableByte) {
  g_OpenView = 8;
  g_AssignViewState.editedPedal = 1;
  // A value of 1 means the pedal is disabled: FUNCTION then opens nothing until the enable radio
  // has written 0.
  g_CtrlSettings.pedalSetting[1] = 1;
  OnMainLButtonDown(450, 350);  // FUNCTION while disabled
  EXPECT_EQ(g_OpenPopup, 0);
  EXPECT_EQ(g_EditPreset.expAssign.mode[1], 0);
  OnMainLButtonDown(530, 300);  // enable radio 64
  EXPECT_EQ(g_CtrlSettings.pedalSetting[1], 0);
  EXPECT_EQ(g_PageRegister.load(), 58);
  OnMainLButtonDown(600, 350);  // MERGE
  EXPECT_EQ(g_OpenPopup, 63);
  EXPECT_EQ(g_EditPreset.expAssign.mode[1], 1);
  OnMainLButtonDown(30, 30);  // outside the MERGE sub-page
  EXPECT_EQ(g_OpenPopup, 0);
  EXPECT_EQ(g_PageRegister.load(), 58);
  OnMainLButtonDown(450, 350);  // FUNCTION
  EXPECT_EQ(g_OpenPopup, 62);
  EXPECT_EQ(g_PageRegister.load(), 59);
}

TEST_F(InputTest, ExpFunctionListPages) {
  g_OpenView = 8;
  g_OpenPopup = 62;
  g_EditPreset.expAssign.target[0] = 9;  // EQ, model 0
  OnMainLButtonDown(770, 395);
  OnMainLButtonDown(770, 395);
  EXPECT_EQ(g_AssignViewState.listPage[0][9], 2);
  for (int expected : {1, 0}) {
    // Set to 7 before each step back, to show that a page change drops the chosen parameter and
    // returns it to 0.
    g_EditPreset.expAssign.param[0] = 7;
    OnMainLButtonDown(340, 395);
    EXPECT_EQ(g_AssignViewState.listPage[0][9], expected);
    EXPECT_EQ(g_EditPreset.expAssign.param[0], 0);
    EXPECT_EQ(g_EditPreset.expAssign.listRow[0], 0);
  }
  // DELAY model 7 with word 12 = 1 stays on page 0.
  g_EditPreset.expAssign.target[0] = 11;
  Record(ModuleDelay).model = 7;
  Record(ModuleDelay).words[12] = 1;
  OnMainLButtonDown(770, 395);
  EXPECT_EQ(g_AssignViewState.listPage[0][11], 0);
  // A module row picks the target; CAB starts at parameter 1.
  const LayoutRect& cab = g_ExpPageRects[15];
  OnMainLButtonDown(cab.left, cab.top);
  EXPECT_EQ(g_EditPreset.expAssign.target[0], 6);
  EXPECT_EQ(g_EditPreset.expAssign.param[0], 1);
  EXPECT_EQ(g_ClickedControlId, 76);
  // The parameter rows go through the target's picker.
  static int picked = -1;
  // Takes the place of the target's picker and keeps just the row it is given; rect 27 must arrive
  // as row 3. The lambda has no captures and can write picked because that is static.
  g_InputHooks.assignParamPicker = [](int, uint8_t, int row) {
    picked = row;
    return true;
  };
  const LayoutRect& row3 = g_ExpPageRects[27];
  OnMainLButtonDown(row3.left, row3.top);
  EXPECT_EQ(picked, 3);
  EXPECT_EQ(g_ClickedControlId, 90);
  // The back button leaves the sub-page.
  OnMainLButtonDown(550, 690);
  EXPECT_EQ(g_OpenPopup, 0);
  EXPECT_EQ(g_PageRegister.load(), 54);
}

TEST_F(InputTest, ExpMergeModuleButtonsAndArrows) {
  g_OpenView = 8;
  g_OpenPopup = 63;
  g_SelectedModule = ModuleReverb;
  Record(ModuleReverb).model = 2;
  OnMainLButtonDown(970, 260);
  EXPECT_EQ(g_ClickedControlId, 370);
  for (int p : g_PanelPages) EXPECT_EQ(p, 0);
  Record(ModuleReverb).model = 10;
  OnMainLButtonDown(970, 260);
  // Model 10 keeps its page in slot 9, the same slot its list buttons are tested against. The step
  // is also written to the record's page field, so both must read 1.
  EXPECT_EQ(g_PanelPages[9], 1);
  EXPECT_EQ(Record(ModuleReverb).page, 1);
  OnMainLButtonDown(800, 630);
  EXPECT_EQ(g_SelectedModule, ModuleFxLoop);
  EXPECT_EQ(g_ClickedControlId, 364);
  OnMainLButtonDown(400, 290);
  EXPECT_EQ(g_ClickedControlId, 365);
  EXPECT_EQ(g_OpenPopup, 63);
}

}  // namespace

namespace {

TEST_F(InputTest, SystemSliderRowKeepsTakingPresses) {
  g_OpenView = 5;
  g_OpenPopup = 443;  // chosen by an earlier press
  const ParamSlider& s = g_ParamSliders[35];
  OnMainLButtonDown(s.right - 1, (s.top + s.bottom) / 2);
  EXPECT_EQ(s.pressed, 1);
  EXPECT_GT(Sys(11), 0);
  EXPECT_EQ(g_OpenPopup, 443);
  EXPECT_EQ(g_ClearedBoxes, 1);
  // A press on no slider ends the row.
  OnMainLButtonUp(0, 0);
  OnMainLButtonDown(300, 600);
  EXPECT_EQ(g_OpenPopup, 0);
  EXPECT_EQ(g_ClickedControlId, 5);
  EXPECT_EQ(g_PageRegister.load(), 21);
}

TEST_F(InputTest, SystemOutputListsAndRoutingStayInsideTheRecord) {
  g_OpenView = 5;
  g_OpenPopup = 434;
  g_SystemSettings.systemOutput = 7;  // a byte from the unit beyond the two outputs
  const DropDownList& list = g_DropDownLists[63];
  // The point is 58 pixels below the list's top, two rows of 23 plus 12 to land mid-row, so row 2
  // is picked and the value 2 stored.
  OnMainLButtonDown(list.left + 20, list.top + 23 * 2 + 12);
  // The output byte 7 must not serve as an index as it stands; the pick lands at offset 2 + 3 = 5.
  EXPECT_EQ(Sys(2 + 3), 2);
  EXPECT_EQ(g_OpenPopup, 0);
}

TEST_F(InputTest, GlobalEqLabelsRecordTheHalf) {
  g_OpenView = 7;
  // These are the ends of the two halves, which pins the change from 1 to 2 between k = 3 and k =
  // 4. Label k belongs to slider 37 + k and has id 306 + k: k = 4 gives slider 41, id 310 and half
  // 2.
  for (int k : {0, 3, 4, 7}) {
    const LayoutRect& t = SliderTrackRect(37 + k);
    OnMainLButtonDown(t.right + 20, t.top);
    EXPECT_EQ(g_ClickedControlId, 306 + k);
    EXPECT_EQ(g_OpenPopup, 306 + k);
    EXPECT_EQ(g_OutputSettings.eqScratch, k <= 3 ? 1 : 2);
    EXPECT_EQ(g_PlacedBoxes.back(), 306 + k);
  }
}

TEST_F(InputTest, MidiChannelListStripAndPick) {
  g_OpenView = 349;
  g_OpenPopup = 692;
  g_MidiListMode = 0;
  g_ListScroll = 0;
  OnMainLButtonDown(700, 300);  // d = 65 >= 25 + 25.7
  EXPECT_EQ(g_ClickedControlId, 692);
  EXPECT_EQ(g_MidiListThumbPressed[3], 1);
  // One press moves the list a single row, from 0 to 1. Entry 6 is used because entries 0 to 5
  // belong to the scrolling model lists.
  EXPECT_EQ(g_ListScrollMemory[6], 1);
  EXPECT_EQ(g_OpenPopup, 692);
  OnMainLButtonDown(30, 30);  // off the list: closes it, the page stays
  EXPECT_EQ(g_OpenPopup, 0);
  EXPECT_EQ(g_OpenView, 349);
}

TEST_F(InputTest, CtrlModuleSlots) {
  g_OpenView = 6;
  g_SelectedCtrlSwitch = 1;
  g_EditPreset.ctrl.switchFunction[1] = 0;
  const LayoutRect& slot2 = g_CtrlPageRects[56];
  OnMainLButtonDown(slot2.left, slot2.top);
  EXPECT_EQ(g_OpenPopup, 0);
  EXPECT_EQ(g_PageRegister.load(), 44);
  g_EditPreset.ctrl.switchFunction[1] = 2;
  g_CtrlModuleListState[2] = kListStateClosed;
  OnMainLButtonDown(slot2.left, slot2.top);
  EXPECT_EQ(g_OpenPopup, 418);
  EXPECT_EQ(g_ClickedControlId, 418);
  EXPECT_EQ(g_CtrlModuleListState[2], 0);
  // Open (as the painter leaves it): the next press is the list's.
  g_CtrlModuleListState[2] = kListStateOpen;
  // This same point closes the page in CtrlPagePresses; with the slot's list open the press ends
  // at the list and the page stays.
  OnMainLButtonDown(1000, 300);
  EXPECT_EQ(g_CtrlModuleListState[2], kListStateClosed);
  EXPECT_EQ(g_OpenView, 6);
}

}  // namespace
