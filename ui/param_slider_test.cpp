/*
 * Checks ParamSlider from pointer to stored word to shown text: hit test and truncation, the
 * snapping of words to tempo codes, the knob position of a stored code, the value text with its
 * style, and the shapes Draw puts out. The fixture's track runs from x = 208 to 408, so a pointer
 * at x stands for raw (x - 208) x steps / 200. Snapping and text depend on globals as well as on
 * the slider, so a test sets module, model, view or g_SliderQuantMode before the call it checks,
 * and SetUp returns them to a known state for the next test.
 */
#include "ui/param_slider.h"

#include <gtest/gtest.h>

#include "catalogue/preset_record.h"
#include "catalogue/tone_capture.h"
#include "link/link_ui_state.h"
#include "tests/support/recording_canvas.h"
#include "ui/back_buffer.h"
#include "ui/layout_tables.h"

namespace {

class ParamSliderTest : public ::testing::Test {
 protected:
  // The value text depends on the selected module, its model, the open view, the panel pages and
  // the tone capture kinds. They are globals that outlive a test, so a value left by an earlier
  // one would change a text or style here.
  void SetUp() override {
    g_EditPreset = PresetRecord();
    g_SelectedModule = ModuleComp;
    g_OpenView = 0;
    for (int& p : g_PanelPages) p = 0;
    for (uint8_t& b : g_ToneCapSlotKinds) b = 0;
    g_SliderQuantMode = 0;
    g_BackBufferDC = &canvas_;
    // Cleared before Init because Init leaves hover and raw as they were.
    slider_ = ParamSlider{};
    slider_.Init(208, 341, 408, 353);
  }
  // canvas_ is destroyed with the fixture, so g_BackBufferDC must let go of it first.
  void TearDown() override {
    g_BackBufferDC = nullptr;
    g_SliderQuantMode = 0;
    g_SelectedModule = 0;
    g_OpenView = 0;
  }
  // Sets the range and asks for the text in one step. The rectangle stays as the test last set it,
  // which matters because the style can depend on where the track lies.
  std::u16string Text(float raw, float min, float max, float steps, int* style = nullptr) {
    slider_.SetRange(raw, min, max, steps);
    int s = 0;
    std::u16string t = SliderValueText(slider_, &s);
    if (style) *style = s;
    return t;
  }
  // The model goes into the record of the given module in g_EditPreset, the place SliderValueText
  // reads it from; setting only g_SelectedModule would leave the model of the previous case in
  // force.
  void SetModel(int module, int model) {
    g_SelectedModule = module;
    ModuleRecordOf(&g_EditPreset, module)->model = static_cast<uint8_t>(model);
  }

  // Stands behind g_BackBufferDC. A test that hands Draw a second canvas can therefore tell track
  // and knob from box and text.
  RecordingCanvas canvas_;
  ParamSlider slider_;
};

// Every field checked for a reset or for being kept first gets a value Init would not give it by
// itself, so that hover 1 and raw 17 prove they were left alone.
TEST_F(ParamSliderTest, InitSetsTheDefaultRangeAndKeepsHoverAndRaw) {
  slider_.hover = 1;
  slider_.raw = 17.0f;
  slider_.pressed = 1;
  slider_.Init(1, 2, 3, 4);
  EXPECT_EQ(slider_.left, 1);
  EXPECT_EQ(slider_.bottom, 4);
  EXPECT_EQ(slider_.pressed, 0);
  EXPECT_EQ(slider_.hover, 1);
  EXPECT_EQ(slider_.raw, 17.0f);
  EXPECT_EQ(slider_.displayMax, 100.0f);
  EXPECT_EQ(slider_.displayMin, 0.0f);
  EXPECT_EQ(slider_.steps, 100.0f);
}

TEST_F(ParamSliderTest, InitParamSlidersPlacesTheSlotsOnTheirTracks) {
  struct Row { int slot, left, top, right, bottom; };
  // Slots 15 and 45 have 110-pixel tracks (885 - 775), the other rows 200-pixel ones, so one pixel
  // covers more of the range on those two.
  const Row rows[] = {
      {0, 208, 341, 408, 353},  {4, 208, 483, 408, 495},  {5, 610, 341, 810, 353},
      {10, 430, 339, 630, 351}, {15, 775, 94, 885, 106},  {21, 740, 341, 940, 353},
      {31, 435, 85, 635, 97},   {36, 435, 563, 635, 575}, {37, 401, 249, 601, 261},
      {44, 401, 522, 601, 534}, {45, 875, 94, 985, 106},
  };
  // g_ParamSliders is global; zeroing it first lets the last loop show that slots 46 .. 49 are not
  // touched by InitParamSliders.
  for (ParamSlider& s : g_ParamSliders) s = ParamSlider{};
  InitParamSliders();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.slot);
    const ParamSlider& s = g_ParamSliders[r.slot];
    EXPECT_EQ(s.left, r.left);
    EXPECT_EQ(s.top, r.top);
    EXPECT_EQ(s.right, r.right);
    EXPECT_EQ(s.bottom, r.bottom);
    EXPECT_EQ(s.steps, 100.0f);
  }
  for (int slot = 46; slot < kParamSliderCount; ++slot) {
    EXPECT_EQ(g_ParamSliders[slot].right, 0) << slot;
    EXPECT_EQ(g_ParamSliders[slot].steps, 0.0f) << slot;
  }
}

