/*
 * Checks where the value edit box lands for a control id, and that the design rectangle reaches
 * the real window scaled. The fixture swaps the box's operations for a recorder and puts the edit
 * copy, page bytes and selected module into a known state. The table test then sets one module's
 * model, places the box and compares the recorded rectangle. The last test puts the real
 * operations back and reads the geometry from a real edit box, so it needs a main window first.
 */
#include "entry/box_placement.h"

#include <gtest/gtest.h>

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "entry/box_recorder_test_support.h"
#include "entry/merge_label_layout.h"
#include "entry/value_edit_state.h"
#include "link/link_ui_state.h"
#include "platform/window/edit_box.h"
#include "platform/window/main_window.h"
#include "ui/scale.h"

namespace {

constexpr int kNoBox = -1;

// The state lives in globals, so the fixture has to set it before a test and put it back
// afterwards, or one test's models and pages would leak into the next.
class BoxPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordBoxOps();
    g_EditPreset = PresetRecord();
    // Page 0 is the first page; a test that wants another page sets it after SetUp.
    for (int& p : g_PanelPages) p = 0;
    for (int& p : g_CabPanelPages) p = 0;
    g_SelectedModule = ModuleComp;
    ResetValueEditState();
  }
  // SetUp is reused here to clear the globals, but it also installs the recorder again. The second
  // reset therefore has to come last, or later tests would keep writing to the recorder instead of
  // the real box.
  void TearDown() override {
    ResetValueEditBoxOps();
    SetUp();
    ResetValueEditBoxOps();
  }
};

// One row: the module whose record receives the model, the id to place, and the design rectangle
// expected for it.
struct PlaceCase {
  int module;
  int model;
  int id;
  int x, y, w, h;  // x kNoBox: no box
  // Written to the page entry of the CAB model. With model 10, id 205 has a box on page 0 and none
  // on page 1, while id 209 is the other way round.
  int cabPage = 0;
};

