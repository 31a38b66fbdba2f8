/*
 * Prepares the shared UI state, draws frames through DrawModuleView and inspects the recorded
 * texts and images by id, content or position. The fixture built on PainterTest supplies the
 * recorder rec_ and adds helpers to assign a pedal and to read the text at a point. Drawing also
 * updates state, so some tests draw more than once and compare what a later frame shows. Table
 * tests run SetUp again for each row when rows change preset or page state, and only clear the
 * recorder when the hover id is all that differs.
 */
#include "ui/module_view.h"

#include <gtest/gtest.h>

#include "catalogue/module_ids.h"
#include "catalogue/param_tables.h"
#include "ui/painter_test_fixture.h"

namespace {

class ModuleViewTest : public PainterTest {
 protected:
  // Pedal 0 feeds the EXP1 line and pedal 1 the EXP2 line. In the cases below, modes 1 and 2 turn
  // the parameter caption into dashes.
  void Assign(int pedal, int target, int param, int mode) {
    g_EditPreset.expAssign.target[pedal] = target;
    g_EditPreset.expAssign.param[pedal] = param;
    g_EditPreset.expAssign.mode[pedal] = mode;
  }
  // The text drawn at (x, y), or "<none>".
  std::u16string TextAt(int x, int y) const {
    // The first recorded match wins, so a second text at the same point would go unnoticed.
    for (const DrawOp& op : rec_.Texts()) {
      if (op.left == x && op.top == y) return op.text;
    }
    // The marker tells a missing draw from an empty text, which would come back as an empty
    // string.
    return u"<none>";
  }
};

// Filled by RecordPaint, which is a plain function and so keeps its results in globals; they
// outlive a test, hence the reset of the count before use.
int g_PaintCalls = 0;
int g_PaintModel = -1;
void RecordPaint(uint8_t model) {
  ++g_PaintCalls;
  g_PaintModel = model;
}

TEST_F(ModuleViewTest, PresetStripSlotLabelAndName) {
  g_CurrentPresetIndex = 4;
  SetPresetName(&g_EditPreset, u"Lead Tone");
  DrawModuleView();
  const DrawOp* label = rec_.FindText(u"02B");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->left, 126);
  EXPECT_EQ(label->top, 187);
  EXPECT_EQ(label->style.height, 40);  // style 2
  const DrawOp* name = rec_.FindText(u"Lead Tone");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->left, 377);
  EXPECT_EQ(name->top, 187);
  // 260 is the strip image while no trail is on; the next test shows 261 taking over once the
  // state is 1.
  ASSERT_EQ(ImagesOf(260).size(), 1u);
  EXPECT_EQ(ImagesOf(260)[0].left, 82);
  EXPECT_EQ(ImagesOf(260)[0].top, 171);
  ASSERT_EQ(ImagesOf(12).size(), 1u);
  EXPECT_EQ(ImagesOf(12)[0].left, 83);
  EXPECT_EQ(ImagesOf(12)[0].top, 265);
}

TEST_F(ModuleViewTest, StripShowsTheTrailStateOfThePreviousFrame) {
  g_ClickedControlId = 11;
  // The strip is painted before the trail state is updated: the first frame leaves the state at 1
  // but still shows 260, and only the second frame shows 261.
  g_EditPreset.modules[ModuleDelay - 1].words[5] = 1;
  DrawModuleView();
  EXPECT_EQ(ImagesOf(260).size(), 1u);
  EXPECT_EQ(g_DelayReverbSwitchState, 1);
  rec_.Clear();
  DrawModuleView();
  EXPECT_EQ(ImagesOf(261).size(), 1u);
}

TEST_F(ModuleViewTest, PedalCaptions) {
  // The middle argument of ParamName is 0 for CAB 45 and AMP 7 but 3, the model itself, for
  // REVERB. With CAB 45 a stored parameter 3 is expected under the name of parameter 6, while 8
  // keeps its own name.
  struct Case {
    int target;
    int param;
    int mode;
    std::u16string module;
    std::u16string param1;
  };
  // EXP1 captions; the CAB model is 45 and the AMP model 7 in every case.
  const Case cases[] = {
      {0, 0, 0, u"EXP1:   SYNTH", std::u16string(ParamName(0, 0, 0))},
      {6, 3, 0, u"EXP1:   CAB", std::u16string(ParamName(6, 0, 6))},
      {6, 8, 0, u"EXP1:   CAB", std::u16string(ParamName(6, 0, 8))},
      {5, 2, 0, u"EXP1:   AMP", std::u16string(ParamName(5, 0, 2))},
      {12, 1, 0, u"EXP1:   REVERB", std::u16string(ParamName(12, 3, 1))},
      {3, 1, 1, u"EXP1:   MERGE", u"               - - -"},
      {3, 1, 2, u"<none>", u"               - - -"},
      {14, 0, 0, u"EXP1:   VOL", u"<none>"},
      {2, 45, 0, u"EXP1:   WAH", u"<none>"},  // no parameter 45
  };
  for (const Case& c : cases) {
    // A fresh start for each row; captions left over from the row before would be found first by
    // TextAt.
    SetUp();
    g_EditPreset.modules[ModuleCab - 1].model = 45;
    g_EditPreset.modules[ModuleAmp - 1].model = 7;
    g_EditPreset.modules[ModuleReverb - 1].model = 3;
    Assign(0, c.target, c.param, c.mode);
    // EXP2 keeps one assignment in all rows, so a change in its line would mean that EXP1 values
    // had leaked into it.
    Assign(1, 1, 0, 1);
    DrawModuleView();
    EXPECT_EQ(TextAt(666, 182), c.module) << c.target << "/" << c.mode;
    EXPECT_EQ(TextAt(808, 182), c.param1) << c.target << "/" << c.param << "/" << c.mode;
    EXPECT_EQ(TextAt(666, 212), u"EXP2:   MERGE");
    EXPECT_EQ(TextAt(808, 212), u"               - - -");
  }
  // The expected CAB captions come from the same table as the drawn ones, so a blank entry would
  // make those comparisons say nothing.
  EXPECT_FALSE(ParamName(6, 0, 6).empty());
}

