// The value texts of composed panels (the module's sync handler ranges the
// sliders, the painter draws them): numbers, signs, "OFF", subdivision
// names, pans, and the DELAY time sliders with their Tempo Sync switch.
#include <utility>

#include "panel/paint_test_support.h"

namespace {

// One row names the raw words to store before a panel is composed and the text one slider's value
// box must then show, so an expectation covers scaling, clamp and number format together.
struct ValueCase {
  const char* what;
  int module;
  int model;
  // This is an index into g_PanelPages, and page is the value written there; with -1 the page is
  // ignored.
  int pageEntry;  // -1 none
  int page;
  std::vector<std::pair<int, int>> words;  // word, value
  // The slider slot need not equal the word: "DELAY 8 pan 4" stores word 14 but reads slider 4,
  // because the second page reuses the low slots.
  int slider;
  const char16_t* text;
};

// Many rows sit at the edge of a scale. An EQ band shows word / 2 - 16, so 33 gives +0.5 and 0
// gives -16.0; the CAB and DELAY outputs show word / 2 - 60, so 129 gives +4.5. A high cut counts
// down as 20001 - word, so 19001 gives 1000, while 0 reads OFF. FX delay times turn into names
// above 2000: 2004 is 2001 plus subdivision index 3, "1/8", and 2012 is 2001 plus 11, "1/32T".
const ValueCase kCases[] = {
    {"COMP threshold at 0", ModuleComp, 2, -1, 0, {{0, 120}}, 10, u"0.0"},
    {"COMP output top", ModuleComp, 0, -1, 0, {{1, 184}}, 11, u"+12.0"},
    {"COMP percent", ModuleComp, 9, -1, 0, {{0, 37}}, 10, u"37"},
    {"WAH rate plain", ModuleWah, 8, -1, 0, {{0, 100}}, 10, u"100"},
    {"EQ band +0.5", ModuleEq, 0, -1, 0, {{0, 33}}, 10, u"+0.5"},
    {"EQ band 0", ModuleEq, 0, -1, 0, {{0, 32}}, 10, u"0.0"},
    {"EQ band bottom", ModuleEq, 0, -1, 0, {{0, 0}}, 10, u"-16.0"},
    {"EQ 7 low cut off", ModuleEq, 7, 2, 1, {{15, 0}}, 5, u"OFF"},
    {"EQ 7 high cut off", ModuleEq, 7, 2, 1, {{16, 0}}, 6, u"OFF"},
    {"EQ 7 high cut 1000", ModuleEq, 7, 2, 1, {{16, 19001}}, 6, u"1000"},
    {"EQ 5 output", ModuleEq, 5, 1, 1, {{10, 126}}, 10, u"+3.0"},
    {"CAB low cut off", ModuleCab, 5, -1, 0, {{6, 0}}, 6, u"OFF"},
    {"CAB high cut off", ModuleCab, 5, -1, 0, {{7, 0}}, 7, u"OFF"},
    {"CAB high cut 1000", ModuleCab, 5, -1, 0, {{7, 19001}}, 7, u"1000"},
    {"CAB output +4.5", ModuleCab, 5, -1, 0, {{9, 129}}, 9, u"+4.5"},
    {"CAB output 0", ModuleCab, 5, -1, 0, {{9, 120}}, 9, u"0.0"},
    {"CAB output bottom", ModuleCab, 5, -1, 0, {{9, 0}}, 9, u"-60.0"},
    {"CAB user high cut", ModuleCab, 50, -1, 0, {{7, 0}}, 11, u"OFF"},
    {"FX A rate 100", ModuleFxA, 5, -1, 0, {{0, 100}}, 10, u"100"},
    {"FX A rate 101", ModuleFxA, 5, -1, 0, {{0, 101}}, 10, u"1/1"},
    {"FX A rate 108", ModuleFxA, 5, -1, 0, {{0, 108}}, 10, u"1/8"},
    {"FX A rate 116", ModuleFxA, 5, -1, 0, {{0, 116}}, 10, u"1/32T"},
    {"FX A ring mod rate", ModuleFxA, 27, -1, 0, {{0, 100}}, 10, u"100"},
    {"FX A delay time 2000", ModuleFxA, 28, -1, 0, {{0, 2000}}, 0, u"2000"},
    {"FX A delay time 2012", ModuleFxA, 28, -1, 0, {{0, 2012}}, 0, u"1/32T"},
    {"FX A delay low cut", ModuleFxA, 28, -1, 0, {{3, 0}}, 3, u"OFF"},
    {"FX A studio low cut", ModuleFxA, 2, 0, 1, {{12, 0}}, 12, u"OFF"},
    {"FX A studio high cut", ModuleFxA, 2, 0, 1, {{13, 0}}, 13, u"OFF"},
    {"FX A studio high cut 1000", ModuleFxA, 2, 0, 1, {{13, 19001}}, 13, u"1000"},
    {"FX A detune +50", ModuleFxA, 29, -1, 0, {{0, 150}}, 10, u"+50"},
    {"FX A pitch +0.1", ModuleFxA, 34, -1, 0, {{0, 121}}, 10, u"+0.1"},
    {"FX A band 0", ModuleFxA, 0, -1, 0, {{0, 24}}, 10, u"0.0"},
    {"FX B rate 105", ModuleFxB, 5, -1, 0, {{0, 105}}, 10, u"1/4"},
    {"FX B delay time 2004", ModuleFxB, 28, -1, 0, {{0, 2004}}, 0, u"1/8"},
    {"FX B studio gain 2", ModuleFxB, 2, 3, 0, {{5, 64}}, 5, u"+16.0"},
    {"FX B studio gain 2 bottom", ModuleFxB, 2, 3, 0, {{5, 0}}, 5, u"-16.0"},
    {"DELAY time 500", ModuleDelay, 0, -1, 0, {{2, 480}, {4, 0}}, 2, u"500"},
    {"DELAY subdivision", ModuleDelay, 0, -1, 0, {{2, 3 << 12}, {4, 1}}, 2, u"1/8"},
    {"DELAY both fields, off", ModuleDelay, 0, -1, 0, {{2, (5 << 12) | 100}, {4, 0}}, 2, u"120"},
    {"DELAY both fields, on", ModuleDelay, 0, -1, 0, {{2, (5 << 12) | 100}, {4, 1}}, 2, u"1/8T"},
    {"DELAY 2 time", ModuleDelay, 2, -1, 0, {{3, 0}, {5, 0}}, 3, u"20"},
    {"DELAY 6 low cut", ModuleDelay, 6, -1, 0, {{3, 0}}, 3, u"OFF"},
    {"DELAY 6 high cut", ModuleDelay, 6, -1, 0, {{4, 0}}, 4, u"OFF"},
    {"DELAY 6 high cut 1000", ModuleDelay, 6, -1, 0, {{4, 19001}}, 4, u"1000"},
    {"DELAY 7 pan left", ModuleDelay, 7, 4, 0, {{5, 50}}, 5, u"L50"},
    {"DELAY 7 pan centre", ModuleDelay, 7, 4, 0, {{5, 100}}, 5, u"Center"},
    {"DELAY 7 pan right", ModuleDelay, 7, 4, 0, {{5, 180}}, 5, u"R80"},
    {"DELAY 8 pan 4", ModuleDelay, 8, 5, 1, {{14, 0}}, 4, u"L100"},
    {"DELAY output", ModuleDelay, 0, -1, 0, {{3, 126}}, 3, u"+3.0"},
    {"REVERB low cut", ModuleReverb, 0, -1, 0, {{2, 0}}, 2, u"OFF"},
    {"REVERB high cut", ModuleReverb, 0, -1, 0, {{3, 0}}, 3, u"OFF"},
    {"REVERB high cut 1000", ModuleReverb, 0, -1, 0, {{3, 19001}}, 3, u"1000"},
    {"REVERB pre delay clamp", ModuleReverb, 0, -1, 0, {{0, 250}}, 0, u"200"},
    {"REVERB 3 output", ModuleReverb, 3, 6, 1, {{10, 120}}, 10, u"0.0"},
    {"TONE CAP output", ModuleToneCap, 0, -1, 0, {{3, 129}}, 5, u"+4.5"},
    {"VOL min", ModuleVol, 0, -1, 0, {{1, 37}}, 11, u"37"},
};

class PaintValuesTest : public PanelPaintTest {};

TEST_F(PaintValuesTest, ComposedPanelsShowTheirValueTexts) {
  for (const ValueCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // gtest runs SetUp once per TEST_F, so the loop calls it again to keep words and pages of one
    // row from reaching the next.
    SetUp();
    SetModel(c.module, c.model);
    // The page has to be in place before Compose, since it decides which word a slot stands for.
    if (c.pageEntry >= 0) g_PanelPages[c.pageEntry] = c.page;
    for (const auto& [word, value] : c.words) Words(c.module)[word] = static_cast<uint16_t>(value);
    Compose(c.module);
    EXPECT_EQ(ValueText(c.slider), c.text);
  }
}

// A WAH rate of 0 to 100 is a plain number, and names start at 101 with "1/1". The border is
// tested from both sides: 100 stays "100", 101 becomes a name.
TEST_F(PaintValuesTest, WahRateShowsSubdivisionNamesAboveItsPlainRange) {
  struct RateCase {
    int model;
    int stored;
    const char16_t* text;
  };
  for (const RateCase& c : {RateCase{8, 109, u"1/8D"}, RateCase{9, 116, u"1/32T"},
                            RateCase{6, 101, u"1/1"}, RateCase{6, 100, u"100"}}) {
    SetUp();
    SetModel(ModuleWah, c.model);
    Words(ModuleWah)[0] = static_cast<uint16_t>(c.stored);
    Compose(ModuleWah);
    // Model 6 has its rate on slider 0, models 8 and 9 on slider 10, though all three keep it in
    // word 0.
    EXPECT_EQ(ValueText(c.model == 6 ? 0 : 10), c.text) << c.model << " " << c.stored;
  }
}

// Checks the unit and the caption of the time sliders together, because both depend on the Tempo
// Sync word: the unit belongs to the time field, the two-line caption to the subdivision field.
TEST_F(PaintValuesTest, DelayTimeSliderShowsMsOnlyWithoutTempoSync) {
  struct TimeCase {
    int model;
    int pageEntry;
    int page;
    int syncWord;
    int sync;
    // In rows with sync 1 these points serve no match, as the count expected below is then 0.
    std::vector<std::pair<int, int>> msPoints;  // where "ms" stands when shown
    const char16_t* caption;                     // drawn by the sync handler
    // The caption position follows from the slider's track: in the first row the track starts at
    // 208, 411, so "Time" stands at 208 - 10 and 411 - 2, and "division" at 411 + 6.
    int captionX;
    int captionY;  // a subdivision's second line; "Sub-" stands 16 above it
  };
  const TimeCase cases[] = {
      {0, -1, 0, 4, 0, {{493, 411}}, u"Time", 198, 409},
      {0, -1, 0, 4, 1, {{493, 411}}, u"division", 198, 417},
      {2, -1, 0, 5, 0, {{493, 447}}, u"Time", 198, 445},
      {12, -1, 0, 8, 1, {{493, 411}}, u"division", 198, 417},
      {7, 4, 0, 12, 0, {{493, 483}, {895, 411}}, u"Time 1", 208, 481},
      {8, 5, 0, 18, 1, {{493, 483}, {895, 411}}, u"division 1", 198, 489},
      {8, 5, 1, 18, 0, {{493, 341}, {493, 447}}, u"Time 3", 198, 339},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << " page " << c.page << " sync "
                                    << c.sync);
    SetUp();
    SetModel(ModuleDelay, c.model);
    if (c.pageEntry >= 0) g_PanelPages[c.pageEntry] = c.page;
    Words(ModuleDelay)[c.syncWord] = static_cast<uint16_t>(c.sync);
    Compose(ModuleDelay);
    int ms = 0;
    for (const DrawnText& t : Texts()) {
      if (t.text != u"ms") continue;
      ++ms;
      EXPECT_EQ(t.style, 1);
      bool expected = false;
      // The order of drawing does not matter, a unit may stand at any of the listed points.
      for (const auto& [x, y] : c.msPoints) expected |= t.x == x && t.y == y;
      EXPECT_TRUE(expected) << t;
    }
    // The count catches what the position check cannot: a missing unit, or one still drawn while
    // the subdivision is shown.
    EXPECT_EQ(ms, c.sync == 0 ? static_cast<int>(c.msPoints.size()) : 0);
    const DrawnText* caption = FindText(c.caption);
    // ASSERT stops the whole test here, since the next line dereferences the pointer.
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(*caption, (DrawnText{c.caption, c.captionX, c.captionY, 20}));
    if (c.sync == 1) {
      const DrawnText* first = FindText(u"Sub-");
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(*first, (DrawnText{u"Sub-", c.captionX, c.captionY - 16, 20}));
    }
  }
}

