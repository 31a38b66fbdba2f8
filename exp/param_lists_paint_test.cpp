// The FUNCTION list painters, drawn on a recording canvas: the cover of the
// page arrows, the model label, the row frames and labels in their row
// rectangles, and the highlight of the assigned row under its label.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exp/param_lists.h"
#include "exp/param_lists_test_support.h"
#include "tests/support/recording_canvas.h"
#include "ui/back_buffer.h"
#include "ui/layout_tables.h"

namespace {

// Cuts each UTF-16 unit down to one char, which is enough for the plain ASCII labels expected in
// this test.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// What a painter drew, sorted out by row rectangle.
struct Drawn {
  int covers = 0;
  // Starts true and is cleared by a cover in the wrong place, so it also holds when no cover was
  // drawn; the number of covers is checked separately.
  bool coverAtArrows = true;
  std::vector<std::string> modelLabels;
  std::vector<int> frames;           // rows, in drawing order
  std::vector<std::string> labels;   // first label of each row, in row order
  int highlightRow = -1;
  // Counted apart from highlightRow, which keeps the last highlight only and could not reveal a
  // second one.
  int highlights = 0;
  bool labelOverHighlight = false;   // the highlighted row's label comes after it
  bool stray = false;                // something drawn outside the known places
};

// Finds the row whose rectangle has exactly this top left corner. A drawing that is off by one
// pixel gives -1, which Sort reports as stray.
int RowAt(int left, int top) {
  for (int r = 0; r < kAssignRowsPerPage; ++r) {
    const LayoutRect& rc = g_ExpPageRects[kAssignRowRectFirst + r];
    if (rc.left == left && rc.top == top) return r;
  }
  return -1;
}

// A row label is expected 95 to the right of and 10 below the corner of its row rectangle; taking
// the offset away lets RowAt do the lookup.
int RowOfLabel(int x, int y) { return RowAt(x - 95, y - 10); }

// Walks the recorded operations once, in drawing order, and files each by kind, image id and
// position. Whatever fits no known place sets stray, so unexpected output fails a test instead of
// being passed over.
Drawn Sort(const RecordingCanvas& rec) {
  Drawn d;
  // One slot per row, so labels come out in row order whatever order they were drawn in.
  std::vector<std::string> byRow(kAssignRowsPerPage);
  // Position of the latest highlight in the recording, -1 until one is seen. It is what tells a
  // label drawn over the highlight from one hidden beneath it.
  int highlightOp = -1;
  const std::vector<DrawOp>& ops = rec.Ops();
  for (int i = 0; i < static_cast<int>(ops.size()); ++i) {
    const DrawOp& op = ops[i];
    if (op.kind == DrawOpKind::Image && op.imageId == kAssignArrowCoverImage) {
      ++d.covers;
      const bool atPrev = op.left == 333 && op.top == 387;
      const bool atNext = op.left == 757 && op.top == 387;
      d.coverAtArrows = d.coverAtArrows && (atPrev || atNext);
    } else if (op.kind == DrawOpKind::Image && op.imageId == kAssignFrameImage) {
      const int r = RowAt(op.left, op.top);
      // Once set, stray stays set, so a later well-placed frame cannot clear it.
      d.stray = d.stray || r < 0;
      d.frames.push_back(r);
    } else if (op.kind == DrawOpKind::Image && op.imageId == kAssignHighlightImage) {
      d.highlightRow = RowAt(op.left, op.top);
      d.stray = d.stray || d.highlightRow < 0;
      ++d.highlights;
      highlightOp = i;
    } else if (op.kind == DrawOpKind::Text && op.left == kAssignModelLabelX &&
               op.top == kAssignModelLabelY) {
      // The model label is recognised by its fixed position. This branch has to come before the
      // general text branch, which would look for a row there.
      d.modelLabels.push_back(Narrow(op.text));
    } else if (op.kind == DrawOpKind::Text) {
      const int r = RowOfLabel(op.left, op.top);
      if (r < 0) {
        d.stray = true;
        continue;
      }
      // Keeps the first text of a row; later text in the same row does not replace it.
      if (byRow[r].empty()) byRow[r] = Narrow(op.text);
      if (highlightOp >= 0 && i > highlightOp && r == d.highlightRow) d.labelOverHighlight = true;
    } else {
      d.stray = true;
    }
  }
  // Rows without text are left out, so labels can be shorter than frames. EveryCase compares the
  // two sizes and would notice a frame without a label.
  for (const std::string& s : byRow)
    if (!s.empty()) d.labels.push_back(s);
  return d;
}

// Points the global back buffer at a recorder for the length of a test, so the real painters run
// unchanged and what they draw can be read back.
class AssignParamPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old canvas is kept for TearDown. The recorder is a member of the fixture, and the global
    // would dangle if it still pointed there after the test.
    saved_ = g_BackBufferDC;
    g_BackBufferDC = &rec_;
  }
  void TearDown() override {
    g_BackBufferDC = saved_;
    ResetListState();
    // One test renames a tone cap slot; without this reset the new name could reach the label
    // checks of other tests.
    ResetUserSlotLabels();
  }
  // Sets the state up, paints once and returns the sorted result. With pedalTarget left at -1 the
  // edited pedal keeps the target given by the setup.
  Drawn Paint(const ListSetup& s, int param, int pedalTarget = -1) {
    ApplyListSetup(s);
    // Has to follow ApplyListSetup, which sets the pedal's target itself and would overwrite this
    // value.
    if (pedalTarget >= 0) g_EditPreset.expAssign.target[s.pedal] = static_cast<uint8_t>(pedalTarget);
    // Drops earlier drawing, so the result describes this one paint.
    rec_.Clear();
    CallAssignParamPainter(s.target, static_cast<uint8_t>(s.model), static_cast<uint8_t>(param));
    return Sort(rec_);
  }
  RecordingCanvas rec_;
  platform::Canvas* saved_ = nullptr;
};