TEST_F(ModuleViewTest, SynthModeWordsRenameTheFilterCaptionsInTheSameFrame) {
  ModuleRecord& synth = g_EditPreset.modules[ModuleSynth - 1];
  // Words 15 and 25 select the names of parameters 16 and 26: 1 and 2 give "Sensitivity2" and
  // "Rate3" here, and 0 gives back "Fc2" and "Fc3".
  synth.words[15] = 1;
  synth.words[25] = 2;
  Assign(0, 0, 16, 0);
  DrawModuleView();
  // This reads the first frame, so the rename has to happen before the pedal caption is painted.
  EXPECT_EQ(TextAt(808, 182), u"Sensitivity2");
  EXPECT_EQ(std::u16string(ParamName(0, 0, 26)), u"Rate3");
  synth.words[15] = 5;  // any other value leaves the caption as it was
  DrawModuleView();
  EXPECT_EQ(std::u16string(ParamName(0, 0, 16)), u"Sensitivity2");
  // Writing 0 checks the way back and also restores the names, which outlive the frame and would
  // otherwise reach later tests.
  synth.words[15] = 0;
  synth.words[25] = 0;
  DrawModuleView();
  EXPECT_EQ(std::u16string(ParamName(0, 0, 16)), u"Fc2");
  EXPECT_EQ(std::u16string(ParamName(0, 0, 26)), u"Fc3");
}

TEST_F(ModuleViewTest, FxLoopButtonArrowsAndThePaintHandler) {
  // Indexed by module number minus one, with the other entries null. g_PageHooks refers to this
  // local array, so it has to live through each draw below.
  PanelModelHandler paint[kPanelHandlerCount] = {};
  paint[ModuleDelay - 1] = RecordPaint;
  g_PageHooks.panelPaintHandlers = paint;
  g_PaintCalls = 0;
  g_SelectedModule = ModuleDelay;
  g_EditPreset.modules[ModuleDelay - 1].model = 6;
  g_EditPreset.fxLoop.enabled = 1;
  g_HoverControlId = 13;
  DrawModuleView();
  EXPECT_EQ(g_PaintCalls, 1);
  EXPECT_EQ(g_PaintModel, 6);
  ASSERT_EQ(ImagesOf(180).size(), 1u);
  EXPECT_EQ(ImagesOf(180)[0].left, 84);
  EXPECT_EQ(ImagesOf(180)[0].top, 119);
  ASSERT_EQ(ImagesOf(18).size(), 1u);
  EXPECT_EQ(ImagesOf(18)[0].left, 83);
  EXPECT_EQ(ImagesOf(18)[0].top, 294);

  rec_.Clear();
  // Being non-zero is not enough to light the button: 1 draws image 180 and 2 does not.
  g_EditPreset.fxLoop.enabled = 2;
  g_HoverControlId = 14;
  DrawModuleView();
  EXPECT_TRUE(ImagesOf(180).empty());
  ASSERT_EQ(ImagesOf(19).size(), 1u);
  EXPECT_EQ(ImagesOf(19)[0].left, 931);

  // A module outside 1 .. 15 has no handler to call.
  g_SelectedModule = 16;
  DrawModuleView();
  // Still 2: the second frame called the handler once more, and the third, with module 16, did
  // not.
  EXPECT_EQ(g_PaintCalls, 2);
}