TEST_F(BoxPlacementTest, PlacesByIdAndState) {
  // Panel pages stay 0 for all rows, yet ids on second pages are expected to get a box: id 230 of
  // EQ model 5 goes to (642, 334). The SYNTH MERGE ids behave alike: 500 and 507 belong to pages 0
  // and 1 but share position L1, so both expect (420, 336).
  const PlaceCase cases[] = {
      {ModuleComp, 0, 0, kNoBox, 0, 0, 0},
      {ModuleComp, 0, 12, kNoBox, 0, 0, 0},
      {ModuleComp, 0, 33, kNoBox, 0, 0, 0},
      {ModuleComp, 0, 10, 889, 128, 53, 19},
      {ModuleComp, 0, 173, kNoBox, 0, 0, 0},
      {ModuleComp, 2, 173, 642, 406, 58, 23},
      {ModuleComp, 6, 171, 420, 336, 58, 23},
      {ModuleComp, 7, 180, 822, 478, 58, 23},
      {ModuleComp, 4, 175, 642, 478, 58, 23},
      {ModuleComp, 5, 175, kNoBox, 0, 0, 0},
      {ModuleWah, 3, 185, 642, 478, 58, 23},
      {ModuleWah, 5, 187, 822, 370, 58, 23},
      {ModuleCab, 10, 205, 822, 370, 58, 23},
      {ModuleCab, 10, 205, kNoBox, 0, 0, 0, 1},
      {ModuleCab, 10, 209, 352, 371, 58, 23, 1},
      {ModuleCab, 10, 209, kNoBox, 0, 0, 0},
      {ModuleCab, 10, 350, 704, 371, 58, 23, 1},
      {ModuleCab, 45, 205, 642, 334, 58, 23},
      {ModuleCab, 45, 205, 642, 334, 58, 23, 1},
      {ModuleCab, 10, 201, kNoBox, 0, 0, 0, 1},
      {ModuleCab, 10, 203, 420, 478, 58, 23},
      {ModuleSynth, 0, 148, 420, 370, 58, 23},
      {ModuleSynth, 0, 158, 822, 370, 58, 23},
      {ModuleSynth, 0, 157, 420, 442, 58, 23},
      {ModuleSynth, 0, 170, 642, 370, 58, 23},
      {ModuleDsOd, 0, 188, 642, 334, 58, 23},
      {ModuleAmp, 0, 197, 822, 370, 58, 23},
      {ModuleNs, 0, 212, kNoBox, 0, 0, 0},
      {ModuleNs, 2, 214, 642, 478, 58, 23},
      {ModuleToneCap, 0, 218, 822, 336, 58, 23},
      {ModuleToneCap, 0, 219, 822, 370, 58, 23},
      {ModuleEq, 0, 220, 642, 334, 58, 23},
      {ModuleEq, 3, 220, 420, 336, 58, 23},
      {ModuleEq, 0, 224, kNoBox, 0, 0, 0},
      {ModuleEq, 5, 229, 822, 478, 58, 23},
      // second pages, at the label places of their sliders
      {ModuleEq, 5, 230, 642, 334, 58, 23},
      {ModuleEq, 7, 230, 420, 336, 58, 23},
      {ModuleEq, 7, 237, 822, 406, 58, 23},
      {ModuleEq, 5, 231, kNoBox, 0, 0, 0},
      {ModuleEq, 6, 230, kNoBox, 0, 0, 0},
      {ModuleDelay, 8, 248, 420, 336, 58, 23},
      {ModuleDelay, 8, 249, 420, 370, 58, 23},
      {ModuleDelay, 7, 249, 642, 370, 58, 23},
      {ModuleDelay, 8, 253, 822, 336, 58, 23},
      {ModuleDelay, 8, 254, 822, 406, 58, 23},
      {ModuleDelay, 7, 250, kNoBox, 0, 0, 0},
      {ModuleDelay, 0, 248, kNoBox, 0, 0, 0},
      {ModuleReverb, 3, 266, 642, 334, 58, 23},
      {ModuleReverb, 10, 266, 642, 334, 58, 23},
      {ModuleReverb, 8, 266, kNoBox, 0, 0, 0},
      {ModuleFxA, 2, 280, 642, 334, 58, 23},
      {ModuleFxA, 2, 284, 642, 478, 58, 23},
      {ModuleFxA, 26, 280, kNoBox, 0, 0, 0},
      {ModuleFxB, 2, 299, 642, 478, 58, 23},
      {ModuleFxB, 0, 295, kNoBox, 0, 0, 0},
      {ModuleDelay, 9, 241, kNoBox, 0, 0, 0},
      {ModuleDelay, 7, 247, 822, 478, 58, 23},
      {ModuleDelay, 12, 245, 822, 406, 58, 23},
      {ModuleReverb, 0, 261, kNoBox, 0, 0, 0},
      {ModuleReverb, 10, 265, 822, 478, 58, 23},
      {ModuleVol, 0, 269, 642, 406, 58, 23},
      {ModuleFxA, 1, 270, 420, 336, 58, 23},
      {ModuleFxA, 0, 270, 642, 334, 58, 23},
      {ModuleFxA, 3, 272, kNoBox, 0, 0, 0},
      {ModuleFxA, 0, 273, 642, 442, 58, 23},
      {ModuleFxA, 24, 274, kNoBox, 0, 0, 0},
      {ModuleFxA, 22, 274, 642, 478, 58, 23},
      {ModuleFxA, 26, 278, 822, 442, 58, 23},
      {ModuleFxA, 26, 279, kNoBox, 0, 0, 0},
      {ModuleFxB, 2, 294, 822, 478, 58, 23},
      {ModuleFxB, 0, 285, 642, 334, 58, 23},
      {ModuleFxLoop, 0, 318, 642, 334, 58, 23},
      {ModuleFxLoop, 0, 320, 703, 406, 59, 23},
      {ModuleFxLoop, 0, 879, 362, 406, 58, 23},
      {ModuleComp, 0, 300, 647, 80, 58, 23},
      {ModuleComp, 0, 305, 647, 558, 58, 23},
      {ModuleComp, 0, 306, 613, 244, 58, 23},
      {ModuleComp, 0, 313, 613, 517, 58, 23},
      {ModuleComp, 0, 860, 553, 357, 192, 24},
      {ModuleComp, 0, 866, 553, 501, 192, 24},
      {ModuleComp, 0, 867, 571, 238, 174, 24},
      {ModuleComp, 0, 330, 434, 308, 261, 23},
      {ModuleComp, 0, 500, 420, 336, 58, 23},
      {ModuleComp, 0, 507, 420, 336, 58, 23},
      {ModuleComp, 0, 520, 952, 370, 58, 23},
      {ModuleComp, 0, 521, 642, 334, 58, 23},
      {ModuleComp, 0, 522, 642, 370, 58, 23},
  };
  for (const auto& c : cases) {
    // Rows share one fixture, so each starts from a fresh state; otherwise the shows of earlier
    // rows would add up and break the count of one below.
    SetUp();
    // g_SelectedModule stays COMP for every row, so the expected places must follow from the id
    // and the record written here. The FX LOOP rows write their model 0 into COMP's record,
    // because the result is dereferenced and a module may have no record.
    ModuleRecordOf(&g_EditPreset, c.module == ModuleFxLoop ? ModuleComp : c.module)->model =
        static_cast<uint8_t>(c.model);
    // A model past the end of the page table falls back to entry 0, which keeps the index in
    // range.
    g_CabPanelPages[c.model < kCabPanelPageCount ? c.model : 0] = c.cabPage;
    PlaceValueEditBox(c.id);
    if (c.x == kNoBox) {
      // No show at all is expected here: an id without a value text must leave the box where it
      // was.
      EXPECT_TRUE(g_BoxRecord.shows.empty()) << "id " << c.id << " model " << c.model;
      continue;
    }
    // Exactly one show also proves that the MERGE placement called afterwards added none. The
    // fatal check guards the read of shows[0].
    ASSERT_EQ(g_BoxRecord.shows.size(), 1u) << "id " << c.id << " model " << c.model;
    const BoxPlace& p = g_BoxRecord.shows[0];
    EXPECT_EQ(p.x, c.x) << "id " << c.id << " model " << c.model;
    EXPECT_EQ(p.y, c.y) << "id " << c.id;
    EXPECT_EQ(p.width, c.w) << "id " << c.id;
    EXPECT_EQ(p.height, c.h) << "id " << c.id;
    // Placing must not hide the box first; hiding is left to the callers.
    EXPECT_EQ(g_BoxRecord.hides, 0);
  }
}

