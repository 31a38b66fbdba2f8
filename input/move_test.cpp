/*
 * Feeds mouse moves, presses, releases and wheel messages straight to the main window's handlers
 * and checks the global UI state they leave behind. The open view, popup and selected module
 * decide who gets a pointer position, so the tests set those globals first and then often send the
 * same point under different conditions. A drag starts with a real press or with the pressed flags
 * set by hand, because the moves that follow act on that state. Loops over cases call SetUp again
 * so that one case does not lean on the one before.
 */
#include "input/input_test_fixture.h"

namespace {

struct HoverCase {
  const char* what;
  int x, y;
  // -1 leaves the hover id unchecked, as for the chain gaps, where only the gap index matters.
  int hover;
  int presetRow;  // 255 none
  int gap;        // 255 none
};

TEST_F(InputTest, HoverIdsOfTheAlwaysShownParts) {
  const LayoutRect& gap4 = g_ChainGapRects[4];
  // The preset rows repeat every 23 pixels from y 170 but do not fill that pitch: y 191 is 21
  // pixels into row 0 and names no row, while 170 + 23 * 18 + 20 = 604 is 20 pixels into row 18
  // and still hits. A gap's bottom edge lies outside the gap, its top edge inside.
  const HoverCase cases[] = {
      {"nothing", 30, 300, 0, 255, 255},
      {"save", 502, 42, 1, 255, 255},
      {"import", 830, 70, 2, 255, 255},
      {"export", 900, 55, 3, 255, 255},
      {"web", 1200, 60, 4, 255, 255},
      {"below the toolbar", 900, 71, 0, 255, 255},
      {"SYSTEM tab", 300, 140, 5, 255, 255},
      {"EXP tab", 800, 140, 8, 255, 255},
      {"FX LOOP", 84, 119, 110, 255, 255},
      {"MIDI tab", 454, 155, 349, 255, 255},
      {"preset row 0", 1000, 170, 11, 0, 255},
      {"preset gap", 1000, 191, 11, 255, 255},
      {"preset row 18", 1000, 170 + 23 * 18 + 20, 11, 18, 255},
      {"scrollbar", 1200, 300, 33, 255, 255},
      {"chain block 5", 800, 600, 20, 255, 255},
      {"chain block 6", 750, 700, 21, 255, 255},
      {"gap 4 top", gap4.left, gap4.top, -1, 255, 4},
      {"gap 4 bottom edge", gap4.left, gap4.bottom, -1, 255, 255},
  };
  for (const HoverCase& c : cases) {
    SetUp();
    OnMainMouseMove(c.x, c.y);
    if (c.hover >= 0) {
      EXPECT_EQ(g_HoverControlId, c.hover) << c.what;
    }
    EXPECT_EQ(g_HoverPresetRow, c.presetRow) << c.what;
    EXPECT_EQ(g_HoverChainGap, c.gap) << c.what;
    EXPECT_EQ(g_MouseX, c.x) << c.what;
  }
}

TEST_F(InputTest, BusyMoveOnlyRecordsThePointer) {
  g_EditPreset.modules[ModuleToneCap - 1].words[5] = 1;  // the learning mode of entry 6
  g_ToneStates[6] = 1;
  g_HoverControlId = 5;
  g_HoverPresetRow = 3;
  // This point lies on preset row 0 and would give hover 11 when idle. Here the old hover and row
  // are cleared instead of being kept or replaced.
  OnMainMouseMove(1000, 175);
  EXPECT_EQ(g_MouseX, 1000);
  EXPECT_EQ(g_MouseY, 175);
  EXPECT_EQ(g_HoverControlId, 0);
  EXPECT_EQ(g_HoverPresetRow, 255);
  EXPECT_TRUE(g_PanelDrags.empty());
}

TEST_F(InputTest, PresetScrollbarDrag) {
  g_PresetListTop = 100;
  // The thumb's top sits at 184 plus 1.527426 pixels per row, so row 100 gives 336 after
  // truncation, and the press lands 10 pixels below that.
  const int thumb = static_cast<int>(184 + 100 * 1.527426) + 10;
  OnMainLButtonDown(1190, thumb);
  ASSERT_EQ(g_ClickedControlId, 33);
  OnMainMouseMove(300, thumb + 30);  // anywhere: the drag holds the hover
  EXPECT_EQ(g_HoverControlId, 33);
  // The grab offset is kept through the drag: 30 pixels are 30 / 1.527426 = 19.6 rows, and 119.6
  // is cut to 119.
  EXPECT_EQ(g_PresetListTop, 119);
  OnMainMouseMove(300, 770);
  // Far beyond the track's end the row stops at 236, the last top row; the move to y 0 stops at 0
  // in the same way.
  EXPECT_EQ(g_PresetListTop, 236);
  OnMainMouseMove(300, 0);
  EXPECT_EQ(g_PresetListTop, 0);
  OnMainLButtonUp(300, 0);
  OnMainMouseMove(300, 500);
  // After the release the same kind of move must leave the list alone.
  EXPECT_EQ(g_PresetListTop, 0);
}

TEST_F(InputTest, ChainMarkerDragHoldsItsHover) {
  g_EditPreset.chain.marker[0] = 2;
  const LayoutRect& g = g_ChainGapRects[2];
  OnMainLButtonDown(g.left, g.top + 12);
  ASSERT_EQ(g_ClickedControlId, 31);
  // The pointer is far from the marker here, yet the drag keeps hover 31 until the button comes
  // up.
  OnMainMouseMove(1000, 20);
  EXPECT_EQ(g_HoverControlId, 31);
  EXPECT_EQ(g_ChainMarkerHover[0], 1);
  g_HoverControlId = 31;
  // The drop place comes from the release point, not from the last move: the marker goes from gap
  // 2 to gap 6 although no move passed over gap 6.
  OnMainLButtonUp(g_ChainGapRects[6].left, g_ChainGapRects[6].top);
  EXPECT_EQ(g_EditPreset.chain.marker[0], 6);
  EXPECT_EQ(g_ChainMarkerHover[0], 0);
}

TEST_F(InputTest, ModelListThumbStepsOneRowPerMove) {
  g_SelectedModule = ModuleFxA;
  g_OpenView = 12;
  g_ListScroll = 0;
  g_ListThumbPressed[0] = 1;
  g_ButtonDown = 1;
  // Each move steps at most one row toward the pointer. With the pointer held at y 300 the thumb
  // catches up after two rows, and further moves leave it at 2.
  const int expected[] = {1, 2, 2, 2};
  for (int e : expected) {
    OnMainMouseMove(700, 300);
    EXPECT_EQ(g_ListScroll, e);
    EXPECT_EQ(g_ListScrollMemory[0], e);
  }
  // Back up: F <= P(r - 1) steps back.
  OnMainMouseMove(700, 195);
  EXPECT_EQ(g_ListScroll, 1);
  // A disabled thumb does not move.
  g_ListScrollbarEnabled = 0;
  OnMainMouseMove(700, 700);
  EXPECT_EQ(g_ListScroll, 1);
  // FX A stops after the list; CAB goes on to the general hover.
  EXPECT_EQ(g_HoverControlId, 0);
  g_SelectedModule = ModuleComp;
  // The view, the pressed thumb and the disabled scrollbar are unchanged, so the new module alone
  // lets this move reach the preset list.
  OnMainMouseMove(1000, 175);
  EXPECT_EQ(g_HoverControlId, 11);
}

TEST_F(InputTest, ExpFunctionPageHoverStaysOnThePage) {
  g_OpenView = 8;
  g_OpenPopup = 62;
  // With neither page nor popup open this point would be preset row 0; the page keeps the move to
  // itself even where it has nothing to hover.
  OnMainMouseMove(1000, 175);
  EXPECT_EQ(g_HoverControlId, 0);
  EXPECT_EQ(g_HoverPresetRow, 255);
  EXPECT_TRUE(g_PanelDrags.empty());
  const LayoutRect& r = g_ExpPageRects[12];
  OnMainMouseMove(r.left, r.top);
  EXPECT_EQ(g_HoverControlId, 73);
}

TEST_F(InputTest, SystemPageHoverFallsThroughOutsideItsPanel) {
  g_OpenView = 5;
  // Unlike the EXP function page, this page lets a point outside its panel through to the preset
  // list.
  OnMainMouseMove(1000, 175);
  EXPECT_EQ(g_HoverControlId, 11);
  OnMainMouseMove(350, 720);
  EXPECT_EQ(g_HoverControlId, 2000);
}

TEST_F(InputTest, SettingsSliderDragWritesTheRecord) {
  g_OpenView = 7;
  g_OutputSettings.eqOutput = 1;
  // A reference to the live slider, so the check after the press sees the flag that the press has
  // set.
  const ParamSlider& s = g_ParamSliders[37];
  OnMainLButtonDown(s.left + 5, (s.top + s.bottom) / 2);
  ASSERT_EQ(s.pressed, 1);
  // The right edge stands for the slider's highest value, so the record must receive the full step
  // count. With eqOutput at 1 it arrives in eqGroups[1].
  OnMainMouseMove(s.right, (s.top + s.bottom) / 2);
  EXPECT_EQ(g_OutputSettings.eqGroups[1][1], static_cast<uint16_t>(s.steps));
  EXPECT_EQ(g_OutputSettings.eqScratch, 1);
}

TEST_F(InputTest, ModuleViewHoverCallsTheDragHandlerOnEveryMove) {
  g_SelectedModule = ModuleDelay;
  Record(ModuleDelay).model = 4;
  OnMainMouseMove(1100, 20);
  ASSERT_EQ(g_PanelDrags.size(), 1u);
  EXPECT_EQ(g_PanelDrags[0].module, ModuleDelay);
  EXPECT_EQ(g_PanelDrags[0].model, 4);
  OnMainMouseMove(700, 380);
  EXPECT_EQ(g_HoverControlId, 376);
  OnMainMouseMove(700, 416);
  EXPECT_EQ(g_HoverControlId, 2025);
  // With the model list just opened, no drag and no module-view hover.
  g_ClickedControlId = 12;
  OnMainMouseMove(700, 380);
  // The three earlier moves made one call each, including the one at the top of the window away
  // from the controls; this fourth move adds none.
  EXPECT_EQ(g_PanelDrags.size(), 3u);
  EXPECT_EQ(g_HoverControlId, 0);
}

TEST_F(InputTest, ModuleViewHoverIds) {
  // Several rows share a point and differ in one input: 500,280 is a hit for COMP but not for
  // SYNTH, and 300,340 on CAB gives 52 with model 10 and nothing with model 45.
  struct Case {
    int module, model, page, x, y, id;
  } cases[] = {
      {ModuleComp, 0, 0, 500, 280, 12},
      {ModuleSynth, 0, 0, 500, 280, 0},
      {ModuleComp, 0, 0, 90, 300, 13},
      {ModuleComp, 0, 0, 940, 300, 14},
      {ModuleReverb, 4, 1, 500, 380, 135},
      {ModuleReverb, 4, 1, 500, 418, 2031},
      {ModuleReverb, 4, 0, 700, 490, 134},
      {ModuleReverb, 10, 0, 700, 450, 399},
      {ModuleCab, 45, 0, 500, 480, 323},
      {ModuleCab, 45, 0, 300, 340, 0},
      {ModuleCab, 10, 0, 300, 340, 52},
      {ModuleFxLoop, 0, 0, 500, 450, 321},
      {ModuleVol, 0, 0, 500, 450, 125},
  };
  for (const Case& c : cases) {
    SetUp();
    g_SelectedModule = c.module;
    // Cases for modules above ModuleVol skip the record, so their model column has no effect.
    if (c.module <= ModuleVol) Record(c.module).model = static_cast<uint8_t>(c.model);
    g_PanelPages[7] = c.page;
    OnMainMouseMove(c.x, c.y);
    EXPECT_EQ(g_HoverControlId, c.id) << c.module << "/" << c.model << " at " << c.x << "," << c.y;
  }
}

TEST_F(InputTest, MidiTabHoverDecidesTheSecondListButton) {
  g_OpenView = 349;
  OnMainMouseMove(450, 240);  // tab 690
  EXPECT_EQ(g_HoverControlId, 690);
  // The answer here depends on the tab hovered before, so the order of the moves matters: the same
  // point gives 694 after tab 690 and nothing after tab 689.
  OnMainMouseMove(600, 430);
  EXPECT_EQ(g_HoverControlId, 694);
  OnMainMouseMove(600, 240);  // tab 689
  EXPECT_EQ(g_HoverControlId, 689);
  OnMainMouseMove(600, 430);
  EXPECT_EQ(g_HoverControlId, 0);
}

TEST_F(InputTest, WheelScrollsWithinRange) {
  struct Case {
    // A delta of 1 moves as far as 120 does, and 0 moves down like a negative delta.
    int start, delta, after;
  } cases[] = {{0, 120, 0}, {0, -120, 1}, {236, -120, 236}, {236, 1, 235}, {5, 0, 6}};
  for (const Case& c : cases) {
    SetUp();
    g_HoverControlId = 11;
    g_PresetListTop = c.start;
    OnMainMouseWheel(0, 0, c.delta);
    EXPECT_EQ(g_PresetListTop, c.after) << c.start << " " << c.delta;
  }
  // Away from every list nothing changes.
  SetUp();
  g_PresetListTop = 5;
  OnMainMouseWheel(0, 0, -120);
  EXPECT_EQ(g_PresetListTop, 5);
}

TEST_F(InputTest, WheelOnOpenListsAndPopups) {
  g_SelectedModule = ModuleToneCap;
  g_OpenView = 12;
  g_ModelListTop = 25;
  OnMainMouseWheel(0, 0, -120);
  EXPECT_EQ(g_ModelListTop, 25);
  OnMainMouseWheel(0, 0, 120);
  EXPECT_EQ(g_ModelListTop, 24);

  SetUp();
  g_SelectedModule = ModuleFxA;
  g_OpenView = 12;
  g_ModelListTop = 3;
  OnMainMouseWheel(0, 0, -120);
  // g_ModelListTop belongs to TONE CAP alone; for FX A the wheel shows up only in the list's own
  // scroll memory.
  EXPECT_EQ(g_ModelListTop, 3);
  EXPECT_EQ(g_ListScrollMemory[0], 1);

  SetUp();
  g_OpenView = 349;
  g_OpenPopup = 693;
  g_PresetProgramTop = 243;
  OnMainMouseWheel(0, 0, -1);
  EXPECT_EQ(g_PresetProgramTop, 243);
  // While this list's edit flag is set the wheel is ignored. The step is upward because a downward
  // one would be clamped at 243 and prove nothing.
  g_MidiListEditFlags[0] = 1;
  OnMainMouseWheel(0, 0, 1);
  EXPECT_EQ(g_PresetProgramTop, 243);
  g_MidiListEditFlags[0] = 0;
  OnMainMouseWheel(0, 0, 1);
  EXPECT_EQ(g_PresetProgramTop, 242);

  SetUp();
  // No view is set here: the popup id alone is enough for the wheel.
  g_OpenPopup = 694;
  g_CcChartTop = 20;
  OnMainMouseWheel(0, 0, -1);
  EXPECT_EQ(g_CcChartTop, 20);

  SetUp();
  g_OpenPopup = 2041;
  g_ListScrollMemory[7] = 35;
  OnMainMouseWheel(0, 0, -1);
  EXPECT_EQ(g_ListScrollMemory[7], 35);
  OnMainMouseWheel(0, 0, 1);
  EXPECT_EQ(g_ListScrollMemory[7], 34);
}

}  // namespace
