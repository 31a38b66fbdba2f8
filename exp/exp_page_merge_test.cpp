// The MERGE sub-page: its frame, the selection of a merge parameter by its
// value label, the store buttons and the road of a value from a merge
// slider into the cell the sender finds.
#include <cstring>
#include <functional>
#include <vector>

#include "catalogue/carry_over.h"
#include "catalogue/module_ids.h"
#include "exp/exp_page_frame.h"
#include "exp/exp_page_markers.h"
#include "exp/exp_page_merge.h"
#include "exp/exp_page_test_fixture.h"
#include "exp/merge_panel_handlers.h"
#include "link/frame.h"
#include "link/frame_handlers.h"

namespace {

class MergeSubPageTest : public ExpPageTest {
 protected:
  void SetUp() override {
    ExpPageTest::SetUp();
    g_OpenView = 8;
    g_OpenPopup = 63;
  }
  void Frame() {
    rec_.Clear();
    DrawExpPage();
  }
  const MergeCell& Cell(int row, int column) { return *g_MergeCurrent->Cell(row, column); }
  // The unit switches to preset `slot` (the bank's record and the stored
  // MERGE record of that slot): the link's handler of its notification.
  void UnitSelectsPreset(int slot) {
    void (*saved)() = g_LoadMergeRowTableHook;
    g_LoadMergeRowTableHook = LoadMergeRowTable;
    const std::vector<uint8_t> frame = MakeFrame({0x0E, static_cast<uint8_t>(slot)});
    OnPresetChanged(frame.data(), 0);
    g_LoadMergeRowTableHook = saved;
  }
  // True when the sender would send a MERGE cell now.
  bool CellToSend() {
    StoreMergeRowFlags();
    int row = -1;
    int column = -1;
    MergeCell sent{};
    return g_MergeStore.FindChangedCell(&row, &column, &sent);
  }
};

TEST_F(MergeSubPageTest, FrameModelLineAndModuleButtons) {
  struct Case {
    const char* name;
    int module;
    int model;
    int hover;
    const char* modelLine;  // null: none
    int buttonId;           // after the frame
    int highlightX;         // -1: none
    int highlightY;
  };
  const Case cases[] = {
      {"comp", ModuleComp, 2, 0, "03:Yellow Comp", 352, 110, 563},
      {"reverb", ModuleReverb, 0, 369, "01:Room", 363, 656, 617},
      {"fx b line reads the fx a list", ModuleFxB, 3, 370, "04:Slow Gear", 361, 383, 617},
      {"fx loop", ModuleFxLoop, 0, 68, nullptr, 364, 793, 617},
      {"synth", ModuleSynth, 0, 0, nullptr, 351, -1, -1},
      {"vol keeps the button", ModuleVol, 0, 0, nullptr, 352, 110, 563},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    g_SelectedModule = c.module;
    if (c.module != ModuleFxLoop) Record(c.module).model = static_cast<uint8_t>(c.model);
    g_HoverControlId = c.hover;
    Frame();
    EXPECT_TRUE(HasImage(160, 50, 160));
    EXPECT_TRUE(HasFill(920, 615, 1050, 666, 0x888888));
    EXPECT_EQ(HasImage(166, 538, 699), c.hover == 68);
    EXPECT_EQ(HasImage(161, 170, 248), c.hover == 369);
    EXPECT_EQ(HasImage(162, 960, 248), c.hover == 370);
    std::vector<std::u16string> lines;
    for (const DrawOp& op : rec_.Texts()) {
      if (op.left == 616 && op.top == 217) lines.push_back(op.text);
    }
    if (c.modelLine == nullptr) {
      EXPECT_TRUE(lines.empty());
    } else {
      EXPECT_EQ(lines, std::vector<std::u16string>{Utf16(c.modelLine)});
    }
    EXPECT_EQ(g_MergeModuleButtonId, c.buttonId);
    EXPECT_EQ(HasImage(164, c.highlightX, c.highlightY), c.highlightX >= 0);
    EXPECT_TRUE(HasText("COMP", 165, 573, 4));
    EXPECT_TRUE(HasText("FX LOOP", 848, 627, 4));
  }
}

TEST_F(MergeSubPageTest, ValueLabelSelectsItsParameterAndKnob) {
  struct Case {
    const char* name;
    int module;
    int model;
    int word;
    uint16_t value;
    int label;
    int selected;  // expected g_SelectedMergeParam
    float knob;    // expected g_MergeKnobX (100 when kept)
  };
  const Case cases[] = {
      {"comp 2 word 2", ModuleComp, 2, 2, 50, 526, 25, 527.0f},
      {"comp 6 word 2 keeps", ModuleComp, 6, 2, 50, 526, 25, 100.0f},
      {"comp 6 word 3 middle column", ModuleComp, 6, 3, 50, 527, 26, 527.0f},
      {"ds/od word 0", ModuleDsOd, 0, 0, 100, 556, 55, 624.0f},
      {"amp word 0 left column", ModuleAmp, 0, 0, 100, 561, 60, 402.0f},
      {"cab word 9 on 126 steps", ModuleCab, 0, 9, 126, 576, 75, 934.0f},
      {"delay 4 word 2 middle column", ModuleDelay, 4, 2, 1980, 624, 123, 624.0f},
      {"delay 13 word 4 keeps", ModuleDelay, 13, 4, 50, 626, 125, 100.0f},
      {"fx b 4 word 4 keeps", ModuleFxB, 4, 4, 50, 611, 110, 100.0f},
      {"not a label", ModuleComp, 2, 2, 50, 522, 0, 100.0f},
      {"spare tone cap label", ModuleToneCap, 0, 0, 50, 588, 0, 100.0f},
      {"store button", ModuleComp, 2, 2, 50, 366, 0, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    g_SelectedModule = c.module;
    Record(c.module).model = static_cast<uint8_t>(c.model);
    Word(c.module, c.word) = c.value;
    g_MergeKnobX = 100.0f;
    g_ClickedControlId = c.label;
    Frame();
    EXPECT_EQ(g_SelectedMergeParam, c.selected);
    EXPECT_FLOAT_EQ(g_MergeKnobX, c.knob);
  }
  // SYNTH's cutoff label follows the voice's mode word.
  struct SynthCase {
    uint16_t mode;
    uint16_t value;
    float knob;
  };
  const SynthCase synth[] = {{0, 9940, 402.0f}, {1, 50, 305.0f}, {2, 500, 305.0f}, {5, 500, 100.0f}};
  for (const SynthCase& c : synth) {
    SCOPED_TRACE(c.mode);
    SetUp();
    g_SelectedModule = ModuleSynth;
    Record(ModuleSynth).words[5] = c.mode;
    Word(ModuleSynth, 6) = c.value;
    g_MergeKnobX = 100.0f;
    g_ClickedControlId = 503;
    Frame();
    EXPECT_EQ(g_SelectedMergeParam, 3);
    EXPECT_FLOAT_EQ(g_MergeKnobX, c.knob);
  }
  EXPECT_EQ(MergeParamOfLabel(578), 76);
  EXPECT_EQ(MergeParamOfLabel(880), 154);
  EXPECT_EQ(MergeParamOfLabel(500), 0);
  EXPECT_EQ(MergeParamOfLabel(521), 21);
  EXPECT_EQ(MergeParamOfLabel(655), 154);
  EXPECT_EQ(MergeParamOfLabel(588), -1);
  EXPECT_EQ(MergeParamOfLabel(656), -1);
  EXPECT_EQ(MergeParamOfLabel(700), -1);
  // VOL's labels name no parameter: a click on one leaves the selection.
  for (int id : {650, 651, 652}) EXPECT_EQ(MergeParamOfLabel(id), -1) << id;
  EXPECT_EQ(MergeParamOfLabel(649), 148);
  EXPECT_EQ(MergeParamOfLabel(653), 152);
}

// EQ word 10's label keeps the knob under "06:Tavel G-10" whatever the EQ
// page, though the marker rule of index 98 gives 126 steps on page 2; under
// "08:Studio EQ Pro" it computes its knob.
TEST_F(MergeSubPageTest, EqOutputLabelOfTavelG10KeepsTheKnob) {
  struct Case {
    const char* name;
    int model;
    uint8_t page;  // g_PanelPages entry 1
    uint16_t value;
    float knob;
  };
  const Case cases[] = {
      {"tavel g-10 page 1", 5, 0, 63, 100.0f},
      {"tavel g-10 page 2", 5, 1, 63, 100.0f},
      {"studio eq pro", 7, 0, 17970, 402.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    g_SelectedModule = ModuleEq;
    Record(ModuleEq).model = static_cast<uint8_t>(c.model);
    g_PanelPages[1] = c.page;
    Word(ModuleEq, 10) = c.value;
    g_MergeKnobX = 100.0f;
    g_ClickedControlId = 599;
    Frame();
    EXPECT_EQ(g_SelectedMergeParam, 98);
    EXPECT_FLOAT_EQ(g_MergeKnobX, c.knob);
  }
}

// A click on a VOL label (the FX LOOP panel is shown) selects nothing, so a
// following store changes neither the pedal's mode nor the row table.
TEST_F(MergeSubPageTest, VolLabelSelectsNothing) {
  g_SelectedModule = ModuleVol;
  g_SelectedMergeParam = 0;
  g_ClickedControlId = 650;
  Frame();
  EXPECT_EQ(g_SelectedMergeParam, 0);
}

TEST_F(MergeSubPageTest, StoreButtonsWriteTheirValueFlagAndKnobSlot) {
  struct Case {
    int id;
    int pedal;
    int value;
    int slot;
  };
  const Case cases[] = {{365, 0, 1, 0}, {366, 0, 0, 1}, {367, 1, 3, 2}, {368, 1, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SetUp();
    g_SelectedModule = ModuleComp;
    Record(ModuleComp).model = 2;
    Word(ModuleComp, 2) = 50;
    g_ClickedControlId = 526;
    Frame();
    g_ClickedControlId = c.id;
    Frame();
    for (int v = 0; v < 4; ++v) {
      EXPECT_EQ(Cell(1, 2).value[v], v == c.value ? 50 : 0) << v;
      EXPECT_EQ(g_MergeRowTable.enabled[v][25], v == c.value ? 1 : 0) << v;
      EXPECT_EQ(g_MergeRowTable.knobX[25][v], v == c.slot ? 527 : 0) << v;
    }
    EXPECT_EQ(g_EditPreset.expAssign.mode[c.pedal], 1);
    EXPECT_EQ(g_EditPreset.expAssign.mode[1 - c.pedal], 0);
    // The sender writes the flags and finds the changed cell.
    StoreMergeRowFlags();
    int row = -1;
    int column = -1;
    MergeCell sent{};
    ASSERT_TRUE(g_MergeStore.FindChangedCell(&row, &column, &sent));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(sent.value[c.value], 50);
    EXPECT_EQ(sent.flags & 0xF, 1 << c.value);
    EXPECT_FALSE(g_MergeStore.FindChangedCell(&row, &column, &sent));
    // The press is used up: later frames store nothing, not even a new
    // value of the word.
    EXPECT_EQ(g_ClickedControlId, 0);
    Word(ModuleComp, 2) = 77;
    Frame();
    EXPECT_EQ(Cell(1, 2).value[c.value], 50);
    StoreMergeRowFlags();
    EXPECT_FALSE(g_MergeStore.FindChangedCell(&row, &column, &sent));
    // The next press of the button stores again.
    g_ClickedControlId = c.id;
    Frame();
    EXPECT_EQ(Cell(1, 2).value[c.value], 77);
  }
}

struct RefusalCase {
  const char* name;
  std::function<void()> setup;
  int module;
  int index;
  bool refused;
};

TEST_F(MergeSubPageTest, StoreRefusals) {
  auto synthPage = [](int page, int filterWord, uint16_t filter) {
    return [=] {
      g_PanelPages[10] = page;
      g_EditPreset.modules[0].words[filterWord] = filter;
    };
  };
  auto delay = [](int model, int syncWord, int page4, int page5) {
    return [=] {
      g_EditPreset.modules[ModuleDelay - 1].model = static_cast<uint8_t>(model);
      g_EditPreset.modules[ModuleDelay - 1].words[syncWord] = 1;
      g_PanelPages[4] = page4;
      g_PanelPages[5] = page5;
    };
  };
  const std::vector<RefusalCase> cases = {
      {"synth fc1 filter off", synthPage(0, 4, 0), ModuleSynth, 3, true},
      {"synth reso1 filter off", synthPage(0, 4, 0), ModuleSynth, 4, true},
      {"synth fc1 filter on", synthPage(0, 4, 1), ModuleSynth, 3, false},
      {"synth fc1 on the common page", synthPage(3, 4, 0), ModuleSynth, 3, false},
      {"synth fc2 filter off", synthPage(1, 14, 0), ModuleSynth, 10, true},
      {"synth reso3 filter off", synthPage(2, 24, 0), ModuleSynth, 18, true},
      {"synth pattern1", synthPage(0, 4, 1), ModuleSynth, 5, true},
      {"synth pattern2 on page 1", synthPage(1, 14, 1), ModuleSynth, 12, true},
      {"synth pattern2 on page 0", synthPage(0, 4, 1), ModuleSynth, 12, false},
      {"tone cap empty slot", [] {}, ModuleToneCap, 83, true},
      {"tone cap slot with capture", [] { g_ToneCapSlotKinds[1 * 50 + 7] = 1;
                                          g_EditPreset.modules[ModuleToneCap - 1].model = 7;
                                          g_EditPreset.modules[ModuleToneCap - 1].words[5] = 1; },
       ModuleToneCap, 83, false},
      {"tone cap kind byte beyond the rows", [] { g_EditPreset.modules[ModuleToneCap - 1].words[5] = 9; },
       ModuleToneCap, 84, true},
      {"tone cap slot byte beyond the slots", [] { g_EditPreset.modules[ModuleToneCap - 1].model = 200; },
       ModuleToneCap, 84, true},
      {"fx loop serial", [] {}, ModuleFxLoop, 154, true},
      {"fx loop parallel", [] { g_EditPreset.fxLoop.loopMode = 1; }, ModuleFxLoop, 154, false},
      {"delay 0 synced time", delay(0, 4, 0, 0), ModuleDelay, 123, true},
      {"delay 0 synced feedback", delay(0, 4, 0, 0), ModuleDelay, 121, false},
      {"delay 2 synced", delay(2, 5, 0, 0), ModuleDelay, 124, true},
      {"delay 5 synced", delay(5, 6, 0, 0), ModuleDelay, 123, true},
      {"delay 7 page 1", delay(7, 12, 0, 0), ModuleDelay, 128, true},
      {"delay 7 page 2", delay(7, 12, 1, 0), ModuleDelay, 128, false},
      {"delay 8 page 1", delay(8, 18, 0, 0), ModuleDelay, 125, true},
      {"delay 8 page 2", delay(8, 18, 0, 1), ModuleDelay, 134, true},
      {"delay 8 page 2 time1", delay(8, 18, 0, 1), ModuleDelay, 125, false},
      {"delay 9", delay(9, 5, 0, 0), ModuleDelay, 123, true},
      {"delay 10", delay(10, 6, 0, 0), ModuleDelay, 123, true},
      {"delay 12", delay(12, 8, 0, 0), ModuleDelay, 123, true},
      {"delay 13 unsynced word", delay(13, 4, 0, 0), ModuleDelay, 123, false},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.setup();
    g_SelectedModule = c.module;
    EXPECT_EQ(MergeStoreRefused(c.module, c.index), c.refused);
    g_SelectedMergeParam = c.index;
    g_MergeKnobX = 300.0f;
    g_ClickedControlId = 365;
    Frame();
    EXPECT_EQ(g_MergeRowTable.enabled[1][c.index], c.refused ? 0 : 1);
    EXPECT_EQ(g_MergeRowTable.knobX[c.index][0], c.refused ? 0 : 300);
    EXPECT_EQ(g_EditPreset.expAssign.mode[0], c.refused ? 0 : 1);
  }
}

// A store whose parameter has no cell to take the value stores nothing:
// no flag, no marker, and the pedal keeps its mode.
TEST_F(MergeSubPageTest, StoreWithoutACellChangesNothing) {
  struct Case {
    const char* name;
    int module;
    int index;
  };
  const Case cases[] = {
      {"fx loop mix through vol, serial loop", ModuleVol, 154},
      {"tone cap's spare index", ModuleComp, 87},
      {"index between cab and ns", ModuleComp, 77},
      {"index after reverb", ModuleComp, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    g_SelectedModule = c.module;
    g_MergeModuleArea.fxLoop.dryWet = 40;
    g_SelectedMergeParam = c.index;
    g_MergeKnobX = 300.0f;
    g_ClickedControlId = 366;
    Frame();
    for (int v = 0; v < 4; ++v) {
      EXPECT_EQ(g_MergeRowTable.enabled[v][c.index], 0) << v;
      EXPECT_EQ(g_MergeRowTable.knobX[c.index][v], 0) << v;
    }
    EXPECT_EQ(g_EditPreset.expAssign.mode[0], 0);
    EXPECT_EQ(g_EditPreset.expAssign.mode[1], 0);
    EXPECT_FALSE(CellToSend());
  }
  // With the loop parallel the mix has its cell: the next press stores it.
  SetUp();
  g_SelectedModule = ModuleVol;
  g_MergeModuleArea.fxLoop.dryWet = 40;
  g_SelectedMergeParam = 154;
  g_EditPreset.fxLoop.loopMode = 1;
  g_ClickedControlId = 366;
  Frame();
  EXPECT_EQ(Cell(13, 2).value[0], 40);
  EXPECT_EQ(g_MergeRowTable.enabled[0][154], 1);
  EXPECT_EQ(g_EditPreset.expAssign.mode[0], 1);
}

// A store or clear press acts on the preset of its press only: when the
// unit then switches presets with the sub-page open, the frames that follow
// write nothing into the new preset's cells, its markers or its modes.
TEST_F(MergeSubPageTest, PresetChangeFromTheUnitAfterAPressWritesNothing) {
  struct Case {
    const char* name;
    int clickedId;
    int changedValue;  // the value of COMP cell 0 the press changes in the first preset
  };
  const Case cases[] = {
      {"exp1 store", 365, 1},
      {"exp2 store", 368, 2},
      {"exp1 clear", 666, 0},  // COMP's index 23 stands at position 10
      {"exp2 clear", 681, 2},
  };
  constexpr int kSlot = 7;
  const MergeCell first{{1, 2, 3, 4}, 0xF};
  const MergeCell stored{{5, 9, 7, 8}, 0xF};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    g_PresetBank[kSlot] = PresetRecord();
    g_MergeStore.stored[kSlot] = MergeRecord();
    *g_MergeStore.stored[kSlot].Cell(1, 0) = stored;
    // The first preset: both pairs of COMP's word 0 stored, COMP selected.
    *g_MergeCurrent->Cell(1, 0) = first;
    g_MergeStore.shadow = g_MergeStore.current;
    LoadMergeRowTable();
    g_SelectedModule = ModuleComp;
    Word(ModuleComp, 0) = 50;
    g_SelectedMergeParam = 23;
    g_MergeKnobX = 450.0f;
    g_ClickedControlId = c.clickedId;
    Frame();
    ASSERT_NE(Cell(1, 0).value[c.changedValue], first.value[c.changedValue]);
    ASSERT_TRUE(CellToSend());

    UnitSelectsPreset(kSlot);
    for (int frame = 0; frame < 3; ++frame) Frame();
    for (int v = 0; v < 4; ++v) {
      EXPECT_EQ(Cell(1, 0).value[v], stored.value[v]) << v;
      EXPECT_EQ(g_MergeRowTable.enabled[v][23], 1) << v;
    }
    EXPECT_EQ(g_EditPreset.expAssign.mode[0], 0);
    EXPECT_EQ(g_EditPreset.expAssign.mode[1], 0);
    EXPECT_FALSE(CellToSend());
  }
  g_PresetBank[kSlot] = PresetRecord();
  g_MergeStore.stored[kSlot] = MergeRecord();
}

// The EQ merge panel shows the EQ pairs of the preset as they are: opening
// it, on any EQ model, or a preset change from the unit that brings another
// EQ model, clears nothing and sends nothing.
TEST_F(MergeSubPageTest, OpeningTheEqPanelKeepsTheEqPairs) {
  constexpr int kSlot = 9;
  g_PresetBank[kSlot] = PresetRecord();
  g_PresetBank[kSlot].modules[ModuleEq - 1].model = 4;  // stored from 1: model 3
  g_MergeStore.stored[kSlot] = MergeRecord();
  for (int c = 0; c < 18; ++c) {
    *g_MergeStore.stored[kSlot].Cell(9, c) = MergeCell{{uint16_t(c), 2, 3, 4}, 0xF};
  }
  // The current preset: EQ model 1 with both pairs of every EQ cell.
  Record(ModuleEq).model = 1;
  for (int c = 0; c < 18; ++c) *g_MergeCurrent->Cell(9, c) = MergeCell{{1, 2, 3, uint16_t(c)}, 0xF};
  g_MergeStore.shadow = g_MergeStore.current;
  LoadMergeRowTable();
  const MergeRowTable rowsBefore = g_MergeRowTable;
  g_SelectedModule = ModuleEq;
  Frame();
  Frame();
  for (int c = 0; c < 18; ++c) {
    const MergeCell want{{1, 2, 3, uint16_t(c)}, 0xF};
    for (int v = 0; v < 4; ++v) EXPECT_EQ(Cell(9, c).value[v], want.value[v]) << c;
  }
  EXPECT_EQ(std::memcmp(&g_MergeRowTable, &rowsBefore, sizeof rowsBefore), 0);
  EXPECT_FALSE(CellToSend());

  UnitSelectsPreset(kSlot);
  ASSERT_EQ(Record(ModuleEq).model, 3);
  Frame();
  for (int c = 0; c < 18; ++c) {
    EXPECT_EQ(Cell(9, c).value[0], c);
    EXPECT_EQ(Cell(9, c).value[3], 4);
    for (int v = 0; v < 4; ++v) EXPECT_EQ(g_MergeRowTable.enabled[v][88 + c], 1) << c;
  }
  EXPECT_FALSE(CellToSend());
  g_PresetBank[kSlot] = PresetRecord();
  g_MergeStore.stored[kSlot] = MergeRecord();
}

TEST_F(MergeSubPageTest, StoreActsOnTheSelectedParameterWhateverModuleIsShown) {
  g_SelectedModule = ModuleComp;
  Word(ModuleComp, 1) = 33;
  g_ClickedControlId = 525;  // COMP word 1
  Frame();
  g_SelectedModule = ModuleWah;
  Word(ModuleWah, 1) = 7;
  g_ClickedControlId = 367;
  Frame();
  EXPECT_EQ(Cell(1, 1).value[3], 33);
  EXPECT_EQ(Cell(2, 1).value[3], 0);
}

// A value set on a merge slider reaches its cell within the slider's range.
TEST_F(MergeSubPageTest, SliderValueTravelsIntoItsCell) {
  struct Case {
    const char* name;
    int module;
    int model;
    int slot;
    int index;  // MergeParamIndex of the slider
    int row;
    int cell;
    int storeId;
    int value;
    uint16_t steps;
  };
  const Case cases[] = {
      {"delay time", ModuleDelay, 0, 28, 123, 11, 2, 367, 3, 1980},
      {"comp output", ModuleComp, 0, 27, 24, 1, 1, 365, 1, 184},
      {"delay 8 level2", ModuleDelay, 8, 25, 130, 11, 9, 368, 2, 100},
      {"fx loop return", ModuleFxLoop, 0, 27, 153, 13, 1, 366, 0, 132},
      {"reverb high cut", ModuleReverb, 0, 19, 141, 12, 3, 365, 1, 19001},
      {"cab output", ModuleCab, 0, 23, 75, 6, 9, 367, 3, 132},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    g_SelectedModule = c.module;
    if (c.module != ModuleFxLoop) Record(c.module).model = static_cast<uint8_t>(c.model);
    Frame();  // the sync ranges the sliders
    const LayoutRect& t = SliderTrackRect(c.slot);
    const uint8_t model = static_cast<uint8_t>(c.model);
    PressMergePanel(c.module, static_cast<uint16_t>(t.left + 50), static_cast<uint16_t>(t.top + 5), model);
    ASSERT_EQ(g_ParamSliders[c.slot].pressed, 1);
    DragMergePanel(c.module, 1100, static_cast<uint16_t>(t.top + 5), model);
    g_ParamSliders[c.slot].EndDrag();
    // The release on the slider selects its parameter (the pointer input).
    g_SelectedMergeParam = c.index;
    g_MergeKnobX = static_cast<float>(t.right - 5);
    g_ClickedControlId = c.storeId;
    Frame();
    EXPECT_EQ(Cell(c.row, c.cell).value[c.value], c.steps);
    StoreMergeRowFlags();
    int row = -1;
    int column = -1;
    MergeCell sent{};
    ASSERT_TRUE(g_MergeStore.FindChangedCell(&row, &column, &sent));
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.cell);
    EXPECT_EQ(sent.value[c.value], c.steps);
    EXPECT_NE(sent.flags & (1 << c.value), 0);
  }
}

TEST_F(MergeSubPageTest, OutOfRangeStateFromTheUnitIsHarmless) {
  for (int module : {0, 14, 15, 16, 99, -3}) {
    for (int model : {0, 63, 200, 255}) {
      SCOPED_TRACE(testing::Message() << "module " << module << " model " << model);
      SetUp();
      g_SelectedModule = module;
      for (ModuleRecord& r : g_EditPreset.modules) r.model = static_cast<uint8_t>(model);
      g_EditPreset.fxLoop.spare = static_cast<uint8_t>(model);
      for (int& p : g_PanelPages) p = 1000;
      g_SelectedMergeParam = 4000;
      g_ClickedControlId = 365;
      g_AssignViewState.editedPedal = 9;
      Frame();
      g_SelectedMergeParam = -2;
      Frame();
      EXPECT_EQ(g_EditPreset.expAssign.mode[0], 0);
    }
  }
  for (int module = 1; module <= 15; ++module) {
    SCOPED_TRACE(module);
    SetUp();
    g_SelectedModule = module;
    for (ModuleRecord& r : g_EditPreset.modules) r.model = 255;
    g_ClickedControlId = 656;
    Frame();
    PressMergePanel(module, 300, 347, 255);
    DragMergePanel(module, 300, 347, 255);
  }
}

}  // namespace