// One painter call and its expected picture. The setup reads target, model, pedal, page byte,
// "Tempo Sync" value; param is the parameter index handed to the painter, which need not equal the
// row it highlights.
struct PaintCase {
  const char* name;
  ListSetup setup;
  int param;
  bool cover;
  const char* modelLabel;  // null: none drawn
  std::vector<std::string> labels;
  int highlightRow;        // -1 none
};

// The slot the SYNTH list uses, shortened for the table below.
constexpr int S = TargetNone;

// The table three of the tests share. Many rows pin down the gap between index and row: "delay
// tape" marks index 4 in row 4, while "delay tape synced" marks the same index in row 3, because
// "Time" has left the list. Others place the index on the page that is not shown, or on a word
// without a row, and expect no highlight.
const std::vector<PaintCase>& PaintCases() {
  // Built on the first call and reused after that, so callers may hold the reference.
  static const std::vector<PaintCase> cases = {
      {"synth p0", {S, 0, 0, 0, 0}, 16, false, nullptr,
       {"Pitch1", "Attack1", "Level1", "Fc1", "Reso1", "Arp Speed1", "Pitch2", "Attack2",
        "Level2", "Fc2"}, 9},
      {"synth p1", {S, 0, 1, 1, 0}, 22, false, nullptr,
       {"Reso2", "Arp Speed2", "Pitch3", "Attack3", "Level3", "Fc3", "Reso3", "Arp Speed3",
        "Thru Level"}, 3},
      {"synth p1 param of p0", {S, 0, 0, 1, 0}, 16, false, nullptr,
       {"Reso2", "Arp Speed2", "Pitch3", "Attack3", "Level3", "Fc3", "Reso3", "Arp Speed3",
        "Thru Level"}, -1},
      {"synth p2", {S, 0, 0, 2, 0}, 1, false, nullptr, {}, -1},
      {"comp limit", {TargetComp, 8, 0, 0, 0}, 1, true, "09:Limit", {"Threshold", "Output"}, 1},
      {"comp s-comp", {TargetComp, 0, 1, 0, 0}, 0, true, "01:S-Comp", {"Sensitive", "Output"}, 0},
      {"comp model 10", {TargetComp, 10, 0, 0, 0}, 0, true, nullptr, {}, -1},
      {"wah auto switch word", {TargetWah, 6, 0, 0, 0}, 4, true, "07:Auto Wah",
       {"Rate", "Range", "Peak", "Q", "Output"}, -1},
      {"wah auto output", {TargetWah, 6, 0, 0, 0}, 5, true, "07:Auto Wah",
       {"Rate", "Range", "Peak", "Q", "Output"}, 4},
      {"wah touch", {TargetWah, 7, 0, 0, 0}, 1, true, "08:Touch Wah",
       {"Attack", "Sends", "Peak", "Q", "Output"}, 1},
      {"fxa rotary switch word", {TargetFxA, 22, 0, 0, 0}, 3, true, "23:Rotary",
       {"Rate", "Tone", "Level", "Output"}, -1},
      {"fxa tri-chorus", {TargetFxA, 26, 0, 0, 0}, 8, true, "27:Tri-Chorus",
       {"Rate 1", "Depth 1", "Rate 2", "Depth 2", "Rate 3", "Depth 3", "Level", "Output"}, 7},
      {"fxa studio eq p1", {TargetFxA, 2, 0, 1, 0}, 12, false, "03:Studio EQ",
       {"Q4", "Gain4", "Low Cut", "High Cut", "Output"}, 2},
      {"fxa studio eq p0 param of p1", {TargetFxA, 2, 0, 0, 0}, 12, false, "03:Studio EQ",
       {"Freq1", "Q1", "Gain1", "Freq2", "Q2", "Gain2", "Freq3", "Q3", "Gain3", "Freq4"}, -1},
      {"fxa drive", {TargetFxA, 35, 0, 0, 0}, 2, true, "36:808 OD", {"Drive", "Tone", "Output"}, 2},
      {"fxb 70s chorus", {TargetFxB, 25, 1, 0, 0}, 5, true, "26:70s Chorus",
       {"Rate", "Tone", "Depth", "Level", "Output"}, 4},
      {"fxb studio eq p1", {TargetFxB, 2, 1, 1, 0}, 14, false, "03:Studio EQ",
       {"Q4", "Gain4", "Low Cut", "High Cut", "Output"}, 4},
      {"fxb model 35", {TargetFxB, 35, 0, 0, 0}, 0, true, nullptr, {}, -1},
      {"dsod", {TargetDsOd, 0, 0, 0, 0}, 4, true, "01:Tube DR",
       {"Gain", "Bass", "Mid", "Treble", "Output"}, 4},
      {"amp mode word", {TargetAmp, 0, 0, 0, 0}, 4, true, "01:US Blues JR",
       {"Gain", "Bass", "Mid", "Treble", "Preamp Out", "Presence", "Bias", "Master"}, -1},
      {"amp preamp out", {TargetAmp, 0, 0, 0, 0}, 6, true, "01:US Blues JR",
       {"Gain", "Bass", "Mid", "Treble", "Preamp Out", "Presence", "Bias", "Master"}, 4},
      {"cab cabinet points word", {TargetCab, 0, 0, 0, 0}, 10, true, "01:US DLX 112",
       {"Center 1", "Distance 1", "Center 2", "Distance 2", "Low Cut", "High Cut",
        "Early Refletion", "Output", "Mic1 Mic2"}, -1},
      {"cab cabinet mic mix", {TargetCab, 42, 0, 0, 0}, 11, true, "43:Acoustic 112",
       {"Center 1", "Distance 1", "Center 2", "Distance 2", "Low Cut", "High Cut",
        "Early Refletion", "Output", "Mic1 Mic2"}, 8},
      {"cab user leftover", {TargetCab, 43, 0, 0, 0}, 1, true, "44:Empty",
       {"Low Cut", "High Cut", "Early Refletion", "Output"}, 0},
      {"cab user output", {TargetCab, 43, 0, 0, 0}, 9, true, "44:Empty",
       {"Low Cut", "High Cut", "Early Refletion", "Output"}, 3},
      {"ns reducer", {TargetNs, 1, 0, 0, 0}, 0, true, "02:Intel Reducer",
       {"Sensitive", "Depth", "Output"}, 0},
      {"ns model 3", {TargetNs, 3, 0, 0, 0}, 0, true, nullptr, {}, -1},
      {"tone cap", {TargetToneCap, 2, 0, 0, 0}, 3, true, "03:User3",
       {"Low", "Mid", "High", "Output"}, 3},
      {"fx loop", {TargetFxLoop, 9, 0, 0, 0}, 1, true, nullptr,
       {"Send Level", "Retuen Level", "Dry Wet"}, 1},
      {"vol", {TargetVol, 0, 1, 0, 0}, 2, true, nullptr, {"Position", "Min", "Max"}, 2},
      {"vol curve index", {TargetVol, 0, 0, 0, 0}, 3, true, nullptr, {"Position", "Min", "Max"}, -1},
      {"eq 3-band", {TargetEq, 0, 0, 1, 0}, 3, true, "01:3-Band EQ",
       {"Low", "Mid", "High", "Output"}, 3},
      {"eq g-10 p1", {TargetEq, 5, 0, 1, 0}, 10, false, "06:Tavel G-10", {"Output"}, 0},
      {"eq g-10 p0 beyond", {TargetEq, 5, 0, 0, 0}, 11, false, "06:Tavel G-10",
       {"31HZ", "62HZ", "126HZ", "250HZ", "500HZ", "1KHZ", "2KHZ", "4KHZ", "8KHZ", "16KHZ"}, -1},
      {"eq pro p1", {TargetEq, 7, 0, 1, 0}, 12, false, "08:Studio EQ Pro",
       {"Mid High Freq", "Mid High Q", "High Gain", "High Freq", "High Q", "Low Cut Freq",
        "High Cut Freq", "Output"}, 2},
      {"eq pro p0 param of p1", {TargetEq, 7, 0, 0, 0}, 12, false, "08:Studio EQ Pro",
       {"Low Gain", "Low Freq", "Low Q", "Low Mid Gain", "Low Mid Freq", "Low Mid Q", "Mid Gain",
        "Mid Freq", "Mid Q", "Mid High Gain"}, -1},
      {"eq pro page byte 2", {TargetEq, 7, 0, 2, 0}, 3, false, "08:Studio EQ Pro",
       {"Low Gain", "Low Freq", "Low Q", "Low Mid Gain", "Low Mid Freq", "Low Mid Q", "Mid Gain",
        "Mid Freq", "Mid Q", "Mid High Gain"}, -1},
      {"reverb room output mode", {TargetReverb, 0, 0, 1, 0}, 5, true, "01:Room",
       {"Pre Delay", "Decay", "Low Cut", "High Cut", "Mix", "Output"}, -1},
      {"reverb room output", {TargetReverb, 0, 0, 0, 0}, 6, true, "01:Room",
       {"Pre Delay", "Decay", "Low Cut", "High Cut", "Mix", "Output"}, 5},
      {"reverb dist cab", {TargetReverb, 10, 0, 0, 0}, 8, true, "11:Dist-Reverb",
       {"Pre Delay", "Decay", "Low Cut", "High Cut", "Mix", "Gain", "Dist lvl", "Tone", "Output"},
       -1},
      {"delay digital synced", {TargetDelay, 0, 0, 0, 1}, 2, true, "01:Digital",
       {"Feedback", "Mix", "Output"}, -1},
      {"delay digital", {TargetDelay, 0, 0, 0, 0}, 2, true, "01:Digital",
       {"Feedback", "Mix", "Time", "Output"}, 2},
      {"delay tape synced", {TargetDelay, 4, 0, 0, 1}, 4, true, "05:Tape",
       {"Feedback", "Mix", "Mod Rate", "Mod Depth", "Output"}, 3},
      {"delay tape", {TargetDelay, 4, 0, 0, 0}, 4, true, "05:Tape",
       {"Feedback", "Mix", "Time", "Mod Rate", "Mod Depth", "Output"}, 4},
      {"delay dual p1", {TargetDelay, 7, 0, 1, 0}, 11, false, "08:Dual Delay", {"Output"}, 0},
      {"delay dual synced", {TargetDelay, 7, 0, 0, 1}, 11, false, "08:Dual Delay",
       {"Feedback", "Mix", "Low Cut", "High Cut", "Pan 1", "Level 1", "Pan 2", "Level 2",
        "Output"}, 8},
      {"delay multi p1", {TargetDelay, 8, 0, 1, 0}, 12, false, "09:Multi tap Delay",
       {"Time 3", "Pan 3", "Level 3", "Time 4", "Pan 4", "Level 4", "Output"}, 2},
      {"delay multi p0 param of p1", {TargetDelay, 8, 0, 0, 0}, 12, false, "09:Multi tap Delay",
       {"Feedback", "Mix", "Low Cut", "High Cut", "Time 1", "Pan 1", "Level 1", "Time 2", "Pan 2",
        "Level 2"}, -1},
      {"delay multi output mode", {TargetDelay, 8, 0, 1, 0}, 16, false, "09:Multi tap Delay",
       {"Time 3", "Pan 3", "Level 3", "Time 4", "Pan 4", "Level 4", "Output"}, -1},
      {"delay multi synced p1", {TargetDelay, 8, 1, 1, 1}, 17, false, "09:Multi tap Delay",
       {"Pan 4", "Level 4", "Output"}, 2},
      {"delay sync 2", {TargetDelay, 0, 0, 0, 2}, 0, true, "01:Digital", {}, -1},
      {"delay model 14", {TargetDelay, 14, 0, 0, 0}, 0, true, nullptr, {}, -1},
  };
  return cases;
}

