// The MERGE markers: where they stand, the column correction, the bars and
// clear icons, which rows each module shows, the clearing of a pedal's pair
// once per press, and the EQ pairs kept on every EQ model.
#include <functional>
#include <utility>
#include <vector>

#include "catalogue/module_ids.h"
#include "exp/exp_page_frame.h"
#include "exp/exp_page_markers.h"
#include "exp/exp_page_test_fixture.h"

namespace {

constexpr uint32_t kExp1Bar = 0xFFCC00;
constexpr uint32_t kExp2Bar = 0xAC29D6;

// Fixture for the marker tests. Markers() runs the marker pass alone on a cleared recording, so
// each call is judged by its own images; the test of a whole frame calls DrawExpPage instead.
class MarkerTest : public ExpPageTest {
 protected:
  void SetUp() override {
    ExpPageTest::SetUp();
    g_OpenView = 8;
    g_OpenPopup = 63;
  }
  void Markers() {
    rec_.Clear();
    DrawMergeMarkers();
  }
  // value and knobSlot are separate because the table orders them differently: value 1 goes with
  // slot 0, 0 with 1, 3 with 2 and 2 with 3.
  void Set(int index, int value, int knobSlot, int x) {
    g_MergeRowTable.enabled[value][index] = 1;
    g_MergeRowTable.knobX[index][knobSlot] = x;
  }
  MergeCell& Cell(int row, int column) { return *g_MergeCurrent->Cell(row, column); }
};

TEST_F(MarkerTest, Exp1PairShowsMarkersBarAndIcon) {
  g_SelectedModule = ModuleComp;  // model 0: index 23 at slot 26
  Set(23, 1, 0, 460);
  Set(23, 0, 1, 560);
  Markers();
  // The track here has its top at 339 and its right edge at 630, which gives markers at 339 - 10,
  // a bar from 334 down to 339 that ends at 560 + 5, and the icon at 630 + 100.
  EXPECT_TRUE(HasImage(219, 460, 329));
  EXPECT_TRUE(HasImage(220, 560, 329));
  EXPECT_TRUE(HasFill(460, 334, 565, 339, kExp1Bar));
  EXPECT_TRUE(HasImage(215, 730, 334));
  EXPECT_EQ(CountImage(217), 0);
}

TEST_F(MarkerTest, Exp2PairAndSingleValues) {
  g_SelectedModule = ModuleComp;
  Set(24, 3, 2, 450);  // slot 27: track 430 .. 630, 375 .. 387
  Set(24, 2, 3, 600);
  Markers();
  // EXP2 hangs from the track's bottom, 387: markers and bar start there, and the icon stands at
  // 387 - 5.
  EXPECT_TRUE(HasImage(221, 450, 387));
  EXPECT_TRUE(HasImage(222, 600, 387));
  EXPECT_TRUE(HasFill(450, 387, 605, 392, kExp2Bar));
  EXPECT_TRUE(HasImage(217, 730, 382));

  SetUp();
  g_SelectedModule = ModuleComp;
  // One value of a pair gives a marker but neither bar nor icon, hence exactly one image and no
  // fill.
  Set(23, 3, 2, 500);
  Markers();
  EXPECT_TRUE(HasImage(221, 500, 351));
  EXPECT_EQ(Images().size(), 1u);
  EXPECT_TRUE(Fills().empty());
}

TEST_F(MarkerTest, ColumnCorrection) {
  struct Case {
    const char* name;
    int module;
    int model;
    int index;
    int knob;
    int drawnX;
    int drawnY;
  };
  // A left-column slot takes 222 off an x beyond its track (530 to 308) and a middle one adds 222
  // to an x short of it (300 to 522). Models with wide columns use 310 at two slots: slot 21 moves
  // 500 to 810 and slot 30 moves 900 to 590. The last case has the same x of 900 but a model
  // without wide columns, so it stays.
  const Case cases[] = {
      {"left column from the middle", ModuleComp, 6, 26, 530, 308, 437},
      {"left column inside", ModuleComp, 6, 26, 300, 300, 437},
      {"middle column from the left", ModuleComp, 0, 23, 300, 522, 329},
      {"right column stays", ModuleComp, 6, 28, 500, 500, 331},
      {"wah 5 right column from the middle", ModuleWah, 5, 38, 500, 810, 331},
      {"fx a 24 middle column from the right", ModuleFxA, 24, 45, 900, 590, 473},
      {"fx a 0 middle column keeps a right x", ModuleFxA, 0, 40, 900, 900, 329},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run again by hand so that no case inherits rows or a model set by the one before.
    SetUp();
    g_SelectedModule = c.module;
    Record(c.module).model = static_cast<uint8_t>(c.model);
    Set(c.index, 1, 0, c.knob);
    Markers();
    EXPECT_EQ(Images(), (std::vector<SeenImage>{{219, c.drawnX, c.drawnY}}));
  }
}

TEST_F(MarkerTest, IconsFurtherRightOnCabMixAndFxLoop) {
  for (int& p : g_CabPanelPages) p = 1;
  g_SelectedModule = ModuleCab;
  Set(76, 1, 0, 450);
  Set(76, 0, 1, 470);
  Markers();
  EXPECT_TRUE(HasImage(215, 770, 334));

  SetUp();
  g_SelectedModule = ModuleFxLoop;
  Set(153, 3, 2, 450);
  Set(153, 2, 3, 470);
  Markers();
  EXPECT_TRUE(HasImage(217, 770, 382));
}

// Which rows a module shows: every row's value 1 enabled with knob x
// 1000 + index, so the drawn marker names its row.
struct RowsCase {
  const char* name;
  int module;
  std::function<void()> setup;
  // Given in drawing order, since the images are compared as a sequence.
  std::vector<std::pair<int, int>> rows;  // (index, panel position)
};

TEST_F(MarkerTest, RowsOfEachModule) {
  // The gaps come from the refusal and row rules. Synth voice 1 lacks 3 and 4 while word 4 is 0,
  // and lacks 5 either way; delay 0 lacks 123 once word 4 is 1; CAB model 43 keeps only 72 to 75.
  // Rows 22 and 87 are drawn by separate calls after the layout's rows, so they come last.
  const std::vector<RowsCase> cases = {
      {"comp 0", ModuleComp, [] {}, {{23, 10}, {24, 11}}},
      {"synth voice 1 filter off", ModuleSynth, [] {}, {{0, 0}, {1, 1}, {2, 2}, {6, 6}}},
      {"synth voice 1 filter on", ModuleSynth, [] { g_EditPreset.modules[0].words[4] = 1; },
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 6}}},
      {"synth voice 2 filter on", ModuleSynth, [] { g_PanelPages[10] = 1; g_EditPreset.modules[0].words[14] = 1; },
       {{7, 0}, {8, 1}, {9, 2}, {10, 3}, {11, 4}, {13, 6}}},
      {"synth common", ModuleSynth, [] { g_PanelPages[10] = 3; }, {{21, 10}, {22, 11}}},
      {"amp tube off", ModuleAmp, [] {}, {{60, 0}, {61, 1}, {62, 2}, {63, 3}, {64, 4}, {67, 7}}},
      {"amp tube on", ModuleAmp, [] { g_EditPreset.modules[ModuleAmp - 1].words[5] = 1; },
       {{60, 0}, {61, 1}, {62, 2}, {63, 3}, {64, 4}, {65, 5}, {66, 6}, {67, 7}}},
      {"cab cabinet", ModuleCab, [] {},
       {{68, 0}, {69, 1}, {70, 2}, {71, 3}, {72, 4}, {73, 5}, {74, 6}, {75, 7}}},
      {"cab user slot", ModuleCab, [] { g_EditPreset.modules[ModuleCab - 1].model = 43; },
       {{72, 4}, {73, 5}, {74, 6}, {75, 7}}},
      {"cab user slot mix page", ModuleCab,
       [] { g_EditPreset.modules[ModuleCab - 1].model = 43; for (int& p : g_CabPanelPages) p = 1; }, {}},
      {"cab mix page", ModuleCab, [] { for (int& p : g_CabPanelPages) p = 1; }, {{76, 10}}},
      {"tone cap empty", ModuleToneCap, [] {}, {}},
      {"tone cap with capture", ModuleToneCap, [] { g_ToneCapSlotKinds[0] = 1; },
       {{83, 0}, {84, 1}, {85, 2}, {86, 5}, {87, 6}}},
      {"delay 0 synced", ModuleDelay, [] { g_EditPreset.modules[ModuleDelay - 1].words[4] = 1; },
       {{121, 10}, {122, 11}, {124, 13}}},
      {"delay 8 page 2", ModuleDelay,
       [] { g_EditPreset.modules[ModuleDelay - 1].model = 8; g_PanelPages[5] = 1; },
       {{131, 0}, {132, 1}, {133, 2}, {134, 3}, {135, 4}, {136, 5}, {137, 6}}},
      {"fx loop serial", ModuleFxLoop, [] {}, {{152, 10}, {153, 11}}},
      {"fx loop parallel", ModuleFxLoop, [] { g_EditPreset.fxLoop.loopMode = 1; },
       {{152, 10}, {153, 11}, {154, 12}}},
      {"vol", ModuleVol, [] { g_EditPreset.fxLoop.loopMode = 1; }, {}},
      {"eq 8", ModuleEq, [] { g_EditPreset.modules[ModuleEq - 1].model = 8; }, {}},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.setup();
    g_SelectedModule = c.module;
    for (int i = 0; i < 155; ++i) Set(i, 1, 0, 1000 + i);
    Markers();
    std::vector<SeenImage> expected;
    for (const auto& [index, position] : c.rows) {
      const LayoutRect& t = g_ButtonRects[30 + position];
      // An x of 1000 or more lies right of the track, so positions 0 to 4, the left column, lose
      // 222: index 0 is expected at 778. The other positions keep their x because no case here has
      // wide columns.
      expected.push_back({219, 1000 + index - (position < 5 ? 222 : 0), t.top - 10});
    }
    EXPECT_EQ(Images(), expected);
  }
}