// The edges themselves miss: on this track a hit needs x in 209 .. 407 and y in 342 .. 352.
TEST_F(ParamSliderTest, PressHitTestIsStrictOnAllSides) {
  struct Case { int x, y; bool hit; };
  const Case cases[] = {
      {208, 347, false}, {408, 347, false}, {300, 341, false}, {300, 353, false},
      {209, 347, true},  {407, 352, true},  {300, 342, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // A fresh copy for each case, since a hit leaves pressed at 1 and would spoil the check of the
    // next miss.
    ParamSlider s = slider_;
    // 999 lies outside the 0 .. 100 range, so finding it again proves that a miss stores nothing.
    uint16_t word = 999;
    EXPECT_EQ(s.Press(static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), &word), c.hit);
    EXPECT_EQ(s.pressed, c.hit ? 1 : 0);
    if (!c.hit) {
      EXPECT_EQ(word, 999);
    }
  }
}

// The word gets the integer part while raw keeps the fraction, so the knob follows the pointer
// more finely than the stored value does.
TEST_F(ParamSliderTest, PressStoresTheTruncatedRawValue) {
  slider_.SetRange(0, 0, 100, 100);
  uint16_t word = 0;
  ASSERT_TRUE(slider_.Press(309, 347, &word));  // 101 x 100 / 200 = 50.5
  EXPECT_EQ(word, 50);
  EXPECT_FLOAT_EQ(slider_.raw, 50.5f);
  uint8_t byte = 0;
  ParamSlider b = slider_;
  // x = 407 is the last pixel that hits, and it gives only 20. The top value 21 is out of reach
  // for a press; a drag past the right end is needed to get there.
  b.SetRange(0, 0, 21, 21);
  ASSERT_TRUE(b.PressByte(407, 347, &byte));  // 199 x 21 / 200 = 20.895
  EXPECT_EQ(byte, 20);
}

// A drag goes on outside the track and is held to 0 .. steps before it is snapped. For mode 15 at
// x = 500 the raw value stops at 200, which lies in the last band of family C and becomes 116.
TEST_F(ParamSliderTest, DragClampsOutsideTheTrackAndSnaps) {
  struct Case { int quant; float steps; int x; uint16_t expect; };
  const Case cases[] = {
      {0, 100, 150, 0},      // left of the track
      {0, 100, 500, 100},    // right of the track
      {15, 200, 500, 116},   // family C past the right end: last code
      {15, 200, 150, 0},
      {40, 4000, 500, 2012}, // family D right end
      {10, 2000, 500, 1016},
      {1, 396, 500, 210},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quant);
    ParamSlider s = slider_;
    s.SetRange(0, 0, 200, c.steps);
    uint16_t word = 7;
    // Drag stores only while pressed, hence the press first. It runs with mode 0, so the code
    // found in word afterwards comes from the drag alone.
    ASSERT_TRUE(s.Press(300, 347, &word));
    g_SliderQuantMode = c.quant;
    EXPECT_EQ(s.Drag(static_cast<int16_t>(c.x), 347, &word), 1);
    g_SliderQuantMode = 0;
    EXPECT_EQ(word, c.expect);
    EXPECT_EQ(s.hover, 1);
  }
}

