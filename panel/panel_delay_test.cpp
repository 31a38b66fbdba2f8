/*
 * Drives the DELAY panel through the shared Sync, Press and Drag helpers and checks slider ranges,
 * stored words and drawn captions. Plain rows are compared from a table; time sliders are taken
 * through three states of the Tempo Sync word, with the preset word checked after pointer input.
 * The remaining tests cover clamping, page bytes and models beyond the list. Captions are read
 * from a recording canvas that stands in as the back buffer, so it has to be installed before a
 * sync draws.
 */
#include "panel/panel_delay.h"

#include <gtest/gtest.h>

#include "panel/panel_test_support.h"
#include "tests/support/recording_canvas.h"
#include "ui/text_styles.h"

namespace {

constexpr int D = ModuleDelay;

class DelayPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPanelTestState();
    g_SelectedModule = D;
    // Set after the reset, which the time slider test repeats as well, installing the canvas anew
    // each time.
    g_BackBufferDC = &canvas_;
  }
  void TearDown() override { ResetPanelTestState(); }
  void Model(int model) { SetModel(D, model); }
  uint16_t& W(int i) { return Words(D)[i]; }
  // Texts the last sync drew, in order.
  std::vector<DrawOp> Captions() const { return canvas_.Texts(); }
  RecordingCanvas canvas_;
};

// The numbers after the page are slot, word, display minimum and maximum, and steps; the last is
// the clamp. A high cut runs downwards, from 20001 to 1000 in 19001 steps. Rows for model 8 on
// page 1 have differing slot and word, such as slot 1 for word 11, and so catch a mix-up of the
// two.
const SliderCase kPlainRows[] = {
    {D, 0, -1, 0, 0, 0, 0, 100, 100, 0, 100},          {D, 1, -1, 0, 3, 3, -60, 3, 126, 0, 126},
    {D, 2, -1, 0, 2, 2, 0, 100, 100, 0, 100},          {D, 2, -1, 0, 4, 4, -60, 3, 126, 0, 126},
    {D, 4, -1, 0, 4, 4, 0, 100, 100, 0, 100},          {D, 5, -1, 0, 5, 5, -60, 3, 126, 0, 126},
    {D, 6, -1, 0, 3, 3, 0, 800, 800, 0, 800},          {D, 6, -1, 0, 4, 4, 20001, 1000, 19001, 0, 19001},
    {D, 7, kPageDelayModel7, 0, 5, 5, -100, 100, 200, 0, 200},
    {D, 7, kPageDelayModel7, 0, 9, 9, 0, 100, 100, 0, 100},
    {D, 7, kPageDelayModel7, 1, 11, 11, -60, 3, 126, 0, 126},
    {D, 8, kPageDelayModel8, 0, 3, 3, 20001, 1000, 19001, 0, 19001},
    {D, 8, kPageDelayModel8, 1, 1, 11, -100, 100, 200, 0, 200},
    {D, 8, kPageDelayModel8, 1, 5, 15, 0, 100, 100, 0, 100},
    {D, 8, kPageDelayModel8, 1, 7, 17, -60, 3, 126, 0, 126},
    {D, 9, -1, 0, 4, 4, -60, 3, 126, 0, 126},          {D, 10, -1, 0, 3, 3, -60, 3, 126, 0, 126},
    {D, 10, -1, 0, 5, 5, 0, 100, 100, 0, 100},         {D, 12, -1, 0, 5, 5, 0, 100, 100, 0, 100},
    {D, 13, -1, 0, 7, 7, -60, 3, 126, 0, 126},
};

TEST_F(DelayPanelTest, PlainRows) {
  for (const SliderCase& c : kPlainRows) ExpectSliderRow(c);
}

// The time slider of every model, its Tempo Sync word and captions: the
// time on one line, the subdivision on two, "Sub-" ten pixels above the
// track's top and "division n" six below it, both right-aligned at the same
// x, so that neither runs out of the panel.
struct TimeCase {
  // syncWord belongs to the model, the other numbers to one slider, so models 7 and 8 have several
  // rows with the same syncWord.
  int model, page, slot, word, syncWord;
  const char16_t* timeCaption;
  // Offset of the caption from the track's left end, as in the panel's caption table.
  int timeDx;
  const char16_t* subLine2;
  int subDx;
};
const TimeCase kTimeCases[] = {
    {0, 0, 2, 2, 4, u"Time", -10, u"division", -10},
    {1, 0, 2, 2, 4, u"Time", -10, u"division", -10},
    {3, 0, 2, 2, 4, u"Time", -10, u"division", -10},
    {2, 0, 3, 3, 5, u"Time", -10, u"division", -10},
    {4, 0, 2, 2, 6, u"Time", -10, u"division", -10},
    {6, 0, 2, 2, 6, u"Time", -10, u"division", -10},
    {10, 0, 2, 2, 6, u"Time", -10, u"division", -10},
    {9, 0, 2, 2, 5, u"Time", -10, u"division", -10},
    {11, 0, 2, 2, 8, u"Time", -10, u"division", -10},
    {13, 0, 2, 2, 8, u"Time", -10, u"division", -10},
    {7, 0, 4, 4, 12, u"Time 1", 0, u"division 1", 0},
    {7, 0, 7, 7, 12, u"Time 2", -5, u"division 2", -5},
    {8, 0, 4, 4, 18, u"Time 1", -10, u"division 1", -10},
    {8, 0, 7, 7, 18, u"Time 2", -5, u"division 2", -5},
    {8, 1, 0, 10, 18, u"Time 3", -10, u"division 3", -10},
    {8, 1, 3, 13, 18, u"Time 4", -10, u"division 4", -10},
};

