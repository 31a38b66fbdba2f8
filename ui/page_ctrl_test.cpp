/*
 * Draws the CTRL page onto a RecordingCanvas and checks the recorded texts, images and fills at
 * points taken from the layout. The fixture resets the records and the list state for each test
 * and lends its canvas to g_BackBufferDC until TearDown. Rows and phases within one test share
 * that state, so each clears the canvas and sets again whatever the one before it changed.
 */
#include "ui/page_ctrl.h"

#include <gtest/gtest.h>

#include <vector>

#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "link/link_ui_state.h"
#include "tests/support/recording_canvas.h"
#include "ui/back_buffer.h"
#include "ui/drop_down_list.h"
#include "ui/layout_tables.h"
#include "ui/ui_state.h"

namespace {

class CtrlPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_EditPreset = PresetRecord();
    g_SystemSettings = SystemSettings();
    g_CtrlSettings = CtrlSettings();
    // Eight switches are the starting layout, so a selection of 4 or more survives a draw unless a
    // test sets this byte to 0.
    g_SystemSettings.general[14] = 1;
    g_SelectedCtrlSwitch = 0;
    g_ClickedControlId = 0;
    g_HoverControlId = 0;
    g_OpenView = 6;
    g_OpenPopup = 0;
    ResetDropDownLists();
    InitDropDownLists();
    g_BackBufferDC = &canvas_;
  }
  void TearDown() override {
    // canvas_ goes away with the fixture, so the global must not keep pointing to it.
    g_BackBufferDC = nullptr;
    g_OpenView = 0;
    g_ClickedControlId = 0;
    g_SelectedCtrlSwitch = 0;
    ResetDropDownLists();
  }
  // Texts drawn at a point.
  std::vector<std::u16string> TextsAt(int x, int y) const {
    std::vector<std::u16string> out;
    for (const DrawOp& op : canvas_.Texts()) {
      if (op.left == x && op.top == y) out.push_back(op.text);
    }
    return out;
  }
  int ImageCount(int id) const {
    int n = 0;
    for (const DrawOp& op : canvas_.Images()) n += op.imageId == id;
    return n;
  }

  RecordingCanvas canvas_;
};

// Summary of switch 0: its button is row 16 (319, 93): name at (364, 95),
// summary at y 115.
TEST_F(CtrlPageTest, SummaryOfAnOnOffSwitchByItsModules) {
  // x is part of the expectation: a module name starts at 319 + 46 = 365 and a function name at
  // 319 + 45 = 364, so the column shows which branch was taken.
  struct Case {
    std::vector<uint8_t> modules;
    int x;
    const char16_t* text;
  };
  const Case cases[] = {
      {{}, 364, u"ON/OFF"},
      {{2, 0, 2}, 365, u"COMP"},
      {{0, 0, 12}, 365, u"DELAY"},
      {{2, 12}, 364, u"ON/OFF"},
      {{15}, 365, u"FXLOOP"},
      {{40}, 365, u""},          // a module number outside the names shows nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.modules.size() << " " << c.x);
    canvas_.Clear();
    // A new block empties the slots of the row before; slots beyond the listed modules stay 0.
    g_EditPreset.ctrl = PresetCtrlBlock();
    g_EditPreset.ctrl.switchFunction[0] = 2;
    for (size_t k = 0; k < c.modules.size(); ++k) g_EditPreset.ctrl.moduleList[0][k] = c.modules[k];
    DrawCtrlPage();
    std::vector<std::u16string> expected;
    // An empty text means that no text is recorded at the point, so the row for module 40 expects
    // an empty vector.
    if (c.text[0]) expected.push_back(c.text);
    EXPECT_EQ(TextsAt(c.x, 115), expected);
    EXPECT_EQ(TextsAt(364, 95), std::vector<std::u16string>{u"CTRL1"});
  }
}

TEST_F(CtrlPageTest, GlobalSourceShowsTheGlobalFunctionButThePresetModules) {
  // Switch 1: button row 17 (473, 93).
  g_CtrlSettings.switchSource[1] = 1;
  g_CtrlSettings.switchFunction[1] = 3;          // TAP TEMPO
  // The two records hold different functions, so the summary shows which one was read.
  g_EditPreset.ctrl.switchFunction[1] = 2;       // ON/OFF in the preset
  g_EditPreset.ctrl.moduleList[1][0] = 5;
  g_SelectedCtrlSwitch = 1;
  DrawCtrlPage();
  EXPECT_EQ(TextsAt(518, 115), std::vector<std::u16string>{u"TAP TEMPO"});
  // Function button 3 (row 27) highlighted, modules covered, options covered.
  const DrawOp* selected = canvas_.FindImage(173);
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->left, 317);
  EXPECT_EQ(selected->top, 384);
  EXPECT_EQ(ImageCount(254), 1);
  EXPECT_EQ(ImageCount(250), 1);
  EXPECT_EQ(ImageCount(249), 1);
  // Global source radio at row 50 (290, 284) + (4, 4).
  bool globalRadio = false;
  for (const DrawOp& op : canvas_.Images()) {
    if (op.imageId == 156 && op.left == 294 && op.top == 288) globalRadio = true;
  }
  EXPECT_TRUE(globalRadio);

  // The same switch in preset source shows the modules in its slots.
  canvas_.Clear();
  g_CtrlSettings.switchSource[1] = 0;
  DrawCtrlPage();
  // The button's left edge is 473: a module name starts at 519, one pixel right of the function
  // name checked above.
  EXPECT_EQ(TextsAt(519, 115), std::vector<std::u16string>{u"DS/OD"});
  EXPECT_EQ(ImageCount(254), 0);
  // Slot 0 (row 54: 311, 513) shows DS/OD, the others "NA".
  EXPECT_EQ(TextsAt(351, 517), std::vector<std::u16string>{u"DS/OD"});
  EXPECT_EQ(TextsAt(506, 517), std::vector<std::u16string>{u"NA"});
}