TEST_F(ModuleViewTest, SelectorHighlightsLandOnTheirPoints) {
  // These points hold in the fixture's starting state. Ids whose point or visibility depends on a
  // page or a CAB model appear again in the next test.
  struct Case {
    int id;
    int x;
    int y;
  };
  const Case cases[] = {
      {12, 670, 266},   {52, 399, 330},   {53, 399, 440},   {100, 400, 336},  {101, 807, 336},
      {102, 400, 482},  {103, 801, 332},  {104, 401, 477},  {107, 405, 434},  {108, 809, 367},
      {109, 809, 370},  {112, 315, 267},  {113, 397, 476},  {114, 397, 476},  {115, 619, 441},
      {116, 619, 441},  {117, 399, 472},  {118, 399, 472},  {119, 799, 398},  {120, 619, 441},
      {121, 619, 441},  {122, 399, 472},  {123, 399, 472},  {124, 799, 398},  {125, 627, 441},
      {126, 811, 332},  {127, 811, 403},  {128, 811, 332},  {129, 811, 403},  {130, 811, 332},
      {131, 811, 403},  {132, 811, 476},  {133, 626, 370},  {134, 810, 476},  {135, 626, 370},
      {136, 812, 333},  {137, 812, 404},  {138, 808, 370},  {139, 808, 442},  {140, 808, 403},
      {141, 808, 476},  {142, 808, 442},  {143, 624, 339},  {144, 808, 369},  {145, 808, 441},
      {146, 808, 477},  {147, 626, 371},  {321, 623, 443},  {323, 613, 334},  {372, 405, 475},
      {373, 405, 475},  {374, 811, 331},  {375, 405, 475},  {376, 809, 367},  {377, 809, 367},
      {378, 809, 367},  {379, 629, 398},  {380, 806, 442},  {381, 806, 332},  {382, 812, 367},
      {383, 809, 441},  {384, 809, 439},  {385, 809, 444},  {390, 809, 367},  {399, 808, 442},
      {2021, 806, 330}, {2022, 806, 330}, {2024, 806, 330}, {2023, 812, 367}, {2025, 809, 403},
      {2026, 809, 403}, {2027, 807, 368}, {2028, 811, 441}, {2029, 811, 441}, {2030, 811, 441},
      {2031, 626, 408}, {2032, 808, 479}, {2033, 624, 339}, {2034, 624, 376},
  };
  for (const Case& c : cases) {
    // Only the hover id changes between rows, so clearing the recorder is enough.
    rec_.Clear();
    g_HoverControlId = c.id;
    DrawModuleView();
    auto arrows = ImagesOf(13);
    // Stops before arrows[0] could be read from an empty list; a count of one also rules out a
    // second highlight.
    ASSERT_EQ(arrows.size(), 1u) << c.id;
    EXPECT_EQ(arrows[0].left, c.x) << c.id;
    EXPECT_EQ(arrows[0].top, c.y) << c.id;
    // Drawn last, over the panel.
    EXPECT_EQ(rec_.Images().back().imageId, 13) << c.id;
  }
}

TEST_F(ModuleViewTest, SelectorHighlightsThatDependOnThePanel) {
  // The page fields go to g_CabPanelPages and to entries 10, 4 and 5 of g_PanelPages; x and y are
  // read only when drawn is true.
  struct Case {
    int id;
    int cabModel;
    int cabPage;
    int synthPage;
    int delayPage4;
    int delayPage5;
    bool drawn;
    int x;
    int y;
  };
  // Page 1 hides CAB selector 52, and 323 moves from (613, 334) at model 42 to (621, 475) at model
  // 43. Selector 100 vanishes on SYNTH page 3, while 105 and 106 appear once entry 4 or 5 is 1.
  const Case cases[] = {
      {52, 0, 0, 0, 0, 0, true, 399, 330},   {52, 10, 1, 0, 0, 0, false, 0, 0},
      {53, 200, 0, 0, 0, 0, true, 399, 440},  // a model past the page table
      {100, 0, 0, 3, 0, 0, false, 0, 0},      {102, 0, 0, 2, 0, 0, true, 400, 482},
      {105, 0, 0, 0, 0, 0, false, 0, 0},      {105, 0, 0, 0, 1, 0, true, 630, 326},
      {106, 0, 0, 0, 0, 0, false, 0, 0},      {106, 0, 0, 0, 0, 1, true, 806, 363},
      {323, 42, 0, 0, 0, 0, true, 613, 334},  {323, 43, 0, 0, 0, 0, true, 621, 475},
      {110, 0, 0, 0, 0, 0, false, 0, 0},      {11, 0, 0, 0, 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    g_EditPreset.modules[ModuleCab - 1].model = c.cabModel;
    // Every entry gets the same page, so the row holds whichever entry the CAB model selects.
    for (int& p : g_CabPanelPages) p = c.cabPage;
    g_PanelPages[10] = c.synthPage;
    g_PanelPages[4] = c.delayPage4;
    g_PanelPages[5] = c.delayPage5;
    g_HoverControlId = c.id;
    DrawModuleView();
    auto arrows = ImagesOf(13);
    ASSERT_EQ(arrows.size(), c.drawn ? 1u : 0u) << c.id;
    if (c.drawn) {
      EXPECT_EQ(arrows[0].left, c.x) << c.id;
      EXPECT_EQ(arrows[0].top, c.y) << c.id;
    }
  }
}

}  // namespace