const DrawOp* FindCaption(const RecordingCanvas& c, const char16_t* text) { return c.FindText(text); }

// Takes a time slider through Tempo Sync 0, 1 and 2. Both fields hold non-zero values from the
// start, so that a write to the wrong field, or to the whole word, shows up.
TEST_F(DelayPanelTest, TimeSlidersEditTheFieldTheTempoSyncWordNames) {
  for (const TimeCase& t : kTimeCases) {
    SCOPED_TRACE(testing::Message() << "model " << t.model << " slot " << t.slot);
    ResetPanelTestState();
    g_SelectedModule = D;
    g_BackBufferDC = &canvas_;
    Model(t.model);
    // Both page entries are set without asking for the model; DelayPage reads the one that
    // applies, or none.
    g_PanelPages[kPageDelayModel7] = t.page;
    g_PanelPages[kPageDelayModel8] = t.page;
    // A reference, so the later checks see what the next sync has put into the slider.
    const ParamSlider& s = g_ParamSliders[t.slot];
    const int left = g_ParamSliders[t.slot].left;
    const int top = g_ParamSliders[t.slot].top;

    // Time: subdivision 3 and time field 291 shows 311.
    W(t.word) = static_cast<uint16_t>((3 << 12) | 291);
    W(t.syncWord) = 0;
    // Clearing first makes the texts found below those of this sync alone.
    canvas_.Clear();
    Sync(D);
    EXPECT_EQ(s.raw, 291.0f);
    EXPECT_EQ(s.DisplayValue(), 311.0f);
    EXPECT_EQ(s.displayMin, 20.0f);
    EXPECT_EQ(s.displayMax, 2000.0f);
    EXPECT_EQ(s.steps, 1980.0f);
    const DrawOp* cap = FindCaption(canvas_, t.timeCaption);
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->left, left + t.timeDx);
    EXPECT_EQ(cap->top, top - 2);
    EXPECT_EQ(cap->style.height, g_TextStyles[20].height);
    Press(D, MidX(t.slot), MidY(t.slot));
    // Dragging 50 pixels past the track's end must stop at the last step, 1980, with subdivision 3
    // still in the upper bits.
    Drag(D, s.right + 50, MidY(t.slot));
    EXPECT_EQ(W(t.word), (3 << 12) | 1980);
    // Ends the drag, so that the next part depends on its own press.
    EndSliderDrags();

    // Sub-division: the same word shows "1/8"; the right end stores 11.
    W(t.word) = static_cast<uint16_t>((3 << 12) | 291);
    W(t.syncWord) = 1;
    canvas_.Clear();
    Sync(D);
    EXPECT_EQ(s.raw, 3.0f);
    EXPECT_EQ(s.steps, 11.0f);
    EXPECT_EQ(s.displayMax, 11.0f);
    // A bit set for the two caption lines: 1 for "Sub-", 2 for the second line, hence 3 when both
    // stand in their places.
    int lines = 0;
    for (const DrawOp& text : canvas_.Texts()) {
      // Models 7 and 8 may show two time sliders on a page, so texts at another x belong to the
      // other one and are passed over.
      if (text.left != left + t.subDx) continue;
      if (text.text == u"Sub-" && text.top == top - 10) lines |= 1;
      if (text.text == t.subLine2 && text.top == top + 6) lines |= 2;
      EXPECT_EQ(text.style.height, g_TextStyles[20].height);
    }
    EXPECT_EQ(lines, 3);
    // rfind with position 0 tests the beginning of the text only, and returns 0 when it starts
    // with "Sub-d".
    for (const DrawOp& text : canvas_.Texts()) EXPECT_NE(text.text.rfind(u"Sub-d", 0), 0u);  // never one line
    Press(D, MidX(t.slot), MidY(t.slot));
    Drag(D, s.right + 50, MidY(t.slot));
    EXPECT_EQ(W(t.word), (11 << 12) | 291);
    EndSliderDrags();
    Press(D, s.left + 1, MidY(t.slot));
    // One pixel inside the left end still rounds to index 0, which leaves the bare time field 291.
    EXPECT_EQ(W(t.word), 291);  // subdivision 0, "1/4"
    EndSliderDrags();

    // Any other Tempo Sync word: no range, no caption, nothing stored.
    W(t.syncWord) = 2;
    // Recognisable odd values: if the sync ranged the slider after all, raw 7 and 3 steps would be
    // gone.
    g_ParamSliders[t.slot].SetRange(7, 1, 2, 3);
    canvas_.Clear();
    Sync(D);
    EXPECT_EQ(s.raw, 7.0f);
    EXPECT_EQ(s.steps, 3.0f);
    EXPECT_EQ(FindCaption(canvas_, t.timeCaption), nullptr);
    EXPECT_EQ(FindCaption(canvas_, u"Sub-"), nullptr);
    EXPECT_EQ(FindCaption(canvas_, t.subLine2), nullptr);
    uint16_t before = W(t.word);
    Press(D, MidX(t.slot), MidY(t.slot));
    Drag(D, s.right + 50, MidY(t.slot));
    // The slider may still move under the pointer, but its value has no field to go to.
    EXPECT_EQ(W(t.word), before);
    EndSliderDrags();
  }
}