TEST_F(BoxPlacementTest, MidiRowsSetTheirTableFlag) {
  // Ids 860 and 878 belong to different tables: the first sets flag 0, the second flag 1. The
  // neighbouring flag is checked each time to show that a placement touches no table after its
  // own.
  PlaceValueEditBox(860);
  EXPECT_EQ(g_MidiListEditFlagsRef[0], 1);
  EXPECT_EQ(g_MidiListEditFlagsRef[1], 0);
  PlaceValueEditBox(878);
  EXPECT_EQ(g_MidiListEditFlagsRef[1], 1);
  EXPECT_EQ(g_MidiListEditFlagsRef[2], 0);
}

// The real box: placed in client pixels by the window's scale.
TEST_F(BoxPlacementTest, RealBoxIsScaledToTheClientArea) {
  // SetUp installed the recorder; without this reset the calls would never reach the real edit
  // box.
  ResetValueEditBoxOps();
  ASSERT_TRUE(platform::CreateMainWindow(u"test"));
  ASSERT_TRUE(platform::CreateEditBox());
  // The scales are globals outside the fixture's SetUp, so the test saves and restores them
  // itself.
  const float oldX = g_ScaleX, oldY = g_ScaleY;
  g_ScaleX = 2.0f;
  g_ScaleY = 2.0f;
  PlaceValueEditBox(10);
  int x = 0, y = 0, w = 0, h = 0;
  platform::GetEditBoxGeometry(&x, &y, &w, &h);
  // Id 10 has the design rectangle (889, 128, 53, 19); at scale 2 that doubles to (1778, 256, 106,
  // 38).
  EXPECT_EQ(x, 1778);
  EXPECT_EQ(y, 256);
  EXPECT_EQ(w, 106);
  EXPECT_EQ(h, 38);
  // Unequal scales show that x and width follow g_ScaleX while y and height follow g_ScaleY.
  g_ScaleX = 1.5f;
  g_ScaleY = 1.25f;
  ModuleRecordOf(&g_EditPreset, ModuleComp)->model = 6;
  PlaceValueEditBox(524);  // MERGE label of COMP model 6 at L1
  platform::GetEditBoxGeometry(&x, &y, &w, &h);
  // The label of id 524 is (420, 336) with size 58 by 23: 420 * 1.5 = 630, 336 * 1.25 = 420 and 58
  // * 1.5 = 87.
  EXPECT_EQ(x, 630);
  EXPECT_EQ(y, 420);
  EXPECT_EQ(w, 87);
  // 23 * 1.25 = 28.75, so the expected 28 pins down that the fraction is dropped, not rounded.
  EXPECT_EQ(h, 28);
  g_ScaleX = oldX;
  g_ScaleY = oldY;
  platform::DestroyMainWindow();
}

}  // namespace