TEST_F(MarkerTest, ClearIconsClearTheirPairOnly) {
  struct Case {
    const char* name;
    int clickedId;
    bool exp1Cleared;
    bool exp2Cleared;
  };
  // The id is 656 or 671 plus the position, so 665 belongs to position 9, where COMP model 0 has
  // no row, and must leave the pairs alone.
  const Case cases[] = {
      {"exp1 icon of position 10", 666, true, false},
      {"exp2 icon of position 10", 681, false, true},
      {"exp1 icon of another position", 665, false, false},
      {"no icon", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    g_SelectedModule = ModuleComp;  // index 23 at position 10
    for (int v = 0; v < 4; ++v) Set(23, v, v, 440 + 10 * v);
    for (int v = 0; v < 4; ++v) Cell(1, 0).value[v] = static_cast<uint16_t>(11 + v);
    Cell(1, 0).flags = 0xF;
    g_ClickedControlId = c.clickedId;
    rec_.Clear();
    DrawExpPage();
    EXPECT_EQ(Cell(1, 0).value[0], c.exp1Cleared ? 0 : 11);
    EXPECT_EQ(Cell(1, 0).value[1], c.exp1Cleared ? 0 : 12);
    EXPECT_EQ(Cell(1, 0).value[2], c.exp2Cleared ? 0 : 13);
    EXPECT_EQ(Cell(1, 0).value[3], c.exp2Cleared ? 0 : 14);
    EXPECT_EQ(Cell(1, 0).flags, 0xF);  // left to the sender's flag write-back
    EXPECT_EQ(g_MergeRowTable.enabled[0][23] + g_MergeRowTable.enabled[1][23], c.exp1Cleared ? 0 : 2);
    EXPECT_EQ(g_MergeRowTable.enabled[2][23] + g_MergeRowTable.enabled[3][23], c.exp2Cleared ? 0 : 2);
    EXPECT_EQ(g_EditPreset.expAssign.mode[0], c.exp1Cleared ? 1 : 0);
    EXPECT_EQ(g_EditPreset.expAssign.mode[1], c.exp2Cleared ? 1 : 0);
    EXPECT_EQ(CountImage(215), c.exp1Cleared ? 0 : 1);
    EXPECT_EQ(CountImage(217), c.exp2Cleared ? 0 : 1);
    // The flags the sender writes back then clear the cell's bits.
    StoreMergeRowFlags();
    EXPECT_EQ(Cell(1, 0).flags & 0x3, c.exp1Cleared ? 0 : 0x3);
    // The press is used up: the pairs stored again afterwards stay.
    EXPECT_EQ(g_ClickedControlId, 0);
    for (int v = 0; v < 4; ++v) Set(23, v, v, 440 + 10 * v);
    // The new values 21 to 24 differ from the first set, so a second clear would show up as a 0
    // and a leftover as 11 to 14.
    for (int v = 0; v < 4; ++v) Cell(1, 0).value[v] = static_cast<uint16_t>(21 + v);
    rec_.Clear();
    DrawExpPage();
    for (int v = 0; v < 4; ++v) EXPECT_EQ(Cell(1, 0).value[v], 21 + v) << v;
  }
  // A pair with one value set has no icon and no clear.
  SetUp();
  g_SelectedModule = ModuleComp;
  Set(23, 1, 0, 450);
  Cell(1, 0).value[1] = 5;
  // The id fits the row's position, but value 0 is not enabled, and a clear needs both flags of
  // the pair.
  g_ClickedControlId = 666;
  Markers();
  EXPECT_EQ(Cell(1, 0).value[1], 5);
  EXPECT_EQ(g_MergeRowTable.enabled[1][23], 1);
}

// The marker pass only shows the EQ pairs: a change of the EQ model, to
// one with rows or without, clears none of them.
TEST_F(MarkerTest, EqModelChangeKeepsEveryEqPair) {
  g_SelectedModule = ModuleEq;
  for (int i = 88; i <= 105; ++i) Set(i, 1, 0, 300);
  for (int c = 0; c < 18; ++c) Cell(9, c) = MergeCell{{1, 2, 3, 4}, 0xF};
  // Ends on 0 again, so a return from model 8, which has no rows, is covered as well.
  for (int model : {0, 1, 7, 8, 0}) {
    SCOPED_TRACE(model);
    Record(ModuleEq).model = static_cast<uint8_t>(model);
    Markers();
    for (int c = 0; c < 18; ++c) {
      const MergeCell& m = Cell(9, c);
      // The sum is 1 + 2 + 3 + 4; a cleared EXP1 pair would leave 7 and a cleared EXP2 pair 3.
      EXPECT_EQ(m.value[0] + m.value[1] + m.value[2] + m.value[3], 10) << c;
      EXPECT_EQ(m.flags, 0xF) << c;
    }
    for (int i = 88; i <= 105; ++i) {
      EXPECT_EQ(g_MergeRowTable.enabled[1][i], 1) << i;
      EXPECT_EQ(g_MergeRowTable.knobX[i][0], 300) << i;
    }
  }
  EXPECT_EQ(g_EditPreset.expAssign.mode[0], 0);
}

TEST_F(MarkerTest, ClearMergeCellPairTouchesOnlyItsCell) {
  struct Case {
    const char* name;
    int index;
    int pedal;
    int row;  // -1: nothing changes
    int cell;
  };
  // Row and cell name the expected target: synth 22 lands in cell 31, so a cell number is not
  // simply the index. Cases with row -1 must leave the record untouched.
  const Case cases[] = {
      {"wah 35 exp1", 35, 0, 2, 2},     {"wah 35 exp2", 35, 1, 2, 2},  {"synth 22", 22, 0, 0, 31},
      {"delay 137", 137, 1, 11, 17},    {"fx loop mix", 154, 0, 13, 2}, {"delay 128 kept", 128, 0, -1, 0},
      {"spare 77", 77, 0, -1, 0},       {"spare 87", 87, 1, -1, 0},    {"spare 150", 150, 0, -1, 0},
      {"beyond 154", 155, 0, -1, 0},    {"negative", -1, 0, -1, 0},    {"pedal 2", 35, 2, -1, 0},
      {"pedal -1", 35, -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (MergeCell& m : g_MergeStore.current.cells) m = MergeCell{{1, 2, 3, 4}, 5};
    ClearMergeCellPair(c.index, c.pedal);
    int changed = 0;
    // Walks the whole record, not just the target, so a write to a wrong cell is caught.
    for (int r = 0; r < kMergeRowCount; ++r) {
      for (int k = 0; k < g_MergeRowCells[r]; ++k) {
        const MergeCell& m = Cell(r, k);
        if (m.value[0] != 1 || m.value[1] != 2 || m.value[2] != 3 || m.value[3] != 4 || m.flags != 5) {
          ++changed;
          EXPECT_EQ(r, c.row);
          EXPECT_EQ(k, c.cell);
          const int first = c.pedal * 2;
          for (int v = 0; v < 4; ++v) EXPECT_EQ(m.value[v], (v == first || v == first + 1) ? 0 : v + 1);
          EXPECT_EQ(m.flags, 5);
        }
      }
    }
    EXPECT_EQ(changed, c.row >= 0 ? 1 : 0);
  }
}

TEST_F(MarkerTest, RowPainterSkipsRowsAndPositionsOutOfRange) {
  g_SelectedModule = ModuleComp;
  for (int i = 0; i < kMergeRowTableEntries; ++i) Set(i, 1, 0, 300);
  // The bases let one check at a time decide. Rows -5 to -1 get positions 0 to 4 and fail on the
  // row alone; 198 to 204 get 8 to 14, and only 198 and 199 are in the table; 10 and 11 are valid
  // rows but get positions 20 and 21.
  DrawMergeMarkerRows(-5, 0, -5);     // rows below 0
  DrawMergeMarkerRows(198, 205, 190); // rows beyond the table, positions 8 .. 14
  DrawMergeMarkerRows(10, 12, -10);   // positions 20, 21
  EXPECT_EQ(CountImage(219), 2);      // rows 198 and 199
}

}  // namespace
