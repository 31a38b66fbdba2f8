/*
 * Tests the MERGE label layout from three sides: where the edit box goes for an id, whether each
 * layout agrees with the merge cases, and which id a press finds. The tests set the selected
 * module, model and page bytes directly, call the code and read the result from the box recorder
 * or g_ClickedControlId. Tables drive the placement and hit tests, with the state rebuilt for each
 * row. The last test follows the box through three presses in a row, so the order of its steps
 * matters.
 */
#include "entry/merge_label_hit.h"

#include <gtest/gtest.h>

#include <set>

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "entry/box_recorder_test_support.h"
#include "entry/merge_label_layout.h"
#include "entry/typed_merge.h"
#include "entry/value_edit_state.h"
#include "link/link_ui_state.h"
#include "ui/ui_state.h"

namespace {

constexpr int kNoBox = -1;

class MergeLabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordBoxOps();
    g_EditPreset = PresetRecord();
    for (int& p : g_PanelPages) p = 0;
    for (int& p : g_CabPanelPages) p = 0;
    g_SelectedModule = ModuleComp;
    // The hit test leaves the box alone when the clicked id equals the open view. 8 is none of the
    // ids expected below, so presses reach the box.
    g_OpenView = 8;
    g_ClickedControlId = 0;
    ResetValueEditState();
  }
  void TearDown() override {
    // SetUp clears the globals but also installs the recorder, so the box operations must be reset
    // after it.
    SetUp();
    g_OpenView = 0;
    ResetValueEditBoxOps();
  }
  static void Select(int module, int model) {
    g_SelectedModule = module;
    // Modules past kModuleRecordCount have no record to hold a model; for them selecting is
    // enough.
    if (module <= kModuleRecordCount) {
      ModuleRecordOf(&g_EditPreset, module)->model = static_cast<uint8_t>(model);
    }
  }
};

struct PlaceCase {
  int module;
  int model;
  int id;
  int x, y, w;  // x kNoBox: nothing placed
  int pageEntry = -1;  // g_PanelPages entry set to 1 (second page); -2: CAB page
};

TEST_F(MergeLabelsTest, PlacementOverTheLabels) {
  // Example of a page pair: FX A model 2 shows id 541 at L1, (420, 336), on its first page. With
  // entry 0 set it shows id 551, index 50, at M1, (642, 334), and 541 gets no box.
  const PlaceCase cases[] = {
      {ModuleComp, 6, 524, 420, 336, 58},
      {ModuleComp, 6, 528, 420, 478, 58},
      {ModuleComp, 6, 530, kNoBox, 0, 0},
      {ModuleComp, 4, 524, 642, 334, 58},
      {ModuleComp, 9, 527, 642, 442, 58},   // answered although the layout has no label
      {ModuleComp, 8, 527, kNoBox, 0, 0},
      {ModuleWah, 6, 539, 642, 478, 58},
      {ModuleFxB, 22, 611, 642, 442, 58},
      {ModuleFxA, 22, 545, 642, 442, 58},
      {ModuleFxA, 2, 551, 642, 334, 58, 0},
      {ModuleFxA, 2, 541, kNoBox, 0, 0, 0},
      {ModuleFxA, 2, 541, 420, 336, 58},
      {ModuleFxA, 26, 549, 952, 406, 58},
      {ModuleCab, 10, 569, kNoBox, 0, 0, -2},
      {ModuleCab, 10, 576, kNoBox, 0, 0, -2},
      {ModuleCab, 10, 577, 352, 336, 58, -2},
      {ModuleCab, 10, 578, 704, 336, 58, -2},
      {ModuleCab, 10, 577, kNoBox, 0, 0},
      {ModuleCab, 10, 576, 952, 406, 58},
      {ModuleToneCap, 0, 588, 952, 370, 58},
      {ModuleEq, 5, 599, 642, 334, 58, 1},
      {ModuleEq, 5, 600, 420, 370, 58, 1},
      {ModuleEq, 5, 589, 420, 336, 58, 1},
      {ModuleEq, 7, 600, 420, 370, 58, 2},
      {ModuleEq, 7, 606, 952, 406, 58, 2},
      {ModuleEq, 7, 606, kNoBox, 0, 0},
      {ModuleDelay, 7, 633, 642, 334, 58, 4},
      {ModuleDelay, 7, 622, 420, 336, 58, 4},
      {ModuleDelay, 8, 638, 952, 370, 58, 5},
      {ModuleDelay, 9, 625, 642, 442, 58},
      {ModuleDelay, 12, 629, 952, 406, 58},
      {ModuleReverb, 3, 648, 952, 478, 58},
      {ModuleReverb, 3, 648, kNoBox, 0, 0, 6},
      {ModuleReverb, 3, 649, 642, 334, 58, 6},
      {ModuleReverb, 7, 646, 952, 406, 58},
      {ModuleReverb, 8, 647, 952, 442, 58},
      {ModuleReverb, 8, 639, kNoBox, 0, 0, 8},
      {ModuleReverb, 11, 639, kNoBox, 0, 0},  // no REVERB model 11: no labels
      {ModuleVol, 0, 652, 642, 406, 58},
      {ModuleFxLoop, 0, 653, 642, 334, 58},
      {ModuleFxLoop, 0, 880, 365, 406, 60},
      {ModuleFxLoop, 0, 655, 685, 406, 60},
      {ModuleDsOd, 0, 524, 642, 334, 58},   // COMP's ids follow COMP's own model
      {ModuleComp, 0, 500, kNoBox, 0, 0},
      {ModuleComp, 0, 656, kNoBox, 0, 0},
      {ModuleComp, 0, 881, kNoBox, 0, 0},
      {ModuleAmp, 0, 556, kNoBox, 0, 0},    // DS/OD's label while AMP is shown
  };
  for (const auto& c : cases) {
    // Must come before Select, because it sets the module back to COMP and clears the records.
    SetUp();
    Select(c.module, c.model);
    if (c.pageEntry >= 0) g_PanelPages[c.pageEntry] = 1;
    if (c.pageEntry == -2) g_CabPanelPages[c.model] = 1;
    // COMP model 8 has index 23 at M1, so id 524 is expected at (642, 334) although DS/OD is the
    // selected module.
    if (c.module == ModuleDsOd) ModuleRecordOf(&g_EditPreset, ModuleComp)->model = 8;
    // Calls the MERGE placement directly, so the ranges it refuses (500, 656 and 881 in the rows
    // above) are tested without PlaceValueEditBox handling those ids itself.
    PlaceValueEditBoxModulePage(c.id);
    if (c.x == kNoBox) {
      EXPECT_TRUE(g_BoxRecord.shows.empty()) << "id " << c.id << " model " << c.model;
      continue;
    }
    ASSERT_EQ(g_BoxRecord.shows.size(), 1u) << "id " << c.id << " model " << c.model;
    EXPECT_EQ(g_BoxRecord.shows[0].x, c.x) << "id " << c.id << " model " << c.model;
    EXPECT_EQ(g_BoxRecord.shows[0].y, c.y) << "id " << c.id << " model " << c.model;
    EXPECT_EQ(g_BoxRecord.shows[0].width, c.w) << "id " << c.id;
    EXPECT_EQ(g_BoxRecord.shows[0].height, 23) << "id " << c.id;
  }
}

