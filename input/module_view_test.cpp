/*
 * Checks presses in the module view, mostly with tables that pair a module, model, page and point
 * with the expected id or page. Some tests go through OnMainLButtonDown and so cover the open view
 * and the placed edit box too; others call ClickHitTestMainView or ValueLabelAt directly. Where a
 * table's cases write the shared globals, SetUp runs again before each case so that nothing
 * carries over. Panel presses are seen through the fixture's recorded calls, and page steps are
 * checked in the global slots as well as in the edited preset's record.
 */
#include "input/input_test_fixture.h"
#include "input/press_steps.h"

namespace {

// Centre of the value label of slider k.
int LabelX(int k) { return SliderTrackRect(k).right + 40; }
// ValueLabelEdges pins the label to right + 12 .. right + 70 and top - 5 .. top + 18, so right +
// 40 and top + 5 lie well inside it.
int LabelY(int k) { return SliderTrackRect(k).top + 5; }

// The EQ model 7 rows start at 2 and 3, outside the two pages: 2 goes to 1 and 3 goes to 0 in
// either direction.
TEST_F(InputTest, PageArrowsStepTheirPanel) {
  struct Case {
    int module, model, slot, before;
    bool right;
    int after;
  } cases[] = {
      {ModuleEq, 5, 1, 0, true, 1},    {ModuleEq, 5, 1, 1, false, 0},
      {ModuleEq, 7, 2, 2, true, 1},    {ModuleEq, 7, 2, 2, false, 1},
      {ModuleEq, 7, 2, 3, true, 0},    {ModuleEq, 7, 2, 3, false, 0},
      {ModuleFxA, 2, 0, 0, false, 1},  {ModuleFxB, 2, 3, 1, true, 0},
      {ModuleDelay, 8, 5, 0, true, 1}, {ModuleReverb, 7, 12, 0, true, 1},
      {ModuleReverb, 10, 9, 1, false, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    g_SelectedModule = c.module;
    // The model has to be set before the press, as it picks the slot: EQ model 5 steps slot 1,
    // model 7 slot 2.
    Record(c.module).model = static_cast<uint8_t>(c.model);
    g_PanelPages[c.slot] = c.before;
    // At y 300, x 940 is on the right arrow (id 14) and x 90 on the left one (id 13).
    OnMainLButtonDown(c.right ? 940 : 90, 300);
    EXPECT_EQ(g_ClickedControlId, c.right ? 14 : 13);
    EXPECT_EQ(g_PanelPages[c.slot], c.after) << c.module << " slot " << c.slot;
    EXPECT_EQ(Record(c.module).page, c.after);
    // A page step changes the edited preset only; the device's copy keeps page 0.
    EXPECT_EQ(g_DevicePreset.modules[c.module - 1].page, 0);
  }
  // COMP has no pages: the arrow only records its id.
  SetUp();
  OnMainLButtonDown(940, 300);
  EXPECT_EQ(g_ClickedControlId, 14);
  for (int p : g_PanelPages) EXPECT_EQ(p, 0);
  // The press still makes the arrow's id the open view, although no page moved.
  EXPECT_EQ(g_OpenView, 14);
}

// One step with model 30 selected must show in every entry of the per-model table, in slot 11 and
// in the record.
TEST_F(InputTest, CabPageIsOneValueForAllModels) {
  g_SelectedModule = ModuleCab;
  Record(ModuleCab).model = 30;
  // Slot 12 belongs to REVERB model 7. The 1 placed here must survive both presses, which shows
  // that CAB's step stays out of its neighbour.
  g_PanelPages[12] = 1;
  OnMainLButtonDown(940, 300);
  for (int e : g_CabPanelPages) EXPECT_EQ(e, 1);
  EXPECT_EQ(g_PanelPages[11], 1);
  EXPECT_EQ(Record(ModuleCab).page, 1);
  OnMainLButtonDown(90, 300);
  for (int e : g_CabPanelPages) EXPECT_EQ(e, 0);
  EXPECT_EQ(g_PanelPages[12], 1);
}

// Going left from page 0 wraps to 3, so five presses run through the whole cycle and wrap a second
// time.
TEST_F(InputTest, SynthArrowsCycleFourPages) {
  g_SelectedModule = ModuleSynth;
  const int left[] = {3, 2, 1, 0, 3};
  for (int expected : left) {
    OnMainLButtonDown(90, 300);
    EXPECT_EQ(g_PanelPages[10], expected);
    EXPECT_EQ(Record(ModuleSynth).page, expected);
  }
  // There is no SetUp in between: this loop goes on from page 3, where the left arrow stopped, so
  // its first press wraps to 0.
  const int right[] = {0, 1, 2, 3, 0};
  for (int expected : right) {
    OnMainLButtonDown(940, 300);
    EXPECT_EQ(g_PanelPages[10], expected);
  }
}

// The handler's area is 196 .. 886 by 327 .. 500 with its edges inside. Each edge is tried on its
// last inner point and one pixel beyond.
TEST_F(InputTest, SliderAreaEdgesReachThePressHandler) {
  struct Case {
    int x, y;
    bool called;
  } cases[] = {{196, 400, true}, {886, 400, true}, {500, 327, true}, {500, 500, true},
               {195, 400, false}, {887, 400, false}, {500, 326, false}, {500, 501, false}};
  for (const Case& c : cases) {
    SetUp();
    g_SelectedModule = ModuleAmp;
    Record(ModuleAmp).model = 9;
    OnMainLButtonDown(c.x, c.y);
    // This has to be an ASSERT, because the checks below read element 0, which does not exist if
    // the handler was not called.
    ASSERT_EQ(g_PanelPresses.size(), c.called ? 1u : 0u) << c.x << "," << c.y;
    if (c.called) {
      EXPECT_EQ(g_PanelPresses[0].module, ModuleAmp);
      EXPECT_EQ(g_PanelPresses[0].model, 9);
    }
  }
  // Busy: nothing recorded, no handler.
  SetUp();
  g_EditPreset.modules[ModuleToneCap - 1].words[5] = 2;  // the learning mode of entry 8
  // With this state the tone capture counts as busy, and the press test returns before it records
  // an id or calls the handler. The point (500, 400) lies inside the handler's area, so an idle
  // capture would give a call.
  g_ToneStates[8] = 1;
  ClickHitTestMainView(500, 400);
  EXPECT_TRUE(g_PanelPresses.empty());
  EXPECT_EQ(g_ClickedControlId, 0);
}

// Three modules have no model selector; for them the same point leaves the id at 0.
TEST_F(InputTest, ModelSelectorExceptSynthVolFxLoop) {
  for (int module = 1; module <= 15; ++module) {
    SetUp();
    g_SelectedModule = module;
    ClickHitTestMainView(500, 280);
    const bool selector = module != ModuleSynth && module != ModuleVol && module != ModuleFxLoop;
    EXPECT_EQ(g_ClickedControlId, selector ? 12 : 0) << module;
  }
}

// One point can stand for different buttons: at (724, 343) DELAY model 0 gives 2021, model 1 gives
// 2022 and model 5 none. The page matters too: CAB model 10 has 52 at (300, 340) on page 0 and
// nothing there on page 1.
TEST_F(InputTest, ListButtonsByModuleModelAndPage) {
  struct Case {
    int module, model, slot, page, x, y, id;
  } cases[] = {
      {ModuleDelay, 0, 0, 0, 724, 343, 2021}, {ModuleDelay, 1, 0, 0, 724, 343, 2022},
      {ModuleDelay, 2, 0, 0, 724, 343, 374},  {ModuleDelay, 3, 0, 0, 724, 343, 2024},
      {ModuleDelay, 9, 0, 0, 724, 343, 381},  {ModuleDelay, 5, 0, 0, 724, 343, 0},
      {ModuleDelay, 7, 4, 0, 500, 340, 0},    {ModuleDelay, 7, 4, 1, 500, 340, 105},
      {ModuleDelay, 7, 4, 1, 500, 410, 379},  {ModuleDelay, 4, 0, 0, 700, 416, 2025},
      {ModuleWah, 5, 0, 0, 300, 490, 0},      {ModuleWah, 6, 0, 0, 300, 490, 113},
      {ModuleWah, 7, 0, 0, 300, 490, 114},    {ModuleFxA, 23, 0, 0, 500, 450, 116},
      {ModuleFxB, 26, 0, 0, 700, 410, 124},   {ModuleAmp, 0, 0, 0, 300, 490, 104},
      {ModuleCab, 10, 0, 0, 300, 340, 52},    {ModuleCab, 10, 0, 0, 300, 450, 53},
      {ModuleCab, 10, 0, 1, 500, 345, 323},   {ModuleCab, 10, 0, 1, 300, 340, 0},
      {ModuleCab, 45, 0, 0, 500, 480, 323},   {ModuleCab, 45, 0, 0, 300, 340, 0},
      {ModuleReverb, 10, 9, 0, 700, 490, 146}, {ModuleReverb, 10, 9, 0, 700, 450, 399},
      {ModuleReverb, 10, 9, 1, 500, 380, 147}, {ModuleReverb, 10, 9, 1, 700, 450, 0},
      {ModuleVol, 0, 0, 0, 500, 450, 125},    {ModuleFxLoop, 0, 0, 0, 500, 450, 321},
  };
  for (const Case& c : cases) {
    SetUp();
    g_SelectedModule = c.module;
    if (c.module <= ModuleVol) Record(c.module).model = static_cast<uint8_t>(c.model);
    g_PanelPages[c.slot] = c.page;
    // CAB takes its page from the per-model table, so the case's page is written to every entry;
    // the slot column means nothing for CAB.
    for (int& e : g_CabPanelPages) e = c.module == ModuleCab ? c.page : 0;
    ClickHitTestMainView(static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y));
    EXPECT_EQ(g_ClickedControlId, c.id) << c.module << "/" << c.model << " page " << c.page;
  }
}

// Button 100 is there on page 1 but not on page 3, and button 101 also needs a nonzero filter
// word.
TEST_F(InputTest, SynthAndToneCapListButtonConditions) {
  g_SelectedModule = ModuleSynth;
  g_PanelPages[10] = 3;
  ClickHitTestMainView(300, 345);
  EXPECT_EQ(g_ClickedControlId, 0);
  g_PanelPages[10] = 1;
  ClickHitTestMainView(300, 345);
  EXPECT_EQ(g_ClickedControlId, 100);
  // ClickHitTestMainView does not clear the id on a miss, so the 100 from the press above would
  // otherwise still be there.
  g_ClickedControlId = 0;
  ClickHitTestMainView(700, 345);
  EXPECT_EQ(g_ClickedControlId, 0);  // voice 2's filter word 14 is 0
  Record(ModuleSynth).words[14] = 2;
  ClickHitTestMainView(700, 345);
  EXPECT_EQ(g_ClickedControlId, 101);

  SetUp();
  g_SelectedModule = ModuleToneCap;
  Record(ModuleToneCap).model = 4;
  Record(ModuleToneCap).words[5] = 1;
  ClickHitTestMainView(200, 280);
  EXPECT_EQ(g_ClickedControlId, 112);
  g_ClickedControlId = 0;
  // The index is 50 times word 5 plus the model: word 5 is 1 and the model 4, which gives 54. A
  // nonzero kind there takes button 112 away.
  g_ToneCapSlotKinds[50 + 4] = 1;
  ClickHitTestMainView(200, 280);
  EXPECT_EQ(g_ClickedControlId, 0);
}

// A SYNTH page byte the unit sent outside 0 .. 3 names no voice: the voice
// buttons are neither pressed nor hovered, and no word past the record's
// forty is read for button 101.
TEST_F(InputTest, SynthButtonsNeedAVoicePage) {
  // Values just past the last voice, a large one, the largest byte and a negative one, none of
  // them in 0 .. 3.
  const int pages[] = {4, 5, 100, 255, -1};
  const int points[][2] = {{300, 345}, {700, 345}, {300, 490}};
  for (int page : pages) {
    for (const auto& pt : points) {
      SetUp();
      g_SelectedModule = ModuleSynth;
      g_PanelPages[10] = page;
      // With every word nonzero, the filter-word condition of button 101 would hold, so an id of 0
      // can only come from the page check.
      for (uint16_t& w : Record(ModuleSynth).words) w = 1;
      ClickHitTestMainView(static_cast<uint16_t>(pt[0]), static_cast<uint16_t>(pt[1]));
      EXPECT_EQ(g_ClickedControlId, 0) << page << " " << pt[0] << "," << pt[1];
      OnMainMouseMove(pt[0], pt[1]);
      EXPECT_EQ(g_HoverControlId, 0) << page << " " << pt[0] << "," << pt[1];
    }
  }
}

// An id of 0 means that the slider has no label there. Model and page both decide: FX A model 2
// gives 270 for slider 0 on page 0 and nothing for it on page 1.
TEST_F(InputTest, ValueLabelIds) {
  struct Case {
    int module, model, slot, page, slider, id;
  } cases[] = {
      {ModuleComp, 0, 0, 0, 12, 0},    {ModuleComp, 2, 0, 0, 12, 173},
      {ModuleComp, 6, 0, 0, 0, 171},   {ModuleComp, 7, 0, 0, 9, 180},
      {ModuleWah, 3, 0, 0, 14, 185},   {ModuleWah, 5, 0, 0, 6, 187},
      {ModuleDelay, 2, 0, 0, 5, 0},    {ModuleDelay, 4, 0, 0, 5, 243},
      {ModuleDelay, 8, 5, 1, 7, 254},  {ModuleDelay, 7, 4, 1, 11, 249},
      {ModuleFxA, 2, 0, 0, 0, 270},    {ModuleFxA, 2, 0, 0, 9, 279},
      {ModuleFxA, 2, 0, 1, 0, 0},      {ModuleFxA, 2, 0, 1, 14, 284},
      {ModuleFxA, 24, 0, 0, 4, 0},     {ModuleFxA, 0, 0, 0, 13, 273},
      {ModuleFxB, 2, 3, 1, 10, 295},   {ModuleFxB, 3, 0, 0, 12, 0},
      {ModuleCab, 10, 0, 1, 1, 0},     {ModuleCab, 45, 0, 1, 10, 205},
      {ModuleCab, 45, 0, 0, 10, 205},  {ModuleCab, 10, 0, 0, 9, 208},
      {ModuleNs, 2, 0, 0, 14, 214},    {ModuleNs, 0, 0, 0, 12, 0},
      {ModuleEq, 7, 2, 1, 7, 237},     {ModuleEq, 5, 1, 1, 10, 230},
      {ModuleEq, 0, 0, 0, 13, 223},    {ModuleReverb, 8, 8, 0, 9, 265},
      {ModuleReverb, 8, 8, 1, 0, 0},   {ModuleReverb, 3, 6, 1, 10, 266},
      {ModuleReverb, 7, 12, 0, 8, 264}, {ModuleVol, 0, 0, 0, 12, 269},
      {ModuleDsOd, 3, 0, 0, 14, 192},  {ModuleAmp, 0, 0, 0, 7, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    g_SelectedModule = c.module;
    Record(c.module).model = static_cast<uint8_t>(c.model);
    g_PanelPages[c.slot] = c.page;
    for (int& e : g_CabPanelPages) e = c.module == ModuleCab ? c.page : 0;
    EXPECT_EQ(ValueLabelAt(static_cast<uint16_t>(LabelX(c.slider)), static_cast<uint16_t>(LabelY(c.slider))),
              c.id)
        << c.module << "/" << c.model << " page " << c.page << " slider " << c.slider;
  }
}

// Each part asks before and after changing the one value its label hangs on, except CAB, whose two
// labels are only checked for their ids.
TEST_F(InputTest, ValueLabelsThatDependOnWords) {
  g_SelectedModule = ModuleSynth;
  g_PanelPages[10] = 1;
  EXPECT_EQ(ValueLabelAt(LabelX(6), LabelY(6)), 0);
  // Word 14 is the same word that brings up button 101 on page 1; here it brings up label 158.
  Record(ModuleSynth).words[14] = 1;
  EXPECT_EQ(ValueLabelAt(LabelX(6), LabelY(6)), 158);

  g_SelectedModule = ModuleAmp;
  EXPECT_EQ(ValueLabelAt(LabelX(8), LabelY(8)), 0);
  Record(ModuleAmp).words[5] = 1;
  EXPECT_EQ(ValueLabelAt(LabelX(8), LabelY(8)), 199);

  g_SelectedModule = ModuleCab;
  Record(ModuleCab).model = 10;
  for (int& e : g_CabPanelPages) e = 1;
  // These two labels are at fixed points and not beside a slider track.
  EXPECT_EQ(ValueLabelAt(380, 380), 209);
  EXPECT_EQ(ValueLabelAt(730, 380), 350);

  g_SelectedModule = ModuleFxLoop;
  EXPECT_EQ(ValueLabelAt(380, 410), 0);
  g_EditPreset.fxLoop.loopMode = 1;
  EXPECT_EQ(ValueLabelAt(380, 410), 879);
  EXPECT_EQ(ValueLabelAt(720, 410), 320);
  EXPECT_EQ(ValueLabelAt(LabelX(10), LabelY(10)), 318);

  g_SelectedModule = ModuleToneCap;
  Record(ModuleToneCap).model = 7;
  Record(ModuleToneCap).words[5] = 2;
  EXPECT_EQ(ValueLabelAt(LabelX(5), LabelY(5)), 0);
  // Word 5 is 2 and the model 7, so the entry is 2 * 50 + 7 = 107. Here a nonzero kind brings the
  // label up, the reverse of button 112.
  g_ToneCapSlotKinds[100 + 7] = 1;
  EXPECT_EQ(ValueLabelAt(LabelX(5), LabelY(5)), 218);
}

// The first two points are opposite corners of the label and still count; the next two are one
// pixel too far right and one too far left.
TEST_F(InputTest, ValueLabelEdges) {
  g_SelectedModule = ModuleVol;
  const LayoutRect& t = SliderTrackRect(10);
  EXPECT_EQ(ValueLabelAt(t.right + 12, t.top - 5), 267);
  EXPECT_EQ(ValueLabelAt(t.right + 70, t.top + 18), 267);
  EXPECT_EQ(ValueLabelAt(t.right + 71, t.top), 0);
  EXPECT_EQ(ValueLabelAt(t.right + 11, t.top), 0);
  // A press on the label makes it the open view and places the box there.
  OnMainLButtonDown(t.right + 20, t.top);
  EXPECT_EQ(g_OpenView, 267);
  EXPECT_EQ(g_PlacedBoxes.back(), 267);
}

// The press test calls the handler before it looks for a label, so one press gives both the id and
// exactly one handler call.
TEST_F(InputTest, PressHandlerRunsEvenWhenALabelIsRecorded) {
  g_SelectedModule = ModuleVol;
  OnMainLButtonDown(LabelX(10), LabelY(10));
  EXPECT_EQ(g_ClickedControlId, 267);
  EXPECT_EQ(g_PanelPresses.size(), 1u);
}

}  // namespace

// The one page stepper of the module view's and the MERGE panel's arrows.
TEST_F(InputTest, PageSteppers) {
  // Direction matters only for -1 and 255, where back gives 1 and forward gives 0. Other values
  // give the same page both ways, such as 2 to 1 and 127 to 0.
  struct Case {
    int page;
    int back, forward;
  } twoPages[] = {{0, 1, 1}, {1, 0, 0}, {2, 1, 1}, {3, 0, 0}, {-1, 1, 0}, {127, 0, 0}, {255, 1, 0}};
  for (const Case& c : twoPages) {
    EXPECT_EQ(StepTwoPages(c.page, false), c.back) << c.page;
    EXPECT_EQ(StepTwoPages(c.page, true), c.forward) << c.page;
  }
  // Four pages in a ring: back from 0 gives 3, forward from 3 gives 0.
  const Case synth[] = {{0, 3, 1}, {1, 0, 2}, {2, 1, 3}, {3, 2, 0}};
  for (const Case& c : synth) {
    EXPECT_EQ(StepSynthPage(c.page, false), c.back) << c.page;
    EXPECT_EQ(StepSynthPage(c.page, true), c.forward) << c.page;
  }
  // The MERGE panel's arrows step the same state: CAB model 50 on page 0.
  g_OpenView = 8;
  // View 8 with popup 63 is the MERGE panel, where the point (180, 258) is its arrow with id 369.
  g_OpenPopup = 63;
  g_SelectedModule = ModuleCab;
  Record(ModuleCab).model = 50;
  OnMainLButtonDown(180, 258);
  EXPECT_EQ(g_ClickedControlId, 369);
  EXPECT_EQ(g_CabPanelPages[0], 1);
  // Entry 62 lies beyond model 50, so this shows that the step fills the table past the selected
  // model.
  EXPECT_EQ(g_CabPanelPages[62], 1);
  EXPECT_EQ(g_PanelPages[11], 1);
  EXPECT_EQ(Record(ModuleCab).page, 1);
}