TEST_F(CtrlPageTest, FourSwitchLayoutSelectsSwitchZero) {
  g_SystemSettings.general[14] = 0;
  // Switch 5 is not among the first four, so the draw has to move the selection; with eight
  // switches, further down, the same value stays.
  g_SelectedCtrlSwitch = 5;
  DrawCtrlPage();
  EXPECT_EQ(g_SelectedCtrlSwitch, 0);
  EXPECT_NE(canvas_.FindImage(255), nullptr);
  EXPECT_EQ(canvas_.FindImage(171), nullptr);
  const DrawOp* title = canvas_.FindText(u"CTRL1");
  ASSERT_NE(title, nullptr);

  canvas_.Clear();
  g_SystemSettings.general[14] = 1;
  g_SelectedCtrlSwitch = 5;
  DrawCtrlPage();
  EXPECT_EQ(g_SelectedCtrlSwitch, 5);
  EXPECT_NE(canvas_.FindImage(171), nullptr);
  const DrawOp* button = canvas_.FindImage(172);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->left, 473);
  EXPECT_EQ(button->top, 147);
}

TEST_F(CtrlPageTest, FunctionBytesOutsideTheListHighlightNothing) {
  // Function 9 is one past the last name, and colour 12 lies past the eight colours.
  g_EditPreset.ctrl.switchFunction[0] = 9;
  g_EditPreset.ctrl.switchColour[0] = 12;
  DrawCtrlPage();
  EXPECT_EQ(canvas_.FindImage(173), nullptr);
  EXPECT_TRUE(TextsAt(364, 115).empty());
  // No colour swatch for an out-of-range colour.
  for (const DrawOp& op : canvas_.OfKind(DrawOpKind::Fill)) {
    EXPECT_FALSE(op.left == 679 && op.top == 275);
  }
  // The nine function names are always there.
  for (const std::u16string& name : g_FootswitchFunctionNames) {
    EXPECT_NE(canvas_.FindText(name), nullptr);
  }
}

TEST_F(CtrlPageTest, OpeningTheColourListLowersTheColourAndHighlightsRowSeven) {
  g_EditPreset.ctrl.switchColour[0] = 12;
  // Setting the clicked id is all it takes: the draw itself moves the list state to 1.
  g_ClickedControlId = 2016;
  DrawCtrlPage();
  EXPECT_EQ(g_EditPreset.ctrl.switchColour[0], 7);
  EXPECT_EQ(g_ColourListState[14], 1);
  // The swatch of the field and the eight colour rows of list 100.
  int rows = 0;
  for (const DrawOp& op : canvas_.OfKind(DrawOpKind::Fill)) {
    // Tops from 299 on belong to the list, which keeps the colour field at 275 out of the count.
    if (op.left == 679 && op.right == 733 && op.top >= 299) ++rows;
  }
  EXPECT_EQ(rows, 9);  // list background and eight rows

  // Closed after a click: not drawn, but still lowered.
  canvas_.Clear();
  g_ColourListState[14] = 2;
  // With the global source, the colour lowered is the one in g_CtrlSettings, not the preset's.
  g_CtrlSettings.switchSource[0] = 1;
  g_CtrlSettings.switchColour[0] = 9;
  DrawCtrlPage();
  EXPECT_EQ(g_CtrlSettings.switchColour[0], 7);
  for (const DrawOp& op : canvas_.OfKind(DrawOpKind::Fill)) EXPECT_LT(op.top, 299);
}

TEST_F(CtrlPageTest, ModuleListShowsTheRowOfTheSlotsModule) {
  struct Case { uint8_t module; int currentRow; };
  // The row is the module number minus one, as in 13 to 12 and 2 to 1, except that 0 stays at row
  // 0 and 15 lands on row 13.
  const Case cases[] = {{15, 13}, {13, 12}, {2, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    canvas_.Clear();
    // Puts the lists back to their starting state, so each row opens the list anew.
    ResetDropDownLists();
    InitDropDownLists();
    g_EditPreset.ctrl.switchFunction[0] = 2;
    g_EditPreset.ctrl.moduleList[0][2] = c.module;
    g_ClickedControlId = 418;
    DrawCtrlPage();
    EXPECT_EQ(g_CtrlModuleListState[2], 1);
    // List 104: 622, 190, 727, 512; the current row's fill.
    bool found = false;
    for (const DrawOp& op : canvas_.OfKind(DrawOpKind::Fill)) {
      if (op.colour == kListCurrentFill && op.left == 622) {
        found = true;
        // Rows are 23 pixels apart and the fill starts 3 pixels in: row 13 gives 190 + 299 + 3 =
        // 492.
        EXPECT_EQ(op.top, 190 + 23 * c.currentRow + 3);
      }
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(CtrlPageTest, ModuleNames) {
  struct Case { int m; const char16_t* name; };
  // -1 and 16 lie just outside the accepted range, and 255 is the largest value a slot byte can
  // hold.
  const Case cases[] = {{0, u"NA"}, {1, u"NA"}, {2, u"COMP"}, {13, u"REVERB"}, {15, u"FXLOOP"},
                        {16, u""}, {-1, u""}, {255, u""}};
  for (const Case& c : cases) EXPECT_EQ(CtrlModuleName(c.m), c.name) << c.m;
}

}  // namespace