// Every label of every state belongs to its module, has a MERGE case, and
// no two labels of a state share a position (the fixed labels apart).
TEST_F(MergeLabelsTest, LayoutIsConsistentWithTheMergeCases) {
  // Number of models to walk, indexed by module number. Modules start at 1, so entry 0 is only
  // filler. A module that gains models needs its entry raised, or the new ones go untested.
  const int models[16] = {0, 1, 10, 10, 40, 42, 128, 64, 3, 50, 8, 35, 14, 11, 1, 1};
  for (int module = 1; module <= kModuleCount; ++module) {
    for (int model = 0; model < models[module]; ++model) {
      // Four values because SYNTH has pages 0 to 3; for the other modules any value above 0 means
      // the second page.
      for (int page = 0; page < 4; ++page) {
        SetUp();
        Select(module, model);
        // Sets every entry, so the loop need not know which one the current module and model read.
        for (int& p : g_PanelPages) p = page;
        for (int& p : g_CabPanelPages) p = page;
        MergeLabel labels[kMaxMergeLabels];
        const int n = MergeLabelsOf(module, labels);
        std::set<int> positions;
        for (int i = 0; i < n; ++i) {
          EXPECT_EQ(ModuleOfMergeLabel(labels[i].id), module) << labels[i].id;
          // Fixed labels are left out because they break both rules: 577 and 578 share position M1
          // and index 76, so 578 is not 501 + 76.
          if (!labels[i].fixed) {
            EXPECT_EQ(labels[i].id, (module == ModuleSynth ? 500 : 501) + labels[i].index);
            // insert reports false in second when the position is already taken, which is how a
            // duplicate shows up.
            EXPECT_TRUE(positions.insert(labels[i].position).second)
                << "module " << module << " model " << model << " position "
                << labels[i].position;
          }
        }
      }
    }
  }
}

// One press: the state to set up, the design point, and the id it should leave behind.
struct HitCase {
  int module;
  int model;
  int x, y;
  int id;  // expected g_ClickedControlId (it starts at 4242)
  int pageEntry = -1;
};