TEST_F(AssignParamPaintTest, EveryCase) {
  for (const PaintCase& c : PaintCases()) {
    // Adds the case name to a failure message, since all cases run in one test body.
    SCOPED_TRACE(c.name);
    const Drawn d = Paint(c.setup, c.param);
    EXPECT_FALSE(d.stray);
    // A one-page list hides both arrows, which takes two covers; a list with arrows draws none.
    EXPECT_EQ(d.covers, c.cover ? 2 : 0);
    EXPECT_TRUE(d.coverAtArrows);
    if (c.modelLabel != nullptr) {
      // ASSERT, not EXPECT: the next line reads element 0, which is valid only when the size is
      // right.
      ASSERT_EQ(d.modelLabels.size(), 1u);
      EXPECT_EQ(d.modelLabels[0], c.modelLabel);
    } else {
      EXPECT_TRUE(d.modelLabels.empty());
    }
    // Compares text and order together, so a missing, extra or swapped row fails here.
    EXPECT_EQ(d.labels, c.labels);
    // One frame per row, each row once, rows 0 .. n - 1.
    ASSERT_EQ(d.frames.size(), c.labels.size());
    for (int r = 0; r < static_cast<int>(d.frames.size()); ++r) EXPECT_EQ(d.frames[r], r);
    EXPECT_EQ(d.highlightRow, c.highlightRow);
    EXPECT_LE(d.highlights, 1);
    // The order matters on screen: a highlight image drawn after the label would cover the text.
    if (c.highlightRow >= 0) {
      EXPECT_TRUE(d.labelOverHighlight);
    }
  }
}