// The rows sit on both sides of the band edges. The range above the plain values is split into
// equal bands, one per code: family C has 100 / 16 = 6.25 raw steps per band, so 106 still gives
// 101 and 107 gives 102; family D has 2000 / 12 = 166.67, so 2166 gives 2001 and 2167 gives 2002.
// In family A, 198 is neither a plain value nor a code, and it snaps to the first code, 199.
TEST_F(ParamSliderTest, SnapTableOfAllFamilies) {
  struct Case { TempoSyncFamily f; uint16_t in, out; };
  const Case cases[] = {
      {TempoSyncA, 197, 197}, {TempoSyncA, 198, 199}, {TempoSyncA, 213, 199},
      {TempoSyncA, 214, 200}, {TempoSyncA, 379, 209}, {TempoSyncA, 380, 210},
      {TempoSyncA, 396, 210}, {TempoSyncB, 1000, 1000}, {TempoSyncB, 1001, 1001},
      {TempoSyncB, 1062, 1001}, {TempoSyncB, 1063, 1002}, {TempoSyncB, 1937, 1015},
      {TempoSyncB, 1938, 1016}, {TempoSyncC, 100, 100}, {TempoSyncC, 101, 101},
      {TempoSyncC, 106, 101}, {TempoSyncC, 107, 102}, {TempoSyncC, 193, 115},
      {TempoSyncC, 194, 116}, {TempoSyncC, 200, 116}, {TempoSyncD, 2000, 2000},
      {TempoSyncD, 2166, 2001}, {TempoSyncD, 2167, 2002}, {TempoSyncD, 3833, 2011},
      {TempoSyncD, 3834, 2012}, {TempoSyncD, 4000, 2012}, {TempoSyncNone, 4000, 4000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SnapTempoSync(c.f, c.in), c.out) << c.f << " " << c.in;
  }
}

// The way back from a stored word to the knob. A code maps to the highest whole raw value of its
// band: 115 is the 15th code of family C, 100 + 15 x 6.25 = 193.75, so 193. Snapping that position
// gives 115 again, so a redrawn knob and its word agree. Words past the last code, such as 117, go
// to 0.
TEST_F(ParamSliderTest, KnobPositionTableOfAllFamilies) {
  struct Case { TempoSyncFamily f; uint16_t word; int raw; };
  const Case cases[] = {
      {TempoSyncA, 197, 197}, {TempoSyncA, 198, 198}, {TempoSyncA, 199, 213},
      {TempoSyncA, 209, 379}, {TempoSyncA, 210, 396}, {TempoSyncA, 211, 0},
      {TempoSyncB, 1000, 1000}, {TempoSyncB, 1001, 1062}, {TempoSyncB, 1016, 2000},
      {TempoSyncB, 1017, 0},  {TempoSyncC, 100, 100}, {TempoSyncC, 115, 193},
      {TempoSyncC, 116, 200}, {TempoSyncC, 117, 0},   {TempoSyncC, 200, 0},
      {TempoSyncD, 2001, 2166}, {TempoSyncD, 2012, 4000}, {TempoSyncD, 2013, 0},
      {TempoSyncD, 3000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TempoSyncKnobPosition(c.f, c.word), c.raw) << c.f << " " << c.word;
  }
}

// Tests both ends of each range and the neighbours outside. Mode 40 is a family D hole inside the
// family C modes, so C can't be tested as one span.
TEST_F(ParamSliderTest, QuantModeFamilies) {
  struct Case { int mode; TempoSyncFamily f; };
  const Case cases[] = {{0, TempoSyncNone}, {1, TempoSyncA}, {3, TempoSyncA}, {4, TempoSyncNone},
                        {9, TempoSyncNone}, {10, TempoSyncB}, {12, TempoSyncB}, {13, TempoSyncC},
                        {39, TempoSyncC}, {40, TempoSyncD}, {41, TempoSyncC}, {43, TempoSyncC},
                        {44, TempoSyncNone}};
  for (const Case& c : cases) EXPECT_EQ(QuantModeFamily(c.mode), c.f) << c.mode;
}

