// The tone-capture panel, its step boxes with the running animation, the
// step state table and the rule that switches an inactive TONE CAP off.
#include "catalogue/model_catalogue.h"
#include "panel/paint_test_support.h"

namespace {

// Drives the tone-capture steps and the TONE CAP panel through recorded frames, and checks the
// preset changes made by SyncToneCapState. Painting tests set the learning mode word, slot flags
// and step states, run a frame, then compare the recorded texts, images and fills. The sync tests
// call the function directly and compare preset records. The state under test is global, so tests
// that loop over cases call SetUp or a reset before each one.
class ToneCapPaintTest : public PanelPaintTest {
 protected:
  void SetUp() override {
    PanelPaintTest::SetUp();
    ResetUserSlotLabels();
  }
  // Stores the word as given, with no clamp, so a test can also set a mode outside 0 .. 2.
  void SetKind(int kind) { Words(ModuleToneCap)[5] = static_cast<uint16_t>(kind); }
  // One frame: the step count every frame runs, then the panel.
  void PaintFrame() {
    // Counting comes first, so the panel shows the state after this frame's count: the frame that
    // takes a step from 299 to 300 already draws it done.
    AdvanceToneCaptureSteps();
    Compose(ModuleToneCap);
  }
  // The texts of the step boxes (y 450 and below).
  std::vector<DrawnText> StepTexts() const {
    // Drawing order is kept, so comparing with an expected list also checks the order in which the
    // boxes are painted.
    std::vector<DrawnText> out;
    for (const DrawnText& t : Texts()) {
      if (t.y >= 450) out.push_back(t);
    }
    return out;
  }
  std::vector<DrawOp> Bars() const {
    std::vector<DrawOp> out;
    for (const DrawOp& op : Fills()) {
      // A bar without height still counts: in frames 1 and 2 the percentage is 0 and the fill runs
      // from 518 to 518.
      if (op.colour == 0x45AEF6 && op.top >= 450) out.push_back(op);
    }
    return out;
  }
};

TEST_F(ToneCapPaintTest, SetterTakesOnlyKnownEntriesAndStates) {
  struct SetCase {
    int index;
    int state;
    bool stored;
  };
  const SetCase cases[] = {{0, 1, true},   {9, 2, true},   {3, 0, true},  {4, 0, true},
                           {10, 1, false}, {2, 3, false},  {-1, 1, false}, {5, -1, false},
                           {1000, 2, false}};
  for (const SetCase& c : cases) {
    ResetToneCaptureStates();
    // Entry 3 starts at 2 so that the case storing 0 there makes a visible change.
    for (int i = 0; i < kToneCaptureStateCount; ++i) g_ToneCaptureStates[i] = (i == 3) ? 2 : 0;
    SetToneCaptureState(c.index, c.state);
    for (int i = 0; i < kToneCaptureStateCount; ++i) {
      const int before = (i == 3) ? 2 : 0;
      // All ten entries are compared, so a refused pair must leave the table untouched and an
      // accepted one must not reach a neighbour.
      const int expected = (c.stored && i == c.index) ? c.state : before;
      EXPECT_EQ(ToneCaptureStateAt(i), expected) << c.index << "," << c.state << " entry " << i;
    }
  }
  EXPECT_EQ(ToneCaptureStateAt(10), 0);
  EXPECT_EQ(ToneCaptureStateAt(-1), 0);
}

// Busy only while a timed step of the current learning mode runs: a step
// left running under another mode refuses no click, but still keeps the
// frames coming.
TEST_F(ToneCapPaintTest, BusyWhileATimedStepOfTheCurrentModeRuns) {
  // -1 marks the entries that are not timed steps. It equals no mode in the loop, so state 1 in
  // such an entry must count neither as busy nor as running.
  const int modeOfEntry[kToneCaptureStateCount] = {0, 0, -1, -1, -1, -1, 1, -1, 2, -1};
  // Mode 3 has no timed step, so nothing is busy under it, while a running entry 0, 1, 6 or 8 must
  // still be reported by AnyToneCaptureStepRunning.
  for (int mode = 0; mode <= 3; ++mode) {
    SetKind(mode);
    for (int entry = 0; entry < kToneCaptureStateCount; ++entry) {
      for (int state = 0; state <= 2; ++state) {
        ResetToneCaptureStates();
        SetToneCaptureState(entry, state);
        // With mode 1 set and entry 0 running, for example, busy is false and counting is true.
        const bool busy = modeOfEntry[entry] == mode && state == 1;
        EXPECT_EQ(IsToneCaptureStepRunning(), busy) << mode << " " << entry << " " << state;
        // The frames that count it down keep coming whatever the mode.
        const bool counting = modeOfEntry[entry] >= 0 && state == 1;
        EXPECT_EQ(AnyToneCaptureStepRunning(), counting) << mode << " " << entry << " " << state;
      }
    }
  }
}

// Every running step counts down on every frame, whatever module is shown
// and whatever learning mode is current, and then is done.
TEST_F(ToneCapPaintTest, EveryRunningStepEndsWhateverIsShown) {
  struct Case {
    const char* what;
    int shownModule;
    int mode;
    int entry;
  };
  const Case cases[] = {
      {"mode 0 step under DELAY", ModuleDelay, 0, 1},
      {"mode 1 capture under AMP", ModuleAmp, 1, 6},
      {"mode 2 capture under TONE CAP in mode 0", ModuleToneCap, 0, 8},
      {"mode 0 step under TONE CAP in mode 2", ModuleToneCap, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the states and frame counts of the case before, so each step starts from 0 and needs
    // exactly the 300 frames of the loop.
    SetUp();
    SetKind(c.mode);
    SetToneCaptureState(c.entry, 1);
    for (int f = 1; f <= kToneCaptureRunFrames; ++f) {
      // Same order as PaintFrame, written out because the composed module differs by case.
      AdvanceToneCaptureSteps();
      Compose(c.shownModule);
    }
    EXPECT_EQ(ToneCaptureStateAt(c.entry), 2);
    // In the last two cases the step belongs to another mode than the one set, so there the state
    // check above is what shows that the step ended.
    EXPECT_FALSE(IsToneCaptureStepRunning());
  }
}

TEST_F(ToneCapPaintTest, PanelFollowsTheSlotFlag) {
  struct FlagCase {
    int kind;
    int slot;
    bool marked;
    int image;
    int x;
    int y;
    int unitStyle;
    const char16_t* modeName;
  };
  const FlagCase cases[] = {
      {0, 0, false, 204, 156, 336, 27, u"Learning:Guit"},
      {0, 0, true, 88, 154, 335, 1, u"Learning:Guit"},
      {1, 7, true, 88, 154, 335, 1, u"Learning:Amp&Stomp"},
      {2, 49, true, 88, 154, 335, 1, u"Learning:IR"},
      {2, 49, false, 204, 156, 336, 27, u"Learning:IR"},
  };
  for (const FlagCase& c : cases) {
    // The trace number packs both values: 249 is kind 2, slot 49.
    SCOPED_TRACE(c.kind * 100 + c.slot);
    SetUp();
    SetKind(c.kind);
    SetModel(ModuleToneCap, c.slot);
    // The table is laid out in rows of fifty slots, one row per learning mode: kind 1, slot 7 is
    // entry 57, and kind 2, slot 49 is entry 149.
    if (c.marked) g_ToneCapSlotKinds[c.kind * 50 + c.slot] = 1;
    // A mark of another kind does not count.
    g_ToneCapSlotKinds[((c.kind + 1) % 3) * 50 + c.slot] = c.marked ? 0 : 1;
    PaintFrame();
    EXPECT_TRUE(ArrowsCovered());
    EXPECT_TRUE(HasImage(c.image, c.x, c.y));
    EXPECT_TRUE(HasImage(185, 343, 265));
    EXPECT_TRUE(ImagesOf(181).empty());
    EXPECT_EQ(DrawnSliders(), (std::vector<int>{0, 1, 2, 5}));
    // FindText returns a pointer to one static object that the next successful search overwrites,
    // so each result is compared at once.
    EXPECT_EQ(*FindText(u"dB"), (DrawnText{u"dB", 895, 341, c.unitStyle}));
    // ValueText leaves the style alone when it finds no text, so -1 would remain and fail the
    // check below.
    int style = -1;
    ValueText(0, &style);
    EXPECT_EQ(style, c.marked ? 1 : 27);
    EXPECT_EQ(*FindText(c.modeName), (DrawnText{c.modeName, 222, 270, 4}));
    const std::u16string& slotName = g_ToneCapSlotNames[c.slot];
    EXPECT_EQ(*FindText(slotName), (DrawnText{slotName, 554, 269, 4}));
  }
}

// The painter reads the slot flag before it clamps the word, and draws the mode name and step
// boxes after it. The first frame therefore mixes the unmarked image of kind 3 with the texts of
// mode 2.
TEST_F(ToneCapPaintTest, KindAboveTwoIsStoredBackAsTwo) {
  SetKind(3);
  SetModel(ModuleToneCap, 49);
  g_ToneCapSlotKinds[2 * 50 + 49] = 1;
  PaintFrame();
  EXPECT_EQ(Words(ModuleToneCap)[5], 2);
  EXPECT_NE(FindText(u"Learning:IR"), nullptr);
  EXPECT_NE(FindText(u"Captrue"), nullptr);
  // The flag of that frame was read for kind 3, which no row holds.
  EXPECT_TRUE(HasImage(204, 156, 336));
  // The word now holds 2, so the flag is read from entry 2 x 50 + 49 = 149, which was marked
  // above.
  PaintFrame();
  EXPECT_TRUE(HasImage(88, 154, 335));
}

TEST_F(ToneCapPaintTest, SlotBeyondTheFiftyShowsNoNameAndNoFlag) {
  for (int kind = 0; kind < 3; ++kind) {
    SetUp();
    SetKind(kind);
    // Paint hands the model byte straight to the painter, without the sync handler. Slot 200 must
    // be refused by the range check, since even in row 0 it would index past the three rows of
    // fifty.
    Paint(ModuleToneCap, 200);
    EXPECT_TRUE(HasImage(204, 156, 336));
    // Looks at the point where the slot name is drawn rather than for a certain text, so any name
    // there fails.
    for (const DrawnText& t : Texts()) EXPECT_FALSE(t.x == 554 && t.y == 269) << t;
  }
}

// One learning mode with the entries to set, the others staying 0, and the full sequence of box
// texts expected from a single frame.
struct StepCase {
  const char* what;
  int kind;
  std::vector<std::pair<int, int>> states;  // entry, state
  std::vector<DrawnText> texts;             // step texts in drawing order
};

// Expected points are the box corner plus the offsets in the painter's step table. Box B starts at
// (342, 450): its letter is at +83, +8 = (425, 458) and "Source" at +85, +20 = (427, 470).
// "Capture" is at x 425, or 424 once the source capture is done.
TEST_F(ToneCapPaintTest, StepBoxesByModeAndState) {
  // Mode 0 paints B before A, hence the order of its lists. A switch in state 1 draws nothing, not
  // even its letter: entry 7 at 1 leaves out D, entry 4 at 1 leaves out A, and entry 9 at 1 leaves
  // out B.
  const StepCase cases[] = {
      {"mode 0, nothing done",
       0,
       {},
       {{u"B", 425, 458, 9}, {u"Source", 427, 470, 8}, {u"Capture", 425, 497, 10},
        {u"A", 243, 458, 9}, {u"Target", 245, 470, 8}, {u"Capture", 243, 497, 10},
        {u"C", 607, 458, 9}, {u"Active", 607, 475, 8}, {u"D", 789, 458, 9}}},
      {"mode 0, all done",
       0,
       {{0, 2}, {1, 2}, {2, 2}},
       {{u"B", 425, 458, 9}, {u"Source", 427, 470, 23}, {u"Capture", 424, 497, 25},
        {u"A", 243, 458, 9}, {u"Target", 245, 470, 23}, {u"Capture", 243, 497, 25},
        {u"C", 607, 458, 9}, {u"Active", 607, 475, 23}, {u"D", 789, 458, 9}}},
      {"mode 1",
       1,
       {{4, 2}, {5, 0}, {6, 0}, {7, 1}},
       {{u"A", 243, 458, 9}, {u"Target", 245, 470, 8}, {u"Monitor", 243, 497, 26},
        {u"B", 425, 458, 9}, {u"Source", 427, 470, 8}, {u"Monitor", 425, 497, 10},
        {u"C", 607, 458, 9}, {u"Capture", 609, 470, 8}}},
      {"mode 1, switches on, capture done",
       1,
       {{4, 1}, {5, 2}, {6, 2}, {7, 2}},
       {{u"B", 425, 458, 9}, {u"Source", 427, 470, 8}, {u"Monitor", 425, 497, 26},
        {u"C", 607, 458, 9}, {u"Capture", 609, 470, 23},
        {u"D", 789, 458, 9}, {u"Active", 791, 475, 23}}},
      {"mode 2",
       2,
       {{8, 2}, {9, 0}},
       {{u"A", 243, 458, 9}, {u"Captrue", 245, 473, 23}, {u"B", 425, 458, 9},
        {u"Active", 427, 473, 8}, {u"C", 607, 458, 9}, {u"D", 789, 458, 9}}},
      {"mode 2, active on",
       2,
       {{8, 0}, {9, 2}},
       {{u"A", 243, 458, 9}, {u"Captrue", 245, 473, 8}, {u"B", 425, 458, 9},
        {u"Active", 427, 473, 23}, {u"C", 607, 458, 9}, {u"D", 789, 458, 9}}},
      {"other modes' entries are not shown",
       2,
       {{0, 2}, {3, 2}, {4, 2}, {9, 1}},
       {{u"A", 243, 458, 9}, {u"Captrue", 245, 473, 8}, {u"C", 607, 458, 9},
        {u"D", 789, 458, 9}}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    SetKind(c.kind);
    for (const auto& [entry, state] : c.states) SetToneCaptureState(entry, state);
    // No case sets a timed step to 1, so the count run by this frame changes no state and no bar
    // may appear.
    PaintFrame();
    EXPECT_EQ(StepTexts(), c.texts);
    EXPECT_TRUE(Bars().empty());
  }
}

TEST_F(ToneCapPaintTest, RunningStepAnimatesForThreeHundredFramesThenIsDone) {
  SetKind(0);
  SetToneCaptureState(1, 1);
  for (int f = 1; f <= 300; ++f) {
    SCOPED_TRACE(f);
    // Asked before the frame is counted, so it still holds at f = 300; that frame then ends the
    // step.
    EXPECT_TRUE(IsToneCaptureStepRunning());
    PaintFrame();
    EXPECT_EQ(g_ToneCaptureFrames[1], f);
    const std::vector<DrawOp> bars = Bars();
    // The lines show in frames 1 to 15, vanish in 16 to 29 and return at 30, where the remainder
    // is 0. Frame 300 has the done look, which does not blink.
    const bool linesShown = f == 300 || f % 30 <= 15;
    std::vector<DrawnText> expected;
    if (f < 300) {
      const int n = f / 3;
      ASSERT_EQ(bars.size(), 1u);
      EXPECT_EQ(bars[0].left, 342);
      EXPECT_EQ(bars[0].right, 511);
      EXPECT_EQ(bars[0].bottom, 518);
      // At frame 150, n is 50 and the top is 518 - 34 = 484.
      EXPECT_EQ(bars[0].top, static_cast<int>(518 - n * 0.68));
      // The percentage comes first in the list because the painter draws it before the letter. Its
      // x is the left edge of box B plus 150.
      expected.push_back({U(std::to_string(n).c_str()) + u"%", 492, 458, 13});
      EXPECT_EQ(ToneCaptureStateAt(1), 1);
    } else {
      EXPECT_TRUE(bars.empty());
      EXPECT_EQ(ToneCaptureStateAt(1), 2);
    }
    expected.push_back({u"B", 425, 458, 9});
    if (linesShown) {
      expected.push_back({u"Source", 427, 470, 23});
      // The state is already done when frame 300 is drawn, so the line takes its done position,
      // one pixel to the left.
      expected.push_back({u"Capture", f == 300 ? 424 : 425, 497, 25});
    }
    // Box A, C and D as usual.
    expected.push_back({u"A", 243, 458, 9});
    expected.push_back({u"Target", 245, 470, 8});
    expected.push_back({u"Capture", 243, 497, 10});
    expected.push_back({u"C", 607, 458, 9});
    expected.push_back({u"Active", 607, 475, 8});
    expected.push_back({u"D", 789, 458, 9});
    EXPECT_EQ(StepTexts(), expected);
  }
  EXPECT_FALSE(IsToneCaptureStepRunning());
  // One more frame finds the step no longer running: its count goes back to 0 while the lines keep
  // the done style.
  PaintFrame();
  EXPECT_EQ(g_ToneCaptureFrames[1], 0);
  EXPECT_EQ(*FindText(u"Source"), (DrawnText{u"Source", 427, 470, 23}));
}

TEST_F(ToneCapPaintTest, SpotFramesOfTheRunningBar) {
  struct Spot {
    int frame;
    int barTop;
    const char16_t* percent;
  };
  SetKind(0);
  SetToneCaptureState(1, 1);
  // The top is bottom - n x 0.68 truncated as a whole: one frame-third in,
  // the bar is already one pixel high.
  const Spot spots[] = {{1, 518, u"0%"},   {3, 517, u"1%"},   {150, 484, u"50%"},
                        {153, 483, u"51%"}, {299, 450, u"99%"}};
  int f = 0;
  for (const Spot& s : spots) {
    // The frame number carries over from spot to spot, so the spots must stand in ascending order.
    while (f < s.frame) {
      PaintFrame();
      ++f;
    }
    // ASSERT leaves the test here on a mismatch, before the first bar is read from a list that may
    // be empty.
    ASSERT_EQ(Bars().size(), 1u);
    EXPECT_EQ(Bars()[0].top, s.barTop) << s.frame;
    EXPECT_EQ(*FindText(s.percent), (DrawnText{s.percent, 492, 458, 13}));
  }
}

TEST_F(ToneCapPaintTest, ModeOneCaptureSwitchesBothMonitorsOffWhenDone) {
  SetKind(1);
  SetToneCaptureState(4, 2);
  SetToneCaptureState(5, 2);
  SetToneCaptureState(6, 1);
  // Starts one frame short of the end, so a single PaintFrame completes the capture. The count is
  // kept because entry 6 is already running; otherwise the advance would set it to 0.
  g_ToneCaptureFrames[6] = 299;
  PaintFrame();
  EXPECT_EQ(ToneCaptureStateAt(6), 2);
  EXPECT_EQ(ToneCaptureStateAt(5), 0);
  EXPECT_EQ(ToneCaptureStateAt(4), 0);
  // The count runs before the panel is drawn: this frame already shows the
  // monitors off.
  int monitors = 0;
  for (const DrawnText& t : StepTexts()) {
    if (t.text == u"Monitor") {
      EXPECT_EQ(t.style, 10) << t;
      ++monitors;
    }
  }
  // Makes sure the style check in the loop ran for both monitors and did not pass for want of
  // texts.
  EXPECT_EQ(monitors, 2);
}

TEST_F(ToneCapPaintTest, StepSetRunningAgainAtThreeHundredIsDoneOnTheNextFrame) {
  SetKind(2);
  SetToneCaptureState(8, 1);
  // With the count already at its limit, the advance must finish the step without raising it;
  // waiting for a rise to 300 would leave it running forever.
  g_ToneCaptureFrames[8] = 300;
  PaintFrame();
  EXPECT_EQ(ToneCaptureStateAt(8), 2);
  EXPECT_TRUE(Bars().empty());
}

// Calls SyncToneCapState without painting. Both presets start with the blocks switched on, so a 0
// found afterwards shows which copy and which position the call switched off.
class SyncToneCapStateTest : public PanelPaintTest {
 protected:
  void SetUp() override {
    PanelPaintTest::SetUp();
    // TONE CAP at chain position 4, every block on, in both copies.
    for (PresetRecord* p : {&g_EditPreset, &g_DevicePreset}) {
      // Swapping instead of overwriting keeps both modules in the chain.
      std::swap(p->chain.moduleAt[4], p->chain.moduleAt[7]);
      for (uint8_t& s : p->chain.positionState) s = 1;
      p->modules[ModuleToneCap - 1].enabled = 1;
    }
  }
};

TEST_F(SyncToneCapStateTest, InactiveCaptureSwitchesTheBlockOff) {
  struct OffCase {
    uint8_t alsoDevice;
    int active;
    bool off;
  };
  // The value 2 in the last case shows that just 1 counts as an active capture; anything else
  // switches the block off.
  for (const OffCase& c : {OffCase{0, 0, true}, OffCase{1, 0, true}, OffCase{0, 1, false},
                           OffCase{1, 1, false}, OffCase{0, 2, true}}) {
    SCOPED_TRACE(testing::Message() << int(c.alsoDevice) << " " << c.active);
    SetUp();
    g_EditPreset.modules[ModuleToneCap - 1].words[6] = static_cast<uint16_t>(c.active);
    // Taken after word 6 is set, these copies become the expected result: the fields that should
    // change are patched in, and comparing whole records then exposes a write to any other field.
    PresetRecord edit = g_EditPreset;
    PresetRecord device = g_DevicePreset;
    // No slot is marked in the table after SetUp, so the learning mode is left alone even when the
    // device copy is included.
    SyncToneCapState(c.alsoDevice);
    if (c.off) {
      edit.chain.positionState[4] = 0;
      edit.modules[ModuleToneCap - 1].enabled = 0;
      if (c.alsoDevice) {
        device.chain.positionState[4] = 0;
        device.modules[ModuleToneCap - 1].enabled = 0;
      }
    }
    EXPECT_EQ(std::memcmp(&edit, &g_EditPreset, sizeof(PresetRecord)), 0);
    EXPECT_EQ(std::memcmp(&device, &g_DevicePreset, sizeof(PresetRecord)), 0);
  }
}

TEST_F(SyncToneCapStateTest, OnlyTheFirstTonecapPositionIsSwitched) {
  // A second TONE CAP block, later in the chain: the search returns at its first match, position
  // 4, so position 9 keeps the 1 from SetUp.
  g_EditPreset.chain.moduleAt[9] = ModuleToneCap;
  SyncToneCapState(0);
  EXPECT_EQ(g_EditPreset.chain.positionState[4], 0);
  EXPECT_EQ(g_EditPreset.chain.positionState[9], 1);
}

TEST_F(SyncToneCapStateTest, NoTonecapInTheChainChangesNothing) {
  // Replaces the TONE CAP block of the chain. The record's enabled flag is cleared only when a
  // position is found, so it must stay on as well.
  g_EditPreset.chain.moduleAt[4] = ModuleComp;
  PresetRecord edit = g_EditPreset;
  SyncToneCapState(0);
  EXPECT_EQ(std::memcmp(&edit, &g_EditPreset, sizeof(PresetRecord)), 0);
}

// The learning mode the link derives goes into the device copy as well, so
// that no write sends it; the device copy starts at 0 here.
TEST_F(SyncToneCapStateTest, LearningModeFromTheSlotOnlyForTheLink) {
  struct KindCase {
    int slot;
    std::vector<int> rows;  // rows of g_ToneCapSlotKinds that mark the slot
    uint8_t alsoDevice;
    int kindBefore;
    int kindAfter;
    int deviceKindAfter;
  };
  const KindCase cases[] = {
      {7, {1, 2}, 1, 0, 1, 1}, {7, {2}, 1, 0, 2, 2}, {7, {0}, 1, 2, 0, 0}, {7, {}, 1, 2, 2, 0},
      {7, {1}, 0, 2, 2, 0},    {60, {}, 1, 1, 1, 0}, {255, {}, 1, 0, 0, 0},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.slot);
    SetUp();
    ModuleRecord& r = g_EditPreset.modules[ModuleToneCap - 1];
    r.model = static_cast<uint8_t>(c.slot);
    r.words[5] = static_cast<uint16_t>(c.kindBefore);
    // An active capture makes the call return right after the learning mode step, which keeps the
    // switching off out of this test.
    r.words[6] = 1;
    for (int row : c.rows) g_ToneCapSlotKinds[row * 50 + c.slot] = 1;
    SyncToneCapState(c.alsoDevice);
    EXPECT_EQ(r.words[5], c.kindAfter);
    EXPECT_EQ(g_DevicePreset.modules[ModuleToneCap - 1].words[5], c.deviceKindAfter);
  }
}

}  // namespace