// A painter highlights only for a pedal that targets its own list.
TEST_F(AssignParamPaintTest, NoHighlightForAnotherTarget) {
  for (const PaintCase& c : PaintCases()) {
    // Cases without a highlight would pass whatever the painter did, so they are left out.
    if (c.highlightRow < 0) continue;
    SCOPED_TRACE(c.name);
    // Any target other than the list's own will do. COMP serves for all lists except COMP's, which
    // takes WAH.
    const int other = c.setup.target == TargetComp ? TargetWah : TargetComp;
    const Drawn d = Paint(c.setup, c.param, other);
    EXPECT_EQ(d.highlightRow, -1);
    // The rows must still be drawn; only the highlight depends on the pedal's target.
    EXPECT_EQ(d.labels, c.labels);
  }
}

// Painting never changes the assignment or the view state.
TEST_F(AssignParamPaintTest, PaintingChangesNoState) {
  for (const PaintCase& c : PaintCases()) {
    SCOPED_TRACE(c.name);
    ApplyListSetup(c.setup);
    // The copies are taken after the setup, which writes to both globals itself.
    const PresetRecord before = g_EditPreset;
    const AssignViewState view = g_AssignViewState;
    rec_.Clear();
    CallAssignParamPainter(c.setup.target, static_cast<uint8_t>(c.setup.model),
                           static_cast<uint8_t>(c.param));
    // A byte comparison of the whole record also catches a write to a field no other check looks
    // at.
    EXPECT_EQ(0, memcmp(&before, &g_EditPreset, sizeof before));
    EXPECT_EQ(0, memcmp(&view, &g_AssignViewState, sizeof view));
  }
}