// A move event at the press position must not change the parameter. Press and Drag compute the
// value separately from the caller's view, so this compares them along the track, with snapping
// and without.
TEST_F(ParamSliderTest, PressAndDragAtTheSamePointStoreTheSameValue) {
  for (int quant : {0, 1, 10, 15, 40}) {
    TempoSyncFamily f = QuantModeFamily(quant);
    float steps = f == TempoSyncNone ? 100.0f : static_cast<float>(TempoSyncSteps(f));
    // Starts one pixel inside the left edge and ends at 405, so that each press is a hit.
    for (int x = 209; x < 408; x += 7) {
      ParamSlider a = slider_;
      a.SetRange(0, 0, 1, steps);
      uint16_t pressed = 0, dragged = 0;
      g_SliderQuantMode = quant;
      ASSERT_TRUE(a.Press(static_cast<uint16_t>(x), 347, &pressed));
      a.Drag(static_cast<int16_t>(x), 347, &dragged);
      g_SliderQuantMode = 0;
      EXPECT_EQ(pressed, dragged) << quant << " " << x;
    }
  }
}

// The two Drag variants differ over an unpressed track: both set hover and leave the target alone,
// but DragByte returns 1 and Drag returns 0. A caller can't take 1 from DragByte as proof that a
// value was stored.
TEST_F(ParamSliderTest, DragOfAnUnpressedSliderLightsTheKnob) {
  uint16_t word = 5;
  EXPECT_EQ(slider_.Drag(300, 347, &word), 0);
  EXPECT_EQ(slider_.hover, 1);
  EXPECT_EQ(word, 5);
  EXPECT_EQ(slider_.Drag(300, 400, &word), 0);
  EXPECT_EQ(slider_.hover, 0);

  uint8_t byte = 5;
  EXPECT_EQ(slider_.DragByte(300, 347, &byte), 1);
  EXPECT_EQ(slider_.hover, 1);
  EXPECT_EQ(byte, 5);
  EXPECT_EQ(slider_.DragByte(300, 400, &byte), 0);
  EXPECT_EQ(slider_.hover, 0);

  // Pressed: hover stays on outside the track, EndDrag releases.
  ASSERT_TRUE(slider_.Press(300, 347, &word));
  EXPECT_EQ(slider_.Drag(300, 400, &word), 1);
  EXPECT_EQ(slider_.hover, 1);
  // After the release the same move outside the track finds the slider unpressed, so hover falls
  // back to 0.
  slider_.EndDrag();
  EXPECT_EQ(slider_.Drag(300, 400, &word), 0);
  EXPECT_EQ(slider_.hover, 0);
}