// Stores a Tempo Sync value beyond the switch's two states and follows how it is pulled back to 1.
// SyncDelayPanel leaves this word alone, so the correction comes from elsewhere in Compose.
TEST_F(PaintValuesTest, TempoSyncAboveOneIsLoweredAndDropsTheMsUnit) {
  SetModel(ModuleDelay, 0);
  Words(ModuleDelay)[4] = 5;
  Compose(ModuleDelay);
  EXPECT_EQ(Words(ModuleDelay)[4], 1);
  EXPECT_EQ(FindText(u"ms"), nullptr);
  EXPECT_EQ(*FindText(u"On"), (DrawnText{u"On", 305, 478, 1}));
  // SyncTimeSlider sets no range while the word holds 5, so a second Compose is needed: it starts
  // from the stored 1 and ranges the slider over the subdivision field, where index 0 is "1/4".
  Compose(ModuleDelay);
  EXPECT_EQ(ValueText(2), u"1/4");
}

TEST_F(PaintValuesTest, MixPagesShowTheMixAsTwoPercentages) {
  SetModel(ModuleCab, 5);
  // Setting all entries spares the test from knowing which one the CAB model reads.
  for (int& p : g_CabPanelPages) p = 1;
  g_PanelPages[11] = 1;
  Words(ModuleCab)[11] = 30;
  Compose(ModuleCab);
  // The left number is the complement, 100 - 30 = 70, and the right one the stored mix.
  EXPECT_EQ(*FindText(u"70"), (DrawnText{u"70", 381, 373, 1}));
  EXPECT_EQ(*FindText(u"30"), (DrawnText{u"30", 733, 373, 1}));
  // The mix page draws its two numbers as texts, so no slider may show a value box as well.
  EXPECT_TRUE(SlidersWithValueBox().empty());
  EXPECT_FALSE(AnyArrowCover());
}