TEST_F(AssignParamPaintTest, OutOfRangeTargetDrawsNothing) {
  // One value below the range and two above it. The recording must stay empty: not even an arrow
  // cover may be drawn.
  for (int target : {-1, 15, 200}) {
    rec_.Clear();
    CallAssignParamPainter(target, 0, 0);
    EXPECT_TRUE(rec_.Ops().empty()) << target;
  }
}

// Every model byte 0 .. 255 of every target paints without reading outside
// a table (the sanitizers watch) and never draws more than ten rows.
TEST_F(AssignParamPaintTest, EveryModelByteIsSafe) {
  for (int target = 0; target < kAssignTargetCount; ++target) {
    for (int model = 0; model < 256; ++model) {
      // The model number also supplies the page byte, the sync value and the parameter index. The
      // remainder by 3 makes both bytes run through 0, 1 and 2, so model 8 is painted with page
      // byte 2 and sync value 2, and model 7 with 1 and 1.
      const Drawn d = Paint({target, model, 0, model % 3, model % 3}, model);
      EXPECT_LE(d.frames.size(), 10u);
      EXPECT_FALSE(d.stray) << target << " " << model;
    }
  }
}

TEST_F(AssignParamPaintTest, SynthFilterLabelsFollowTheModeWords) {
  // Points into the edited preset, so the writes in the loop are what the painter reads.
  ModuleRecord* synth = ModuleRecordOf(&g_EditPreset, ModuleSynth);
  struct Step {
    int page;
    uint16_t mode1, mode2, mode3;
    const char* row3;  // page 0 row 3, or page 1 row 5
    const char* row9;  // page 0 row 9
  };
  // The order of the steps is part of the test, because some mode values leave the label as it
  // was. Step two sets mode 2 for voice 1, which gives "Rate1"; step three sets 7 and still
  // expects "Rate1". Run on its own, step three would not have that earlier label to keep.
  const Step steps[] = {
      {0, 0, 1, 0, "Fc1", "Sensitivity2"},
      {0, 2, 3, 0, "Rate1", "Sensitivity2"},  // mode 3 keeps what voice 2 showed
      {0, 7, 0, 0, "Rate1", "Fc2"},
      {1, 0, 0, 1, "Sensitivity3", nullptr},
      {1, 0, 0, 2, "Rate3", nullptr},
  };
  // Called once, before the loop, so what one step shows carries over to the next.
  ApplyListSetup({S, 0, 0, 0, 0});
  for (const Step& s : steps) {
    SCOPED_TRACE(s.row3);
    // Changes just the page byte of EXP1 for the SYNTH list; a full setup here could disturb what
    // the steps build on.
    g_AssignViewState.listPage[0][S] = static_cast<uint8_t>(s.page);
    synth->words[5] = s.mode1;
    synth->words[15] = s.mode2;
    synth->words[25] = s.mode3;
    rec_.Clear();
    PaintAssignParamSynth(0, 0);
    const Drawn d = Sort(rec_);
    if (s.page == 0) {
      // The size is asserted first because rows 3 and 9 are read by index.
      ASSERT_EQ(d.labels.size(), 10u);
      EXPECT_EQ(d.labels[3], s.row3);
      EXPECT_EQ(d.labels[9], s.row9);
    } else {
      // Page 1 has nine rows, so there is no row 9 to compare and the steps for this page leave
      // that label null.
      ASSERT_EQ(d.labels.size(), 9u);
      EXPECT_EQ(d.labels[5], s.row3);
    }
  }
}