TEST_F(MergeLabelsTest, HitTest) {
  // COMP model 4 shows only the middle column, yet (520, 337) gives 656, the clear button of L1,
  // as those buttons answer in any layout. Order matters too: on the first page of CAB model 10,
  // (740, 345) lies in M1's clear button (666) and on R1's track, and the later track test wins
  // with 700 + 73 = 773.
  const HitCase cases[] = {
      {ModuleComp, 4, 650, 345, 524},
      {ModuleComp, 4, 500, 345, 723},
      {ModuleComp, 4, 520, 337, 656},
      {ModuleComp, 4, 520, 355, 671},
      {ModuleComp, 4, 740, 492, 685},        // EXP2 clear of M5
      {ModuleComp, 4, 740, 489, 670},
      {ModuleComp, 4, 10, 10, 4242},         // nothing
      {ModuleComp, 4, 300, 345, 4242},       // left column shows nothing for model 4
      {ModuleComp, 6, 300, 345, 723},
      {ModuleComp, 6, 420, 336, 524},        // label corner, edges included
      {ModuleComp, 6, 478, 359, 524},
      {ModuleComp, 6, 478, 360, 4242},
      {ModuleFxLoop, 0, 700, 410, 655},
      {ModuleFxLoop, 0, 380, 410, 880},
      {ModuleFxLoop, 0, 500, 415, 854},
      {ModuleFxLoop, 0, 790, 345, 666},
      {ModuleFxLoop, 0, 740, 345, 4242},     // where others have their clear buttons
      {ModuleSynth, 0, 300, 345, 4242},      // SYNTH tracks give no id
      {ModuleSynth, 0, 430, 345, 500},
      {ModuleSynth, 3, 650, 340, 521, 10},
      {ModuleSynth, 3, 500, 345, 4242, 10},
      {ModuleSynth, 3, 430, 345, 4242, 10},  // page 3 shows nothing left
      {ModuleCab, 10, 360, 340, 577, -2},
      {ModuleCab, 10, 710, 340, 578, -2},
      {ModuleCab, 10, 500, 345, 776, -2},
      {ModuleCab, 10, 780, 345, 666, -2},
      {ModuleCab, 10, 740, 345, 773},
      {ModuleFxA, 2, 500, 345, 750, 0},      // second page: M1 is index 50
      {ModuleFxA, 2, 300, 345, 4242, 0},     // the first page's L1 does not answer
      {ModuleFxA, 2, 300, 345, 740},
      {ModuleFxB, 2, 500, 345, 816, 3},
      {ModuleVol, 0, 650, 380, 651},
      {ModuleReverb, 8, 300, 345, 4242, 8},
      {ModuleReverb, 11, 300, 345, 4242},
      {ModuleReverb, 11, 430, 345, 4242},
  };
  for (const auto& c : cases) {
    SetUp();
    Select(c.module, c.model);
    // Entry 10 is SYNTH's page number, where 3 selects the page with the single label 521; the
    // other entries just need to be nonzero.
    if (c.pageEntry == 10) g_PanelPages[10] = 3;
    else if (c.pageEntry >= 0) g_PanelPages[c.pageEntry] = 1;
    if (c.pageEntry == -2) g_CabPanelPages[c.model] = 1;
    // 4242 lies outside the ids the hit test can produce, so finding it unchanged means the press
    // hit nothing.
    g_ClickedControlId = 4242;
    HitTestMergeValueLabels(static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y));
    EXPECT_EQ(g_ClickedControlId, c.id) << "module " << c.module << " at " << c.x << "," << c.y;
  }
}

TEST_F(MergeLabelsTest, HitTestEmptiesAndReplacesTheBox) {
  Select(ModuleComp, 4);
  // Both the box's text and the committed text are filled, so that emptying each of them can be
  // seen.
  g_BoxRecord.text = u"12";
  g_ValueEditText = u"12";
  // The point lies inside M1's label, which for COMP model 4 is index 23, id 524.
  HitTestMergeValueLabels(650, 345);
  EXPECT_EQ(g_ClickedControlId, 524);
  EXPECT_EQ(g_BoxRecord.text, u"");
  EXPECT_EQ(g_ValueEditText, u"");
  // One hide and one show: the box is emptied and hidden before it appears at the new label.
  EXPECT_EQ(g_BoxRecord.hides, 1);
  ASSERT_EQ(g_BoxRecord.shows.size(), 1u);
  EXPECT_EQ(g_BoxRecord.shows[0].x, 642);
  EXPECT_EQ(g_BoxRecord.shows[0].y, 334);
  // A click on nothing hides the box and places nothing.
  g_BoxRecord = BoxRecord();
  HitTestMergeValueLabels(10, 10);
  // The press finds nothing, so MergeControlAt returns the 524 left by the first press.
  EXPECT_EQ(g_ClickedControlId, 524);
  EXPECT_EQ(g_BoxRecord.hides, 1);
  EXPECT_TRUE(g_BoxRecord.shows.empty() || g_BoxRecord.shows.size() == 1u);
  // The clicked id equal to the open view: the box is left alone.
  g_BoxRecord = BoxRecord();
  g_OpenView = 524;
  // The same point gives 524 again, now equal to g_OpenView, so the box is neither hidden nor
  // placed.
  HitTestMergeValueLabels(650, 345);
  EXPECT_EQ(g_BoxRecord.hides, 0);
  EXPECT_TRUE(g_BoxRecord.shows.empty());
}

}  // namespace
