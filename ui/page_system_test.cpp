/*
 * Checks the SYSTEM and GLOBAL EQ pages by painting them into a recording canvas and looking for
 * texts, knobs and images at exact positions. The tests set settings bytes, open view and popup,
 * call a page painter, and then read back both the drawing and any byte the painter changed. The
 * open view matters beyond the page itself, because the slider texts are chosen by it, so it must
 * be set before painting.
 */
#include "ui/page_system.h"

#include <gtest/gtest.h>

#include "catalogue/option_lists.h"
#include "catalogue/settings_records.h"
#include "link/link_ui_state.h"
#include "tests/support/recording_canvas.h"
#include "ui/back_buffer.h"
#include "ui/drop_down_list.h"
#include "ui/page_global_eq.h"
#include "ui/param_slider.h"
#include "ui/ui_state.h"

namespace {

class SettingsPagesTest : public ::testing::Test {
 protected:
  // InitParamSliders gives the sliders their rectangles, which the painters and SliderText both
  // rely on. Selecting ModuleComp keeps the module-specific text rules out of play and leaves
  // ordinary slider texts in style 1.
  void SetUp() override {
    g_SystemSettings = SystemSettings();
    g_OutputSettings = OutputSettings();
    g_CtrlSettings = CtrlSettings();
    g_ClickedControlId = 0;
    g_HoverControlId = 0;
    g_OpenPopup = 0;
    g_SelectedModule = ModuleComp;
    ResetDropDownLists();
    InitDropDownLists();
    InitParamSliders();
    g_BackBufferDC = &canvas_;
  }
  // The canvas goes away with the fixture, so the global pointer is cleared, and the view and
  // module are put back to 0 for whatever runs next.
  void TearDown() override {
    g_BackBufferDC = nullptr;
    g_OpenView = 0;
    g_OpenPopup = 0;
    g_SelectedModule = 0;
    ResetDropDownLists();
  }
  // The value text drawn for a slider slot: at (right + 42, top - 3).
  const DrawOp* SliderText(int slot) const {
    // The position is the one ParamSlider::Draw uses, so a null result means that the slider drew
    // no value text there.
    const ParamSlider& s = g_ParamSliders[slot];
    for (const DrawOp& op : canvas_.Ops()) {
      if (op.kind == DrawOpKind::Text && op.left == s.right + 42 && op.top == s.top - 3) return &op;
    }
    return nullptr;
  }
  // A knob's fill starts one pixel above its track while the two track fills start at the track's
  // top, so matching top - 1 counts knobs alone. Each true comparison adds 1.
  int KnobsDrawnOn(int top) const {
    int n = 0;
    for (const DrawOp& op : canvas_.OfKind(DrawOpKind::Fill)) n += op.top == top - 1;
    return n;
  }
  bool ImageAt(int id, int x, int y) const {
    for (const DrawOp& op : canvas_.Images()) {
      if (op.imageId == id && op.left == x && op.top == y) return true;
    }
    return false;
  }