TEST_F(AssignParamPaintTest, ToneCapLabelFollowsTheSlotNames) {
  ApplyListSetup({TargetToneCap, 2, 0, 0, 0});
  // Slot 2 counts from zero, and the label shows it as "03:" before the new name.
  ASSERT_TRUE(SetUserSlotLabel(ModuleToneCap, 2, u"Crunchy"));
  rec_.Clear();
  PaintAssignParamToneCap(2, 0);
  const Drawn d = Sort(rec_);
  ASSERT_EQ(d.modelLabels.size(), 1u);
  EXPECT_EQ(d.modelLabels[0], "03:Crunchy");
}

// EXP1 and EXP2 keep their own pages: the painter reads the edited pedal's.
TEST_F(AssignParamPaintTest, EachPedalShowsItsOwnPage) {
  ApplyListSetup({TargetFxA, 2, 0, 1, 0});  // EXP1 page 1, EXP2 page 0
  // No Clear is needed here: the fixture, and with it the recorder, is new for this test.
  PaintAssignParamFxA(2, 0);
  EXPECT_EQ(Sort(rec_).labels.front(), "Q4");
  g_AssignViewState.editedPedal = 1;
  // Needed because Sort keeps the first label of each row; with the earlier drawing still recorded
  // it would answer "Q4" again.
  rec_.Clear();
  PaintAssignParamFxA(2, 0);
  EXPECT_EQ(Sort(rec_).labels.front(), "Freq1");
}

}  // namespace