// Both excessive values fit their bit fields, 4000 in twelve bits and 14 in four, so they can
// occur in a stored word. Just the field in use is corrected, to 1980 or 11.
TEST_F(DelayPanelTest, SyncPullsFieldsBackKeepingTheOtherField) {
  Model(0);
  W(2) = static_cast<uint16_t>((5 << 12) | 4000);
  W(4) = 0;
  Sync(D);
  EXPECT_EQ(W(2), (5 << 12) | 1980);
  W(2) = static_cast<uint16_t>((14 << 12) | 700);
  W(4) = 1;
  Sync(D);
  EXPECT_EQ(W(2), (11 << 12) | 700);
}

TEST_F(DelayPanelTest, TimeWordsAreNotClampedAsPlainWords) {
  Model(2);
  // As a plain number this word is 9692, far above the 1980 limit in its row, so a clamp of the
  // whole word would be noticed.
  W(3) = static_cast<uint16_t>((2 << 12) | 1500);
  W(5) = 0;
  W(2) = 300;  // Threshold, plain
  Sync(D);
  EXPECT_EQ(W(3), (2 << 12) | 1500);
  EXPECT_EQ(W(2), 100);
}

// Even a drag that starts on the track and runs past its end changes nothing until a press has
// taken hold of the slider.
TEST_F(DelayPanelTest, DragWithoutPressStoresNothing) {
  Model(0);
  W(2) = 500;
  Sync(D);
  Drag(D, MidX(2), MidY(2));
  Drag(D, g_ParamSliders[2].right + 10, MidY(2));
  EXPECT_EQ(W(2), 500);
}

TEST_F(DelayPanelTest, TwoPageModelsPageBytesAndClamps) {
  Model(8);
  g_PanelPages[kPageDelayModel8] = 1;
  W(5) = 900;   // Pan1 on page 0: clamped although page 1 is shown
  W(17) = 900;  // Output on page 1
  Sync(D);
  EXPECT_EQ(ModuleRecordOf(&g_EditPreset, D)->page, 1);
  EXPECT_EQ(W(5), 200);
  EXPECT_EQ(W(17), 126);
  // The second page of model 8 uses slots 0 to 5 and 7, leaving 6 as the gap.
  ExpectSlotDead(D, 6);
  Model(7);
  g_PanelPages[kPageDelayModel7] = 1;
  Sync(D);
  EXPECT_EQ(ModuleRecordOf(&g_EditPreset, D)->page, 1);
  for (int slot = 0; slot < 15; ++slot) {
    // Model 7 has a single slider on its second page, the output in slot 11.
    if (slot != 11) ExpectSlotDead(D, slot);
  }
  Press(D, MidX(11), MidY(11));
  // The middle of 126 steps is 63.
  EXPECT_EQ(W(11), 63);
  EndSliderDrags();
  Model(3);
  Sync(D);
  // The page entries still hold 1, yet a model with one page must store 0.
  EXPECT_EQ(ModuleRecordOf(&g_EditPreset, D)->page, 0);
}

// Model 14 is the first beyond the list and 255 the largest that fits the model's eight bits. The
// page byte starts at 1 so that writing 0 is visible, and words of 0xFFFF would reveal any clamp.
TEST_F(DelayPanelTest, ModelsBeyondTheListWritePageByteZeroOnly) {
  for (int model : {14, 100, 255}) {
    ResetPanelTestState();
    g_SelectedModule = D;
    Model(model);
    ModuleRecordOf(&g_EditPreset, D)->page = 1;
    for (int i = 0; i < kModuleWordCount; ++i) W(i) = 0xFFFF;
    for (ParamSlider& s : g_ParamSliders) s.SetRange(1, 2, 3, 4);
    Sync(D);
    EXPECT_EQ(ModuleRecordOf(&g_EditPreset, D)->page, 0);
    for (int i = 0; i < kModuleWordCount; ++i) EXPECT_EQ(W(i), 0xFFFF);
    for (int slot = 0; slot < 15; ++slot) {
      // Still the 4 steps set above, so the sync ranged no slider.
      EXPECT_EQ(g_ParamSliders[slot].steps, 4.0f);
      ExpectSlotDead(D, slot);
    }
  }
}

}  // namespace