  RecordingCanvas canvas_;
};

// Output 1 reads bytes 4 and 6, output 0 reads bytes 1 and 3, so switching the output must change
// sliders 32 and 33. Balance 40 gives 40 - 100 = -60, shown as "L60", and 100 gives 0, shown as
// "Center". Level byte 9 is an index into the level names, not a number to print.
TEST_F(SettingsPagesTest, SystemPageSlidersShowTheSelectedOutputsBytes) {
  g_OpenView = 5;
  uint8_t* b = g_SystemSettings.general;
  b[0] = 9;       // " 0" of the level list
  b[1] = 10;
  b[4] = 77;      // output 1 level
  b[3] = 100;     // output 0 balance centre
  b[6] = 40;      // output 1 balance: L60
  b[10] = 5;
  g_SystemSettings.systemOutput = 1;
  DrawSystemPage();
  ASSERT_NE(SliderText(31), nullptr);
  EXPECT_EQ(SliderText(31)->text, u" 0");
  EXPECT_EQ(SliderText(32)->text, u"77");
  EXPECT_EQ(SliderText(33)->text, u"L60");
  EXPECT_EQ(SliderText(34)->text, u"5");
  EXPECT_NE(canvas_.FindText(u"dB"), nullptr);
  EXPECT_EQ(canvas_.FindText(u"dB")->left, 720);
  EXPECT_EQ(canvas_.FindText(u"dB")->top, 85);
  EXPECT_NE(canvas_.FindText(u"2:Xlr"), nullptr);

  canvas_.Clear();
  g_SystemSettings.systemOutput = 0;
  DrawSystemPage();
  EXPECT_EQ(SliderText(32)->text, u"10");
  EXPECT_EQ(SliderText(33)->text, u"Center");
  EXPECT_EQ(SliderText(33)->style.width, 8);  // style 17
}

// A knob count of 0 at the sixth slider's height proves it was not drawn, while the fifth next to
// it still is. In the second half byte 12 must keep its 30, because the painter fills in 100 only
// while byte 7 is 1.
TEST_F(SettingsPagesTest, SystemByteSevenHidesTheSixthSliderAndHoldsByteTwelve) {
  g_OpenView = 5;
  g_SystemSettings.general[7] = 1;
  g_SystemSettings.general[12] = 30;
  DrawSystemPage();
  EXPECT_EQ(g_SystemSettings.general[12], 100);
  EXPECT_EQ(KnobsDrawnOn(563), 0);   // slot 36
  EXPECT_EQ(KnobsDrawnOn(523), 1);   // slot 35
  EXPECT_TRUE(ImageAt(250, 330, 550));
  EXPECT_TRUE(ImageAt(156, 458, 378));  // row 20 radio

  canvas_.Clear();
  g_SystemSettings.general[7] = 0;
  g_SystemSettings.general[12] = 30;
  DrawSystemPage();
  EXPECT_EQ(g_SystemSettings.general[12], 30);
  EXPECT_EQ(KnobsDrawnOn(563), 1);
  EXPECT_TRUE(ImageAt(156, 592, 378));  // row 21 radio
}

// Showing and opening treat a bad byte differently. Routing 6 is shown as the last name, entry 3,
// without being stored; opening its list stores 6 mod 4 = 2.
TEST_F(SettingsPagesTest, SystemTextsAndListsOfOutOfRangeBytes) {
  g_OpenView = 5;
  g_SystemSettings.systemOutput = 5;
  g_SystemSettings.general[5] = 6;   // routing of output 1 (shown for output byte 5)
  DrawSystemPage();
  EXPECT_NE(canvas_.FindText(u"2:Xlr"), nullptr);
  EXPECT_NE(canvas_.FindText(u"Effect/Effect"), nullptr);

  // Opening the output list stores 5 mod 2 and highlights row 1.
  canvas_.Clear();
  g_OpenPopup = 432;
  DrawSystemPage();
  EXPECT_EQ(g_SystemSettings.systemOutput, 1);
  bool current = false;
  for (const DrawOp& op : canvas_.OfKind(DrawOpKind::Fill)) {
    if (op.colour == kListCurrentFill && op.left == 393 && op.top == 148 + 23 + 3) current = true;
  }
  EXPECT_TRUE(current);

  // Opening the routing list stores 6 mod 4.
  g_OpenPopup = 434;
  // The output byte is 1 by now, so the routing byte in use is still 2 + 3 x 1 = 5.
  DrawSystemPage();
  EXPECT_EQ(g_SystemSettings.general[5], 2);
}

// In layout 0 byte 17 + k belongs to row 151 + k and control 2001 + k. Byte 17 is therefore the
// field at row 151, control 2002 the one at row 152, and byte 21 the one at row 155.
TEST_F(SettingsPagesTest, SystemRadiosAndColourSubView) {
  g_OpenView = 5;
  uint8_t* b = g_SystemSettings.general;
  b[8] = 1;
  b[9] = 0;
  b[16] = 1;
  b[17] = 3;
  b[21] = 9;  // out of range: no swatch
  g_OpenPopup = 2000;
  g_HoverControlId = 2002;
  DrawSystemPage();
  EXPECT_TRUE(ImageAt(156, 458, 415));   // byte 8 = 1: row 22
  EXPECT_TRUE(ImageAt(156, 592, 453));   // byte 9 = 0: row 25, top + 3
  EXPECT_TRUE(ImageAt(156, 585, 653));   // byte 16 != 0: row 35
  EXPECT_TRUE(ImageAt(247, 240, 18));
  EXPECT_TRUE(ImageAt(13, 580, 216));    // field 2002 (row 152) hovered
  int swatches = 0;
  for (const DrawOp& op : canvas_.OfKind(DrawOpKind::Fill)) {
    if (op.left == 426 && op.top == 217) {
      EXPECT_EQ(op.right, 455);
      EXPECT_EQ(op.colour, g_ListColours[3]);
    }
    if (op.left == 309 && op.top == 178) ++swatches;  // byte 21 (row 155)
  }
  EXPECT_EQ(swatches, 0);

  canvas_.Clear();
  g_CtrlSettings.systemSelector = 1;
  DrawSystemPage();
  EXPECT_TRUE(ImageAt(248, 240, 18));
}

// Word 0 of a group sets the radio, and words 1 to 8 feed sliders 37 to 44. The two groups hold
// different numbers, so a page that read the wrong group would show 50 where 60 is expected. In
// group 2, word 7 is 20 x 7 = 140, which prints as it is because that slider has one step per
// unit.
TEST_F(SettingsPagesTest, GlobalEqFollowsTheShownOutputsGroup) {
  g_OpenView = 7;
  for (int i = 0; i < 9; ++i) {
    g_OutputSettings.eqGroups[1][i] = static_cast<uint16_t>(i == 0 ? 0 : 10 * i);
    g_OutputSettings.eqGroups[2][i] = static_cast<uint16_t>(i == 0 ? 1 : 20 * i);
  }
  g_OutputSettings.eqGroups[1][7] = 0;   // 0 .. 800: "OFF"
  g_OutputSettings.eqGroups[1][8] = 0;   // 20001 .. 1000 at raw 0: "OFF"
  g_OutputSettings.eqOutput = 1;
  DrawGlobalEqPage();
  EXPECT_NE(canvas_.FindText(u"1:Headphones&Output"), nullptr);
  EXPECT_EQ(SliderText(37)->text, u"50");        // 10 / (15960 / 15960) + 40
  EXPECT_EQ(SliderText(38)->text, u"0.0");       // raw 20 of 40 steps on -10 .. 10
  EXPECT_EQ(SliderText(43)->text, u"OFF");
  EXPECT_EQ(SliderText(44)->text, u"OFF");
  EXPECT_TRUE(ImageAt(156, 408, 198));

  canvas_.Clear();
  g_OutputSettings.eqOutput = 2;
  DrawGlobalEqPage();
  EXPECT_NE(canvas_.FindText(u"2:XLR"), nullptr);
  EXPECT_EQ(SliderText(37)->text, u"60");
  EXPECT_EQ(SliderText(43)->text, u"140");
  EXPECT_TRUE(ImageAt(156, 512, 198));
  int units = 0;
  // Counts the unit texts by adding comparisons; there is one beside each of the eight sliders.
  for (const DrawOp& op : canvas_.Texts()) units += op.text == u"Hz" || op.text == u"dB";
  EXPECT_EQ(units, 8);
}

// An output byte of 200 has no group to show, so only the background remains, without radio or
// slider text.
TEST_F(SettingsPagesTest, GlobalEqOutputByteOutsideOneAndTwo) {
  g_OpenView = 7;
  g_OutputSettings.eqOutput = 200;
  DrawGlobalEqPage();
  EXPECT_EQ(canvas_.FindImage(156), nullptr);
  EXPECT_EQ(SliderText(37), nullptr);
  EXPECT_NE(canvas_.FindImage(203), nullptr);

  // Opening the list stores the byte modulo 3: 200 -> 2.
  canvas_.Clear();
  g_OpenPopup = 470;
  DrawGlobalEqPage();
  EXPECT_EQ(g_OutputSettings.eqOutput, 2);
  // The popup is still open, so the next paint folds again: 3 mod 3 = 0.
  g_OutputSettings.eqOutput = 3;
  DrawGlobalEqPage();
  EXPECT_EQ(g_OutputSettings.eqOutput, 0);
}

}  // namespace