// The same raw value and range can give different texts by module, model and view, so many rows
// come in pairs that change just one of these: raw 193 of 200 is "1/32D" for Wah model 6 but "193"
// for model 5.
TEST_F(ParamSliderTest, ValueTextTable) {
  struct Case {
    int module, model, view;
    float raw, min, max, steps;
    const char16_t* text;
  };
  // Plain numbers follow DisplayValue: raw 197 in 0.2 .. 39.8 over 396 steps is 197 / 10 + 0.2 =
  // 19.9. The range 20001 .. 1000 runs downwards, so raw 0 is 20001 and raw 19001 is 1000. On -100
  // .. 100, raw 50 is -50, shown as "L50" for Delay model 7.
  const Case cases[] = {
      {ModuleComp, 0, 0, 50, 0, 100, 100, u"50"},
      {ModuleComp, 0, 0, 126, -60, 3, 126, u"+3.0"},
      {ModuleComp, 0, 0, 0, -60, 3, 126, u"-60.0"},
      {ModuleComp, 0, 0, 197, 0.2f, 39.8f, 396, u"19.9"},
      {ModuleComp, 0, 0, 213, 0.2f, 39.8f, 396, u"1/4"},
      {ModuleComp, 0, 0, 396, 0.2f, 39.8f, 396, u"1/32T"},
      {ModuleComp, 0, 0, 1000, 0, 200, 2000, u"100.0"},
      {ModuleComp, 0, 0, 1062, 0, 200, 2000, u"1/1"},
      {ModuleComp, 0, 0, 2000, 0, 200, 2000, u"1/32T"},
      {ModuleWah, 6, 0, 193, 0, 200, 200, u"1/32D"},
      {ModuleWah, 5, 0, 193, 0, 200, 200, u"193"},
      {ModuleWah, 6, 0, 0, 0, 200, 200, u"0"},
      {ModuleFxA, 5, 0, 106, 0, 200, 200, u"1/1"},
      {ModuleFxA, 28, 0, 4000, 0, 4000, 4000, u"1/32T"},
      {ModuleFxA, 28, 0, 0, 0, 4000, 4000, u"0"},
      {ModuleFxA, 2, 0, 0, 0, 800, 800, u"OFF"},
      {ModuleFxA, 3, 0, 0, 0, 800, 800, u"0"},
      {ModuleFxB, 28, 0, 0, 20001, 1000, 19001, u"OFF"},
      {ModuleCab, 10, 0, 0, 20001, 1000, 19001, u"OFF"},
      {ModuleComp, 0, 0, 0, 20001, 1000, 19001, u"20001"},
      {ModuleComp, 0, 0, 19001, 20001, 1000, 19001, u"1000"},
      {ModuleEq, 7, 0, 0, 0, 800, 800, u"OFF"},
      {ModuleEq, 6, 0, 0, 0, 800, 800, u"0"},
      {ModuleDelay, 6, 0, 0, 0, 800, 800, u"OFF"},
      {ModuleDelay, 0, 0, 3, 0, 11, 11, u"1/8"},
      {ModuleDelay, 7, 0, 50, -100, 100, 200, u"L50"},
      {ModuleDelay, 7, 0, 150, -100, 100, 200, u"R50"},
      {ModuleDelay, 0, 0, 150, -100, 100, 200, u"+50"},
      {ModuleComp, 0, 5, 100, -100, 100, 200, u"Center"},
      {ModuleComp, 0, 0, 100, -100, 100, 200, u"0"},
      {ModuleReverb, 0, 0, 0, 20001, 1000, 19001, u"OFF"},
      {ModuleComp, 0, 7, 0, 0, 800, 800, u"OFF"},
      {ModuleComp, 0, 5, 0, 0, 21, 21, u"-\u221E"},
      {ModuleComp, 0, 5, 2, 0, 21, 21, u" - 45"},
      {ModuleComp, 0, 5, 21, 0, 21, 21, u"6"},
      {ModuleComp, 0, 5, 30, 0, 21, 21, u"30"},  // beyond the list: the number
      {ModuleComp, 0, 0, 2, 0, 21, 21, u"2"},
      {ModuleSynth, 0, 0, 0, 0, 50, 50, u"off"},
      {ModuleSynth, 0, 0, 1, 0, 50, 50, u"1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.module << "/" << c.model << " raw " << c.raw);
    // Module, model and view must be in place before Text, which reads them at once.
    SetModel(c.module, c.model);
    g_OpenView = c.view;
    EXPECT_EQ(Text(c.raw, c.min, c.max, c.steps), c.text);
  }
}

TEST_F(ParamSliderTest, TextStyles) {
  int style = 0;
  g_OpenView = 5;
  // Raw 100 on -100 .. 100 is the middle, the "Center" text of view 5, which has a style of its
  // own.
  Text(100, -100, 100, 200, &style);
  EXPECT_EQ(style, 17);
  g_OpenView = 0;

  // SYNTH voice 2 with its filter off: right column greyed.
  SetModel(ModuleSynth, 0);
  g_PanelPages[10] = 1;
  // The track moves to the right column because the greying depends on the rectangle; a
  // ParamSlider carries no slot number.
  slider_.Init(610, 341, 810, 353);
  Text(5, 0, 100, 100, &style);
  EXPECT_EQ(style, 27);
  // Word 14 of the SYNTH record is the filter switch for the voice on this page; turning it on
  // brings the normal style back.
  ModuleRecordOf(&g_EditPreset, ModuleSynth)->words[14] = 1;
  Text(5, 0, 100, 100, &style);
  EXPECT_EQ(style, 1);

  // AMP with Tube 0: slots 7 and 8 greyed.
  SetModel(ModuleAmp, 0);
  slider_.Init(610, 411, 810, 423);
  Text(5, 0, 100, 100, &style);
  EXPECT_EQ(style, 27);
  // Same module and value, but the track is now in the top row, which Tube 0 doesn't grey.
  slider_.Init(610, 341, 810, 353);
  Text(5, 0, 100, 100, &style);
  EXPECT_EQ(style, 1);

  // TONE CAP: slot marked for the kind -> 1; unmarked -> 27; out-of-range kind reads as unmarked.
  SetModel(ModuleToneCap, 4);
  ModuleRecordOf(&g_EditPreset, ModuleToneCap)->words[5] = 1;
  Text(5, 0, 100, 100, &style);
  EXPECT_EQ(style, 27);
  // The table is indexed by kind x 50 + model, here 1 x 50 + 4 = 54, with the kind taken from word
  // 5 of the record.
  g_ToneCapSlotKinds[1 * 50 + 4] = 1;
  Text(5, 0, 100, 100, &style);
  EXPECT_EQ(style, 1);
  g_ToneCapSlotKinds[1 * 50 + 4] = 3;
  Text(5, 0, 100, 100, &style);
  EXPECT_EQ(style, -1);
  // Kind 9 must not be used as an index; the expected style is the one of an unmarked slot.
  ModuleRecordOf(&g_EditPreset, ModuleToneCap)->words[5] = 9;
  Text(5, 0, 100, 100, &style);
  EXPECT_EQ(style, 27);
}

// The knob's left edge travels over the track width less the knob width, 200 - 6 = 194, so at full
// scale the knob ends flush with the track. It stands one pixel above and below the track (340 ..
// 354), and the two track parts meet its sides without running under it.
TEST_F(ParamSliderTest, DrawPlacesKnobTrackBoxAndText) {
  slider_.SetRange(50, 0, 100, 100);
  slider_.hover = 1;
  RecordingCanvas knobs;
  slider_.Draw(&knobs, 1);
  const auto fills = knobs.OfKind(DrawOpKind::Fill);
  ASSERT_EQ(fills.size(), 3u);
  // o = 194 x 50 / 100 = 97
  EXPECT_EQ(fills[0].left, 305);
  EXPECT_EQ(fills[0].top, 340);
  EXPECT_EQ(fills[0].right, 311);
  EXPECT_EQ(fills[0].bottom, 354);
  EXPECT_EQ(fills[0].colour, kSliderKnobHover);
  EXPECT_EQ(fills[1].left, 208);
  EXPECT_EQ(fills[1].right, 305);
  EXPECT_EQ(fills[1].colour, kSliderTrackDone);
  EXPECT_EQ(fills[2].left, 311);
  EXPECT_EQ(fills[2].right, 408);
  EXPECT_EQ(fills[2].colour, kSliderTrackRest);

  const auto boxes = canvas_.OfKind(DrawOpKind::Rectangle);
  ASSERT_EQ(boxes.size(), 1u);
  // The box hangs on the track's right end: 408 + 12 = 420 to 408 + 70 = 478.
  EXPECT_EQ(boxes[0].left, 420);
  EXPECT_EQ(boxes[0].top, 336);
  EXPECT_EQ(boxes[0].right, 478);
  EXPECT_EQ(boxes[0].bottom, 359);
  const DrawOp* text = canvas_.FindText(u"50");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->left, 450);
  EXPECT_EQ(text->top, 338);

  // Drops the box and text of the first Draw, so that an empty list proves showText 0 leaves the
  // back buffer alone.
  canvas_.Clear();
  slider_.hover = 0;
  RecordingCanvas plain;
  slider_.Draw(&plain, 0);
  EXPECT_EQ(plain.OfKind(DrawOpKind::Fill)[0].colour, kSliderKnob);
  EXPECT_TRUE(canvas_.Ops().empty());
}

}  // namespace
