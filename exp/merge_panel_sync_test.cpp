// The merge panels' sync (clamps and ranges) and the drawings that do not
// follow the common caption rule.
#include <vector>

#include "catalogue/module_ids.h"
#include "exp/exp_page_test_fixture.h"
#include "exp/merge_panel_handlers.h"
#include "exp/merge_panel_layout.h"

namespace {

// One word before and after a sync. Equal values mean the word must be left alone: it is within
// its bound, belongs to another page, has no row or clamp in the layout, or the model has no
// layout.
struct ClampCase {
  const char* name;
  int module;
  int model;
  int pageEntry;  // -1 none
  int pageValue;
  // Mode 2 makes word 6 a rate with bound 1000, mode 0 a cutoff with bound 10000; with mode 7 the
  // word is not clamped.
  int synthMode;  // SYNTH voice 1 mode word (edit preset word 5)
  int word;
  uint16_t before;
  uint16_t after;
};

TEST_F(ExpPageTest, SyncLowersWordsAboveTheirBoundAndLeavesOthers) {
  // The "without slider" rows cover the layout's extra clamps: AMP words 4 and 5 have no slider,
  // yet 150 and 101 both drop to 100. The paged rows show that clamping follows the visible page:
  // EQ model 7 leaves word 0 at 500 while page 2 is up.
  const ClampCase cases[] = {
      {"comp high bound 32", ModuleComp, 4, -1, 0, 0, 2, 80, 32},
      {"comp attack keeps 32", ModuleComp, 2, -1, 0, 0, 2, 32, 32},
      {"comp word not shown", ModuleComp, 0, -1, 0, 0, 5, 9999, 9999},
      {"comp model 10 touches nothing", ModuleComp, 10, -1, 0, 0, 0, 9999, 9999},
      {"wah q bound 37", ModuleWah, 0, -1, 0, 0, 1, 300, 37},
      {"wah 6 word 4 not shown", ModuleWah, 6, -1, 0, 0, 4, 4000, 4000},
      {"fx a delay time", ModuleFxA, 28, -1, 0, 0, 0, 5000, 2000},
      {"fx a 22 word 3 not shown", ModuleFxA, 22, -1, 0, 0, 3, 5000, 5000},
      {"synth rate bound 1000", ModuleSynth, 0, 10, 0, 2, 6, 5000, 1000},
      {"synth cutoff bound 10000", ModuleSynth, 0, 10, 0, 0, 6, 10000, 10000},
      {"synth cutoff above", ModuleSynth, 0, 10, 0, 0, 6, 12000, 10000},
      {"synth odd mode leaves it", ModuleSynth, 0, 10, 0, 7, 6, 50000, 50000},
      {"synth pattern bound 100", ModuleSynth, 0, 10, 0, 0, 8, 80, 80},
      {"synth pattern above 100", ModuleSynth, 0, 10, 0, 0, 8, 150, 100},
      {"synth common word 31", ModuleSynth, 0, 10, 3, 0, 31, 20, 12},
      {"synth voice page leaves 31", ModuleSynth, 0, 10, 0, 0, 31, 20, 20},
      {"amp word 4 without slider", ModuleAmp, 0, -1, 0, 0, 4, 150, 100},
      {"amp word 5 without slider", ModuleAmp, 0, -1, 0, 0, 5, 101, 100},
      {"cab high cut", ModuleCab, 0, -1, 0, 0, 7, 30000, 19001},
      {"cab output", ModuleCab, 0, -1, 0, 0, 9, 200, 132},
      {"cab mix word 11 on page 0", ModuleCab, 0, -1, 0, 0, 11, 200, 200},
      {"tone cap output", ModuleToneCap, 0, -1, 0, 0, 3, 200, 132},
      {"eq 7 first page word 0 on page 2", ModuleEq, 7, 2, 1, 0, 0, 500, 500},
      {"eq 1 word 1", ModuleEq, 1, -1, 0, 0, 1, 5000, 64},
      {"delay time", ModuleDelay, 0, -1, 0, 0, 2, 5000, 1980},
      {"delay 8 word 16 kept", ModuleDelay, 8, 5, 1, 0, 16, 9000, 9000},
      {"reverb pre delay", ModuleReverb, 1, -1, 0, 0, 0, 250, 200},
      {"reverb 8 page 2 nothing", ModuleReverb, 8, 8, 1, 0, 0, 250, 250},
      {"fx loop send", ModuleFxLoop, 0, -1, 0, 0, 0, 500, 132},
      {"vol clamps fx loop mix", ModuleVol, 0, -1, 0, 0, 2, 500, 100},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Repeated for each case, so pages and words from the last one cannot decide the result.
    SetUp();
    if (c.pageEntry >= 0) g_PanelPages[c.pageEntry] = c.pageValue;
    Record(ModuleSynth).words[5] = static_cast<uint16_t>(c.synthMode);
    // VOL has no sliders of its own here; its sync works on FX LOOP's words, so the word to watch
    // is looked up there.
    const int owner = c.module == ModuleVol ? ModuleFxLoop : c.module;
    uint16_t* word = MergeWordOf(owner, c.word);
    // Stops the test before a null pointer would be written through.
    ASSERT_NE(word, nullptr);
    *word = c.before;
    CallMergePanelSync(c.module, static_cast<uint8_t>(c.model));
    EXPECT_EQ(*word, c.after);
  }
}

// Caption and range of slot 19 change at different moments: the painter picks the caption from the
// mode word at once, while the range waits for the next sync.
TEST_F(ExpPageTest, SyncSetsTheRangeTheNextPaintShows) {
  g_SelectedModule = ModuleSynth;
  Record(ModuleSynth).words[5] = 2;  // voice 1 rate
  Word(ModuleSynth, 6) = 5000;
  CallMergePanelPaint(ModuleSynth, 0);
  // The first paint still shows the range of the window's start.
  EXPECT_FLOAT_EQ(g_ParamSliders[19].steps, 100.0f);
  EXPECT_TRUE(HasText("Rate1", 203, 442, 18));
  CallMergePanelSync(ModuleSynth, 0);
  // The word is lowered first and the slider then takes the lowered value, so raw is 1000 and not
  // 5000.
  EXPECT_EQ(Word(ModuleSynth, 6), 1000);
  EXPECT_FLOAT_EQ(g_ParamSliders[19].steps, 1000.0f);
  EXPECT_FLOAT_EQ(g_ParamSliders[19].raw, 1000.0f);
  EXPECT_FLOAT_EQ(g_ParamSliders[19].displayMax, 100.0f);

  // An odd mode word keeps slot 19 as it was and shows the cutoff caption.
  Record(ModuleSynth).words[5] = 9;
  // Marker values: raw 3 and 7 steps, which the checks below expect to find again after a sync
  // that must not touch the slot.
  g_ParamSliders[19].SetRange(3, 1, 2, 7);
  CallMergePanelSync(ModuleSynth, 0);
  EXPECT_FLOAT_EQ(g_ParamSliders[19].steps, 7.0f);
  EXPECT_FLOAT_EQ(g_ParamSliders[19].raw, 3.0f);
  rec_.Clear();
  CallMergePanelPaint(ModuleSynth, 0);
  EXPECT_TRUE(HasText("Fc1", 203, 442, 18));
}

TEST_F(ExpPageTest, ValueTextsFollowTheSliderRules) {
  // A stored word and the text its slider must print for it.
  struct Case {
    const char* name;
    int module;
    int model;
    int word;
    uint16_t value;
    int slot;
    const char* text;
  };
  // The rows pin both ends or the centre of a scale. SYNTH pitch spreads 480 steps over -24 to
  // +24, so a step is 0.1. EQ output is 0.0 at 120 and +3.0 at 126, half a unit per step. The high
  // cut rows run backwards: word 1 prints 20000, word 19001 prints 1000, and 0 prints OFF.
  const Case cases[] = {
      {"synth pitch min", ModuleSynth, 0, 1, 0, 16, "-24.0"},
      {"synth pitch max", ModuleSynth, 0, 1, 480, 16, "+24.0"},
      {"synth pattern off", ModuleSynth, 0, 8, 0, 21, "off"},
      {"cab high cut off", ModuleCab, 0, 7, 0, 21, "OFF"},
      {"cab high cut 1000", ModuleCab, 0, 7, 19001, 21, "1000"},
      {"cab low cut off", ModuleCab, 0, 6, 0, 20, "OFF"},
      {"fx detune pitch", ModuleFxA, 29, 0, 200, 26, "+100"},
      {"eq output 0", ModuleEq, 0, 3, 120, 29, "0.0"},
      {"eq output +3", ModuleEq, 0, 3, 126, 29, "+3.0"},
      {"delay 7 pan left", ModuleDelay, 7, 5, 50, 21, "L50"},
      {"delay 7 pan centre", ModuleDelay, 7, 5, 100, 21, "Center"},
      {"reverb high cut 20000", ModuleReverb, 0, 3, 1, 19, "20000"},
      {"fx loop send max", ModuleFxLoop, 0, 0, 132, 26, "+6.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    g_SelectedModule = c.module;
    if (c.module != ModuleFxLoop) Record(c.module).model = static_cast<uint8_t>(c.model);
    *MergeWordOf(c.module, c.word) = c.value;
    // Sync carries the stored word into the slider; without it the paint could print the slider's
    // earlier value.
    CallMergePanelSync(c.module, static_cast<uint8_t>(c.model));
    rec_.Clear();
    CallMergePanelPaint(c.module, static_cast<uint8_t>(c.model));
    EXPECT_EQ(ValueText(c.slot), Utf16(c.text));
  }
}

TEST_F(ExpPageTest, LabelsAndBoxesPlacedApart) {
  // COMP model 7: the two-line caption and the ":1" label.
  g_SelectedModule = ModuleComp;
  CallMergePanelPaint(ModuleComp, 7);
  // The two halves of the split caption share one x and lie 16 pixels apart.
  EXPECT_TRUE(HasText("Low", 203, 434, 18));
  EXPECT_TRUE(HasText("Threshold", 203, 450, 18));
  EXPECT_TRUE(HasText(":1", 488, 338, 19));
  EXPECT_TRUE(HasText("dB", 1025, 341, 19));
  // Cleared so that the labels of model 7 cannot satisfy the checks for model 2.
  rec_.Clear();
  CallMergePanelPaint(ModuleComp, 2);
  EXPECT_TRUE(HasText(":1", 710, 372, 19));
  EXPECT_TRUE(HasText("dB", 715, 339, 19));

  // FX A model 29: "Cent" 93 px right of the track.
  g_SelectedModule = ModuleFxA;
  rec_.Clear();
  CallMergePanelPaint(ModuleFxA, 29);
  EXPECT_TRUE(HasText("Cent", 723, 339, 19));

  // CAB mix page: two boxes with the shares; the slider prints nothing.
  for (int& p : g_CabPanelPages) p = 1;
  g_SelectedModule = ModuleCab;
  // The word is the second share and the first is what remains to 100, so 30 gives 70 and 30.
  Word(ModuleCab, 11) = 30;
  CallMergePanelSync(ModuleCab, 4);
  rec_.Clear();
  CallMergePanelPaint(ModuleCab, 4);
  EXPECT_TRUE(HasImage(225, 352, 336));
  EXPECT_TRUE(HasImage(225, 704, 336));
  EXPECT_TRUE(HasText("Mic1", 322, 338, 19));
  EXPECT_TRUE(HasText("Mic2", 674, 338, 19));
  EXPECT_TRUE(HasText("70", 381, 338, 1));
  EXPECT_TRUE(HasText("30", 733, 338, 1));
  // The boxes already show the numbers, so the slider is drawn without its value text.
  EXPECT_EQ(ValueText(26), u"");

  // FX LOOP (through VOL): Dry and Wet boxes.
  g_SelectedModule = ModuleVol;
  // This is FX LOOP's word 2. No sync follows, so the paint alone has to pick up 25 and show 75
  // and 25.
  g_MergeModuleArea.fxLoop.dryWet = 25;
  rec_.Clear();
  CallMergePanelPaint(ModuleVol, 0);
  EXPECT_TRUE(HasText("Dry", 360, 406, 18));
  EXPECT_TRUE(HasText("Wet", 680, 406, 18));
  EXPECT_TRUE(HasText("75", 395, 408, 1));
  EXPECT_TRUE(HasText("25", 715, 408, 1));
  EXPECT_TRUE(HasText("Send Level", 425, 334, 18));
  EXPECT_TRUE(HasText("Return Level", 425, 370, 18));
  EXPECT_EQ(ValueText(28), u"");
  int boxes = 0;
  for (const DrawOp& op : rec_.OfKind(DrawOpKind::Rectangle)) {
    // Corners must match exactly: two boxes of 60 by 23 pixels, 320 apart. The numbers sit at
    // their middles, x 395 and 715.
    if ((op.left == 365 && op.top == 406 && op.right == 425 && op.bottom == 429) ||
        (op.left == 685 && op.top == 406 && op.right == 745 && op.bottom == 429)) {
      ++boxes;
    }
  }
  EXPECT_EQ(boxes, 2);
}

TEST_F(ExpPageTest, PressOnTheTrackEdgesPressesNothing) {
  g_SelectedModule = ModuleDsOd;
  CallMergePanelSync(ModuleDsOd, 0);
  const LayoutRect& t = SliderTrackRect(26);
  // Each point lies on one edge while its other coordinate is inside the track, so a single
  // comparison is tested at a time.
  const int points[][2] = {{t.left, t.top + 5}, {t.right, t.top + 5}, {t.left + 50, t.top}, {t.left + 50, t.bottom}};
  for (const auto& p : points) {
    // Set anew for each point, and not to 0, because a press accepted at the left edge would store
    // 0 and go unseen.
    Word(ModuleDsOd, 0) = 7;
    PressMergePanel(ModuleDsOd, static_cast<uint16_t>(p[0]), static_cast<uint16_t>(p[1]), 0);
    EXPECT_EQ(Word(ModuleDsOd, 0), 7);
    EXPECT_EQ(g_ParamSliders[26].pressed, 0);
  }
}

TEST_F(ExpPageTest, ModulesOutsideTheTablesAreHarmless) {
  // The values lie just outside 1 .. 15 and further off; each handler must return without drawing.
  for (int module : {-1, 0, 16, 255}) {
    CallMergePanelPaint(module, 0);
    CallMergePanelSync(module, 0);
    PressMergePanel(module, 300, 347, 0);
    DragMergePanel(module, 300, 347, 0);
  }
  EXPECT_TRUE(rec_.Ops().empty());
  // The first index past the end: FX LOOP has words 0 .. 2, other modules 0 .. 39.
  EXPECT_EQ(MergeWordOf(ModuleFxLoop, 3), nullptr);
  EXPECT_EQ(MergeWordOf(ModuleComp, 40), nullptr);
  EXPECT_EQ(MergeWordOf(0, 0), nullptr);
}

}  // namespace