// Uses record fields instead of module words, as FX LOOP and VOL keep these levels elsewhere.
// Composing also writes back: a level beyond its limit is lowered in the record itself.
TEST_F(PaintValuesTest, FxLoopLevelsAndVolPosition) {
  g_EditPreset.fxLoop.sendLevel = 120;
  g_EditPreset.fxLoop.returnLevel = 200;
  Compose(ModuleFxLoop);
  EXPECT_EQ(ValueText(10), u"0.0");
  // The limit 132 is +6.0 on the half-step scale, 132 / 2 - 60.
  EXPECT_EQ(g_EditPreset.fxLoop.returnLevel, 132);
  EXPECT_EQ(ValueText(11), u"+6.0");
  // PaintFxLoopPanel passes 0 as second argument for slider 12, and its value text is expected to
  // be empty.
  EXPECT_EQ(ValueText(12), u"");

  g_CtrlSettings.volPosition = 180;
  Compose(ModuleVol);
  EXPECT_EQ(g_CtrlSettings.volPosition, 100);
  EXPECT_EQ(ValueText(10), u"100");
  // PaintVolPanel draws no unit, unlike the FX LOOP panel composed just before, so nothing of that
  // panel's texts may remain.
  EXPECT_TRUE(FindText(u"dB") == nullptr);
}

}  // namespace
