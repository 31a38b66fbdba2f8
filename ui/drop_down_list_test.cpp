/*
 * Tests the drop-down lists through their public calls, with the hooks replaced by recorders and
 * drawing sent to a recording canvas. The fixture rebuilds the global lists, records and link
 * state before each test, so a test needs to set only the view, popup, module or control that
 * makes its list the open one. Clicks and moves are given as pixels written out as edge + 23 * row
 * + a few pixels, which ties each expected value to the row geometry. The results are read from
 * the edited byte or word, the shared globals, the pending requests and the recorded drawing
 * operations.
 */
#include "ui/drop_down_list.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/tone_capture.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/link_reset.h"
#include "tests/support/recording_canvas.h"
#include "ui/back_buffer.h"
#include "ui/image_table.h"
#include "ui/ui_state.h"

namespace {

// Collects what the hooks were asked to do and holds the answers they give back. A fresh map has
// no states, and the reading hook inserts a 0 entry for an index it has not seen.
struct HookLog {
  int hides = 0;
  std::vector<int> placed;
  int chooserCalls = 0;
  int chooserResult = 0;
  int loaderResult = 0;
  std::u16string loadedPath;
  std::vector<std::u16string> warnings;
  std::vector<int> waitCursor;
  std::map<int, int> states;
};
// The hooks are plain function pointers, so the lambdas cannot capture the fixture and reach its
// log through this pointer.
HookLog* g_Log = nullptr;

class DropDownListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = HookLog();
    g_Log = &log_;
    // Reset comes before Init because it wipes rectangles and counts as well.
    ResetDropDownLists();
    InitDropDownLists();
    ResetListHooks();
    g_ListHooks.hideValueEditBox = [] { ++g_Log->hides; };
    g_ListHooks.placeValueEditBox = [](int id) { g_Log->placed.push_back(id); };
    g_ListHooks.chooseIrFile = [](std::u16string* names) {
      ++g_Log->chooserCalls;
      // A cancelled choice writes no name, as a chooser returning 0 would leave the array.
      if (g_Log->chooserResult >= 1) names[0] = u"/tmp/ir.wav";
      return g_Log->chooserResult;
    };
    g_ListHooks.loadIrWavFile = [](int32_t*, const std::u16string& path, char* title) {
      g_Log->loadedPath = path;
      title[0] = 'i';
      return g_Log->loaderResult;
    };
    g_ListHooks.showWarning = [](const std::u16string& text, const std::u16string& caption) {
      g_Log->warnings.push_back(caption + u"|" + text);
    };
    g_ListHooks.toneCaptureState = [](int index) { return g_Log->states[index]; };
    g_ListHooks.setToneCaptureState = [](int index, int state) { g_Log->states[index] = state; };
    ResetLinkState();
    ResetLinkHooks();
    // Set after ResetLinkHooks, which would otherwise remove the recorder.
    g_LinkHooks.setWaitCursor = [](int on) { g_Log->waitCursor.push_back(on); };
    ResetTransferState();
    g_EditPreset = PresetRecord();
    g_StagingPreset = PresetRecord();
    g_SystemSettings = SystemSettings();
    g_OutputSettings = OutputSettings();
    g_CtrlSettings = CtrlSettings();
    g_OpenView = 0;
    g_OpenPopup = 0;
    // ModuleComp has no scroll-memory entry, so by default a list is neither a scrolling model
    // list nor narrowed by a scrollbar strip.
    g_SelectedModule = ModuleComp;
    g_ClickedControlId = 0;
    g_HoverControlId = 0;
    g_SelectedCtrlSwitch = 0;
    for (uint8_t& b : g_ToneCapSlotKinds) b = 0;
    for (int& p : g_PanelPages) p = 0;
    g_BackBufferDC = &canvas_;
  }
  void TearDown() override {
    // The canvas belongs to the fixture and dies with it, so the global pointer is dropped first.
    g_BackBufferDC = nullptr;
    // The recorders go before g_Log becomes null, since they use it without a check.
    ResetListHooks();
    ResetLinkHooks();
    ResetLinkState();
    ResetDropDownLists();
    g_OpenView = 0;
    g_OpenPopup = 0;
    g_ClickedControlId = 0;
    g_SelectedModule = 0;
    g_Log = nullptr;
  }
  void OpenModelList(int module) {
    // View 12 together with a module that scrolls is what makes the lists treat the call as a
    // model list.
    g_OpenView = 12;
    g_SelectedModule = module;
  }
  ModuleRecord* Rec(int module) { return ModuleRecordOf(&g_EditPreset, module); }

  HookLog log_;
  RecordingCanvas canvas_;
};

TEST_F(DropDownListTest, TableListsEveryListOnceWithEnoughTexts) {
  int previous = 0;
  for (const ListTableEntry& e : g_ListTable) {
    SCOPED_TRACE(e.list);
    // Strictly rising numbers rule out duplicates. With 124 entries, no 13 and a last number of
    // 125, the table must hold exactly 1 .. 12 and 14 .. 125.
    EXPECT_GT(e.list, previous);
    EXPECT_NE(e.list, 13);
    previous = e.list;
    EXPECT_EQ(ListTableOf(e.list), &e);
    ASSERT_NE(e.items, nullptr);
    // Draw indexes the texts up to itemCount, so a shorter array would be read past its end.
    EXPECT_GE(e.itemsSize, e.itemCount);
    EXPECT_GT(e.itemCount, 0);
  }
  EXPECT_EQ(previous, 125);
  for (int list : {-1, 0, 13, 126, 199, 200}) EXPECT_EQ(ListTableOf(list), nullptr) << list;
}

TEST_F(DropDownListTest, TableCountsMatchWhatTheCatalogueOffers) {
  // Model lists offer what the model selector offers.
  for (int list = 1; list <= 12; ++list) {
    const ListTableEntry* e = ListTableOf(list);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->target, ListTargetModelByte);
    // Model list n belongs to module n + 1: list 5 is the AMP list, module 6.
    EXPECT_EQ(e->module, list + 1);
    EXPECT_EQ(e->items, ModelListOf(list + 1)) << list;
    EXPECT_EQ(e->itemCount, OfferedModelCount(list + 1)) << list;
  }
  struct Case { int list; int offered; const std::u16string* items; };
  const Case cases[] = {
      {14, kMicOffered, g_MicNames},           {16, kSynthWaveformOffered, g_SynthWaveformNames},
      {17, kSynthModeOffered, g_SynthModeNames}, {18, kSynthFilterOffered, g_SynthFilterNames},
      {19, kAmpTubeOffered, g_AmpTubeNames},   {26, kLearningModeOffered, g_LearningModeNames},
      {27, kWahCurveOffered, g_WahCurveNames}, {39, kVolCurveOffered, g_VolCurveNames},
      {62, kOutputSelect2Offered, g_OutputSelectNames2},
      {63, kOutputRoutingOffered, g_OutputRoutingNames},
      {64, kOutputSelectOffered, g_OutputSelectNames},
      {66, kMonoStereoAutoOffered, g_MonoStereoAutoNames},
      {67, CabPointsOffered(0), g_CabPointsNames}, {123, CabPointsOffered(1), g_CabPointsNames},
      {83, kMidiChannelOffered, g_MidiChannelNames}, {101, kMidiChannel2Offered, g_MidiChannelNames2},
      {86, kDigitOffered, g_DigitNames},       {125, kToneCapSlotCount, g_ToneCapSlotNames},
  };
  for (const Case& c : cases) {
    const ListTableEntry* e = ListTableOf(c.list);
    ASSERT_NE(e, nullptr) << c.list;
    EXPECT_EQ(e->itemCount, c.offered) << c.list;
    EXPECT_EQ(e->items, c.items) << c.list;
  }
  // Every list that edits a word has a word to edit in a fresh preset.
  for (const ListTableEntry& e : g_ListTable) {
    bool word = e.target == ListTargetModuleWord || e.target == ListTargetFxLoopWord;
    // Exactly one of the two lookups may answer for a list, which tells the click code whether to
    // use OnClick or OnClickByte. Panel page 0 and CTRL switch 0 from the fixture give the
    // dependent lists a target.
    EXPECT_EQ(ListWordTarget(e.list) != nullptr, word) << e.list;
    EXPECT_EQ(ListByteTarget(e.list) != nullptr, !word) << e.list;
  }
}

TEST_F(DropDownListTest, InitGivesRectanglesRowsAndScrollRanges) {
  struct Row { int list, left, top, right, bottom, items, rows, range; };
  // Rows and range follow from the rectangle and the count. List 83 is 466 - 235 = 231 pixels
  // high, so it has 10 rows, and 17 items leave a range of 7.
  const Row rows[] = {
      {1, 434, 170, 695, 403, 10, 10, 0},   {3, 434, 170, 715, 748, 40, 25, 15},
      {4, 434, 170, 715, 748, 31, 25, 6},   {5, 434, 170, 715, 748, 108, 25, 83},
      {6, 434, 170, 715, 748, 63, 25, 38},  {7, 434, 240, 695, 312, 3, 3, 0},
      {8, 434, 170, 715, 748, 50, 25, 25},  {10, 434, 170, 715, 748, 35, 25, 10},
      {11, 434, 170, 695, 495, 14, 14, 0},  {14, 208, 254, 425, 740, 21, 21, 0},
      {19, 609, 270, 826, 546, 12, 12, 0},  {62, 393, 148, 652, 195, 2, 2, 0},
      {63, 434, 220, 652, 313, 4, 4, 0},    {64, 360, 137, 611, 184, 2, 2, 0},
      {83, 517, 235, 713, 466, 17, 10, 7},  {86, 426, 119, 480, 319, 8, 8, 0},
      {99, 682, 176, 736, 376, 8, 8, 0},    {100, 679, 299, 733, 499, 8, 8, 0},
      {101, 517, 235, 713, 466, 16, 10, 6}, {102, 312, 190, 417, 512, 14, 14, 0},
      {108, 312, 272, 417, 594, 14, 14, 0}, {109, 607, 318, 832, 367, 2, 2, 0},
      {122, 426, 361, 650, 412, 2, 2, 0},   {123, 421, 321, 638, 367, 2, 2, 0},
      {124, 429, 461, 646, 507, 2, 2, 0},   {125, 494, 100, 731, 448, 50, 15, 35},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.list);
    const DropDownList& l = g_DropDownLists[r.list];
    // The record is packed, so its fields may be misaligned and cannot be bound to the references
    // the macro takes; the unary plus makes a plain copy.
    EXPECT_EQ(+l.left, r.left);
    EXPECT_EQ(+l.top, r.top);
    EXPECT_EQ(+l.right, r.right);
    EXPECT_EQ(+l.bottom, r.bottom);
    EXPECT_EQ(+l.itemCount, r.items);
    EXPECT_EQ(+l.visibleRows, r.rows);
    EXPECT_EQ(+l.scrollRange, r.range);
    EXPECT_EQ(+l.scrollable, r.range > 0 ? 1 : 0);
    EXPECT_EQ(+l.hoverRow, kNoHoverRow);
  }
  // Only the long model lists, the MIDI lists and the slot chooser scroll.
  for (const ListTableEntry& e : g_ListTable) {
    bool scrolls = e.list == 3 || e.list == 4 || e.list == 5 || e.list == 6 || e.list == 8 ||
                   e.list == 10 || e.list == 83 || e.list == 101 || e.list == 125;
    EXPECT_EQ(+g_DropDownLists[e.list].scrollable, scrolls ? 1 : 0) << e.list;
  }
  // Numbers outside the table keep the state that Reset gave them.
  for (int list : {0, 13, 126, 199}) EXPECT_EQ(+g_DropDownLists[list].itemCount, 0) << list;
}

TEST_F(DropDownListTest, WheelStopsAtTheEndsOfTheScrollRange) {
  struct Case { int list, module, memory, stop; };
  const Case cases[] = {{5, ModuleAmp, 2, 83}, {3, ModuleFxA, 0, 15}, {6, ModuleCab, 3, 38},
                        {8, ModuleToneCap, 4, 25}, {10, ModuleFxB, 5, 10}, {4, ModuleDsOd, 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    OpenModelList(c.module);
    // Scroll steps from the shared offset, which still belongs to the previous list until it is
    // set or a draw reloads it.
    g_ListScroll = 0;
    DropDownList& l = g_DropDownLists[c.list];
    // 200 steps are more than the longest range of 83, so the offset has to stop at the limit by
    // itself.
    for (int i = 0; i < 200; ++i) l.Scroll(-120);
    EXPECT_EQ(g_ListScroll, c.stop);
    EXPECT_EQ(g_ListScrollMemory[c.memory], c.stop);
    l.Scroll(120);
    // One step back moves at once: the extra steps at the end were dropped, not counted.
    EXPECT_EQ(g_ListScrollMemory[c.memory], c.stop - 1);
    for (int i = 0; i < 200; ++i) l.Scroll(120);
    EXPECT_EQ(g_ListScroll, 0);
    EXPECT_EQ(g_ListScrollMemory[c.memory], 0);
  }
  // A list with exactly as many items as rows does not move.
  OpenModelList(ModuleDelay);
  g_ListScroll = 0;
  // List 11 has 14 items in 14 rows, so it is not scrollable.
  g_DropDownLists[11].Scroll(-120);
  EXPECT_EQ(g_ListScroll, 0);
}

TEST_F(DropDownListTest, MidiListsRememberTheirOffsetClampedInModeOne) {
  g_ClickedControlId = 692;
  g_MidiListMode = 0;
  g_ListScroll = 0;
  for (int i = 0; i < 20; ++i) g_DropDownLists[83].Scroll(-1);
  // In mode 0 the 17-item list may use its full range of 17 - 10 = 7.
  EXPECT_EQ(g_ListScrollMemory[6], 7);
  g_MidiListMode = 1;
  g_DropDownLists[101].Draw(&canvas_, g_MidiChannelNames2, 0);
  EXPECT_EQ(g_ListScroll, 6);  // the remembered 7 is clamped for list 101
  const DrawOp* thumb = canvas_.FindImage(60);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->left, 713 - 16);
  // Six steps of 30 pixels put the thumb 180 below the list's top edge.
  EXPECT_EQ(thumb->top, 235 + 180);
  EXPECT_NE(canvas_.FindText(u"7"), nullptr);   // first shown item 6 is "7"
  EXPECT_EQ(canvas_.FindText(u"6"), nullptr);
}

TEST_F(DropDownListTest, SlotChooserKeepsItsWheelOffset) {
  g_OpenPopup = 2041;
  g_SelectedModule = ModuleComp;
  DropDownList& l = g_DropDownLists[125];
  // Drawn first so that g_ListScroll starts from the chooser's own memory, which is 0 here.
  l.Draw(&canvas_, g_ToneCapSlotNames, 0);
  for (int i = 0; i < 50; ++i) l.Scroll(-120);
  // 50 slots in 15 rows leave 35 as the last offset.
  EXPECT_EQ(g_ListScrollMemory[7], 35);
  canvas_.Clear();
  l.Draw(&canvas_, g_ToneCapSlotNames, 0);
  // The offset has to survive a redraw, because Draw takes it from memory and not from the last
  // wheel step.
  EXPECT_EQ(g_ListScroll, 35);
  // Row 0 now is slot 35: a click there stores 35.
  uint8_t model = 0;
  EXPECT_TRUE(l.OnClickByte(500, 100 + 10, &model));
  EXPECT_EQ(model, 35);
}

TEST_F(DropDownListTest, HitTestRowsAndTheScrollbarStrip) {
  struct Case { int list, module, view, x, y; bool hit; int row; };
  const Case cases[] = {
      {1, ModuleComp, 12, 500, 173, true, 0},   {1, ModuleComp, 12, 500, 172, false, 255},
      {1, ModuleComp, 12, 500, 195, true, 0},   {1, ModuleComp, 12, 500, 196, true, 1},
      {1, ModuleComp, 12, 694, 196, true, 1},   {1, ModuleComp, 12, 695, 196, false, 255},
      {5, ModuleAmp, 12, 694, 196, true, 1},    {5, ModuleAmp, 12, 695, 196, false, 255},
      {5, ModuleAmp, 12, 700, 196, false, 255}, {5, ModuleAmp, 12, 690, 747, true, 24},
      {125, ModuleCab, 0, 700, 110, true, 0},   {125, ModuleComp, 0, 720, 110, true, 0},
      {83, ModuleComp, 349, 712, 240, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.list << " " << c.x << "," << c.y);
    g_OpenView = c.view;
    // The slot chooser is recognised by its popup and not by the view, which is 0 in its cases.
    g_OpenPopup = c.list == 125 ? 2041 : 0;
    g_SelectedModule = c.module;
    DropDownList& l = g_DropDownLists[c.list];
    EXPECT_EQ(l.HitTest(static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y)), c.hit);
    EXPECT_EQ(+l.hoverRow, c.row);
  }
}

TEST_F(DropDownListTest, IconHoverOfCabAndToneCapLists) {
  OpenModelList(ModuleCab);
  DropDownList& cab = g_DropDownLists[6];
  // y is 226, inside the icon band 221 .. 237 of row 2, so the load icon code is 2 + 1.
  cab.HitTest(715 - 50, 170 + 23 * 2 + 10);
  EXPECT_EQ(g_CabSlotIconHover, 3);
  cab.HitTest(715 - 30, 170 + 23 * 2 + 10);
  // The clear icon of the same row is 2 + 26.
  EXPECT_EQ(g_CabSlotIconHover, 28);
  // y 238 is just below the band of row 2, and row 3's band starts at 244. The code must fall back
  // to 0 although the pointer is still in the list.
  cab.HitTest(715 - 30, 170 + 23 * 2 + 22);  // between the icon bands
  EXPECT_EQ(g_CabSlotIconHover, 0);

  OpenModelList(ModuleToneCap);
  g_DropDownLists[8].HitTest(715 - 30, 170 + 23 * 4 + 6);
  EXPECT_EQ(g_ToneCapSlotIconHover, 5);
  // 324 plus visible row 4.
  EXPECT_EQ(g_HoverControlId, 328);
}

TEST_F(DropDownListTest, WordRowsEndBeforeByteRows) {
  // List 21 (DELAY word 10): 430, 316, 655, 362.
  DropDownList& l = g_DropDownLists[21];
  g_OpenView = 105;
  struct Case { int y; int word; int byte; };
  // Column two is the row stored by OnClick, column three the one by OnClickByte; -1 means nothing
  // stored. At 316 + 24 = 340 the word click is past its row 0, which ends at 338, while the byte
  // click is still in row 0, which runs to 341.
  const Case cases[] = {
      {316 + 3, -1, 0},  {316 + 4, 0, 0},   {316 + 22, 0, 0}, {316 + 23, -1, 0},
      {316 + 24, -1, 0}, {316 + 26, -1, 1}, {316 + 27, 1, 1}, {316 + 25, -1, 0}, {361, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    // 77 is no row of this list, so finding it afterwards shows that nothing was stored.
    uint16_t word = 77;
    // True even where no row is hit: a click inside the rectangle is taken in either case.
    EXPECT_TRUE(l.OnClick(500, static_cast<uint16_t>(c.y), &word));
    EXPECT_EQ(word, c.word < 0 ? 77 : c.word);
    uint8_t byte = 77;
    EXPECT_TRUE(l.OnClickByte(500, static_cast<uint16_t>(c.y), &byte));
    EXPECT_EQ(byte, c.byte);
  }
  uint16_t word = 5;
  // x 430 is the left edge and y 362, below, the bottom edge; both count as outside.
  EXPECT_FALSE(l.OnClick(430, 330, &word));
  EXPECT_FALSE(l.OnClick(500, 362, &word));
  EXPECT_EQ(word, 5);
}

TEST_F(DropDownListTest, ByteListsStoreTheirOwnValues) {
  struct Case { int list, popup, clicked, ctrlState, colourState, y; int stored; };
  // The popup, clicked control and state columns select the case that OnClickByte takes; y is
  // written as list top plus an offset into the row.
  const Case cases[] = {
      {64, 470, 0, 0, 0, 137 + 10, 1},                 // GLOBAL EQ output: row + 1
      {64, 470, 0, 0, 0, 137 + 30, 2},
      {102, 0, 416, 0, 0, 190 + 10, 0},                // CTRL modules: NA
      {102, 0, 416, 0, 0, 190 + 23 * 1 + 10, 2},       // COMP
      {102, 0, 416, 0, 0, 190 + 23 * 12 + 10, 13},     // REVERB
      {102, 0, 416, 0, 0, 190 + 23 * 13 + 10, 15},     // FXLOOP
      {86, 0, 2001, 0, 1, 119 + 25 * 7 + 1, 7},        // colour rows are 25 high
      {86, 0, 2001, 0, 1, 119 + 24, 0},
      {62, 432, 0, 0, 0, 148 + 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.list << " y " << c.y);
    // Clears the open marks of the previous case, since a colour mark left over would take the
    // click before the CTRL or plain case.
    ResetDropDownLists();
    InitDropDownLists();
    g_OpenPopup = c.popup;
    g_ClickedControlId = c.clicked;
    if (c.ctrlState) g_CtrlModuleListState[0] = 1;
    // Set by hand because no draw runs here; normally Draw leaves this mark for the click.
    if (c.list == 102) g_CtrlModuleListState[0] = 1;
    if (c.colourState) g_ColourListState[0] = 1;
    DropDownList& l = g_DropDownLists[c.list];
    uint8_t byte = 99;
    EXPECT_TRUE(l.OnClickByte(static_cast<uint16_t>(l.left + 5), static_cast<uint16_t>(c.y), &byte));
    EXPECT_EQ(byte, c.stored);
    EXPECT_EQ(+l.clicked, 1);
  }
}

TEST_F(DropDownListTest, ModelListClicksRowsStripAndOutside) {
  OpenModelList(ModuleAmp);
  // The click reads this entry directly, so no draw is needed: row 2 at offset 40 is item 42.
  g_ListScrollMemory[2] = 40;
  DropDownList& l = g_DropDownLists[5];
  uint8_t model = 3;
  EXPECT_TRUE(l.OnClickByte(500, 170 + 23 * 2 + 10, &model));
  EXPECT_EQ(model, 42);
  // lastRow keeps the visible row and not the item.
  EXPECT_EQ(+l.lastRow, 2);
  EXPECT_EQ(log_.hides, 1);
  // The scrollbar strip: taken, nothing stored.
  model = 3;
  // x 705 lies in the strip between 695 and 715 and outside both icon columns.
  EXPECT_TRUE(l.OnClickByte(705, 300, &model));
  EXPECT_EQ(model, 3);
  // AMP icon columns: taken, no model, no request.
  EXPECT_TRUE(l.OnClickByte(715 - 50, 300, &model));
  EXPECT_TRUE(l.OnClickByte(715 - 30, 300, &model));
  EXPECT_EQ(model, 3);
  EXPECT_EQ(GetPendingRequest(17), 0);
  EXPECT_EQ(GetPendingRequest(18), 0);
  EXPECT_EQ(log_.chooserCalls, 0);
  // Outside.
  EXPECT_FALSE(l.OnClickByte(300, 300, &model));
}

TEST_F(DropDownListTest, CabLoadColumnOpensTheChooserOnUserSlotsOnly) {
  OpenModelList(ModuleCab);
  g_ListScrollMemory[3] = 30;  // row 13 shows item 43, the first user slot
  DropDownList& l = g_DropDownLists[6];
  uint8_t model = 0;
  const uint16_t loadX = 715 - 50;
  // Factory row: nothing chosen, true.
  EXPECT_TRUE(l.OnClickByte(loadX, 170 + 23 * 12 + 10, &model));
  EXPECT_EQ(log_.chooserCalls, 0);
  EXPECT_EQ(g_UserSlotNumber.load(), 0);

  // Cancelled chooser.
  log_.chooserResult = 0;
  EXPECT_TRUE(l.OnClickByte(loadX, 170 + 23 * 13 + 10, &model));
  EXPECT_EQ(log_.chooserCalls, 1);
  // Item 43 is slot 44. The number is stored before the chooser opens, so it stays even after a
  // cancel.
  EXPECT_EQ(g_UserSlotNumber.load(), 44);
  EXPECT_EQ(g_UploadFileCount.load(), 0);
  EXPECT_EQ(GetPendingRequest(18), 0);

  // One file that does not load: the notice, false, no request.
  log_.chooserResult = 1;
  log_.loaderResult = 0;
  // A failed load of a single file is the one case in which a click inside this column returns
  // false.
  EXPECT_FALSE(l.OnClickByte(loadX, 170 + 23 * 13 + 10, &model));
  ASSERT_EQ(log_.warnings.size(), 1u);
  EXPECT_EQ(log_.warnings[0], u"Warning|Wrong file format!\r\nPlease check compatibility of IR file");
  EXPECT_EQ(GetPendingRequest(18), 0);

  // One file that loads: kind 6, the busy lock, request 18 from the first
  // part of the first file, wherever an earlier chain left the cursor.
  log_.loaderResult = 1;
  // Leftover values from an imagined earlier transfer; the new upload has to start from its own.
  g_TransferPercent.store(50);
  g_TransferCursor[0].store(100);
  g_TransferCursor[1].store(3);
  EXPECT_TRUE(l.OnClickByte(loadX, 170 + 23 * 14 + 10, &model));
  EXPECT_EQ(log_.loadedPath, u"/tmp/ir.wav");
  EXPECT_EQ(g_UserSlotNumber.load(), 45);
  EXPECT_EQ(g_UploadKind.load(), 6);
  EXPECT_EQ(g_UploadFileCount.load(), 1);
  EXPECT_EQ(g_TransferPercent.load(), 0);
  EXPECT_EQ(g_UploadFileTitle[0], 'i');
  EXPECT_EQ(log_.waitCursor, std::vector<int>{1});
  EXPECT_EQ(GetPendingRequest(18), 1);
  EXPECT_EQ(g_TransferCursor[0].load(), 0);
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
  // None of the icon clicks so far may have chosen a cabinet.
  EXPECT_EQ(model, 0);

  // Clear column on a user slot, once the upload has ended: request 17
  // without a question, for CAB (list 5) slot 51, under the busy lock.
  ResetTransferChain();
  log_.waitCursor.clear();
  EXPECT_TRUE(l.OnClickByte(715 - 30, 170 + 23 * 20 + 10, &model));
  EXPECT_EQ(GetPendingRequest(17), 1);
  EXPECT_EQ(g_TransferCursor[0].load(), ModuleCab - 1);
  // Row 20 at offset 30 is item 50, which is slot 51.
  EXPECT_EQ(g_TransferCursor[1].load(), 51);
  EXPECT_EQ(log_.waitCursor, std::vector<int>{1});
}

TEST_F(DropDownListTest, ToneCapSlotChangeFollowsTheSlotsKind) {
  OpenModelList(ModuleToneCap);
  DropDownList& l = g_DropDownLists[8];
  ModuleRecord* tc = Rec(ModuleToneCap);
  // kindRow is the kind whose flag is set for slot 7, with -1 for an empty slot; word6 is the
  // expected active word.
  struct Case { int kindRow; int expectKind; std::vector<std::pair<int, int>> states; int word6; };
  const Case cases[] = {
      {0, 0, {{0, 2}, {1, 2}}, 0},
      {1, 1, {{4, 0}, {6, 2}, {5, 2}, {7, 0}}, 0},
      {2, 2, {{8, 2}}, 0},
      {-1, 0, {{0, 0}, {1, 0}, {2, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kindRow);
    for (uint8_t& b : g_ToneCapSlotKinds) b = 0;
    // The flags lie 50 per kind, so slot 7 of kind 2 is entry 107.
    if (c.kindRow >= 0) g_ToneCapSlotKinds[c.kindRow * 50 + 7] = 1;
    log_.states.clear();
    tc->model = 2;
    // 9 is no valid kind, so the check below proves that the click wrote the word even when the
    // result is 0.
    tc->words[5] = 9;
    tc->words[6] = 1;
    // The target is the model byte itself, as in the editor's table, so the code must compare the
    // old model before storing the new one.
    EXPECT_TRUE(l.OnClickByte(500, 170 + 23 * 7 + 10, &tc->model));
    EXPECT_EQ(tc->model, 7);
    EXPECT_EQ(tc->words[5], c.expectKind);
    EXPECT_EQ(tc->words[6], c.word6);
    for (auto [index, state] : c.states) EXPECT_EQ(log_.states[index], state) << index;
  }
  // An Active entry at 2 keeps word 6 and sets state 5 to 0 for kind 1.
  for (uint8_t& b : g_ToneCapSlotKinds) b = 0;
  g_ToneCapSlotKinds[50 + 7] = 1;
  log_.states.clear();
  // Entry 9 belongs to kind 2, yet it counts when the slot is of kind 1: any of entries 2, 7 and 9
  // at 2 keeps the active word.
  log_.states[9] = 2;
  tc->model = 2;
  tc->words[6] = 1;
  l.OnClickByte(500, 170 + 23 * 7 + 10, &tc->model);
  EXPECT_EQ(tc->words[6], 1);
  EXPECT_EQ(log_.states[5], 0);
  // The slot that is already the model changes nothing.
  log_.states.clear();
  tc->words[5] = 2;
  l.OnClickByte(500, 170 + 23 * 7 + 10, &tc->model);
  EXPECT_EQ(tc->words[5], 2);
  // The reading hook would insert entries too, so an empty map shows that the states were neither
  // written nor looked at.
  EXPECT_TRUE(log_.states.empty());
}

TEST_F(DropDownListTest, ToneCapRenameColumnStartsTheRename) {
  OpenModelList(ModuleToneCap);
  g_ListScrollMemory[4] = 10;
  DropDownList& l = g_DropDownLists[8];
  ModuleRecord* tc = Rec(ModuleToneCap);
  // Offset 10 plus row 3 is item 13, so the rename below starts on the slot that is already the
  // model.
  tc->model = 13;
  tc->words[5] = 1;
  EXPECT_TRUE(l.OnClickByte(715 - 30, 170 + 23 * 3 + 10, &tc->model));
  EXPECT_EQ(tc->model, 13);       // same slot: only the rename
  EXPECT_EQ(tc->words[5], 1);
  EXPECT_EQ(g_RenamedToneCapSlot, 14);
  EXPECT_EQ(g_UserSlotNumber.load(), 14);
  // The control follows the visible row, 324 + 3, while the slot number above follows the item, 13
  // + 1.
  EXPECT_EQ(g_ClickedControlId, 327);
  EXPECT_EQ(g_ListScrollbarEnabled, 0);
  EXPECT_EQ(+l.scrollable, 0);
  EXPECT_EQ(log_.placed, std::vector<int>{327});
  // The wheel no longer scrolls it; a click outside gives it back.
  g_ListScroll = 10;
  l.Scroll(-120);
  EXPECT_EQ(g_ListScroll, 10);
  // Returns false because the point is outside, but still has to end the frozen state.
  EXPECT_FALSE(l.OnClickByte(100, 100, &tc->model));
  EXPECT_EQ(+l.scrollable, 1);
  EXPECT_EQ(g_ListScrollbarEnabled, 1);
  // Another slot switches the kind first.
  g_ToneCapSlotKinds[2 * 50 + 11] = 1;
  EXPECT_TRUE(l.OnClickByte(715 - 30, 170 + 23 * 1 + 10, &tc->model));
  // Row 1 at offset 10 is slot 11. Its flag is in the third group, so the kind becomes 2 before
  // the rename starts.
  EXPECT_EQ(tc->model, 11);
  EXPECT_EQ(tc->words[5], 2);
  EXPECT_EQ(g_RenamedToneCapSlot, 12);
}

TEST_F(DropDownListTest, KindListResetsTheNewKindsStates) {
  g_OpenView = 112;
  ModuleRecord* tc = Rec(ModuleToneCap);
  tc->words[5] = 0;
  DropDownList& l = g_DropDownLists[26];  // 124, 245, 341, 314
  // The target is the very word that decides whether the kind changed, so the old value has to be
  // read before the store.
  EXPECT_TRUE(l.OnClick(200, 245 + 23 + 10, &tc->words[5]));
  EXPECT_EQ(tc->words[5], 1);
  // Entry 5 is the one state of kind 1 that starts at 2; the rest start at 0.
  EXPECT_EQ(log_.states[5], 2);
  EXPECT_EQ(log_.states[4], 0);
  log_.states.clear();
  EXPECT_TRUE(l.OnClick(200, 245 + 23 + 10, &tc->words[5]));
  EXPECT_TRUE(log_.states.empty());  // same kind: nothing reset
}

TEST_F(DropDownListTest, DrawPlainListHighlightsAndTexts) {
  g_OpenView = 105;
  DropDownList& l = g_DropDownLists[21];  // 430, 316, 655, 362
  l.hoverRow = 0;
  l.Draw(&canvas_, g_MonoStereoNames, 1);
  const auto fills = canvas_.OfKind(DrawOpKind::Fill);
  // Background, hover and current, in painting order. Rows without a highlight get no fill of
  // their own.
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].colour, kListPanelBackground);
  EXPECT_EQ(fills[1].colour, kListHoverFill);
  EXPECT_EQ(fills[1].top, 319);
  // A plain list has no scrollbar strip, so the highlight runs to the right edge.
  EXPECT_EQ(fills[1].right, 655);
  EXPECT_EQ(fills[2].colour, kListCurrentFill);
  // Row 1 starts at 316 + 23 and its fill 3 pixels lower; it ends at 316 + 46 = 362.
  EXPECT_EQ(fills[2].top, 342);
  EXPECT_EQ(fills[2].bottom, 362);
  const auto texts = canvas_.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].text, g_MonoStereoNames[1]);
  EXPECT_EQ(texts[1].left, 434);
  // Text is placed at the lower edge of its row: 316 + 23 + 23.
  EXPECT_EQ(texts[1].top, 362);

  // A value outside the rows: no current highlight.
  canvas_.Clear();
  l.hoverRow = kNoHoverRow;
  l.Draw(&canvas_, g_MonoStereoNames, 5);
  EXPECT_EQ(canvas_.OfKind(DrawOpKind::Fill).size(), 1u);
}

TEST_F(DropDownListTest, DrawCabModelListWithThumbAndSlotIcons) {
  OpenModelList(ModuleCab);
  g_ListScrollMemory[3] = 30;
  // The hover code is the visible row plus 1, so 14 means row 13.
  g_CabSlotIconHover = 14;   // load icon of row 13 hovered
  DropDownList& l = g_DropDownLists[6];
  l.Draw(&canvas_, g_CabModelNames, 31);
  const DrawOp* thumb = canvas_.FindImage(60);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->top, 170 + static_cast<int>(30 * 13.8f));
  int loads = 0, clears = 0, hovered = 0;
  for (const DrawOp& op : canvas_.Images()) {
    if (op.imageId == 211) ++loads;
    if (op.imageId == 213) ++clears;
    if (op.imageId == 210) {
      ++hovered;
      EXPECT_EQ(op.top, 170 + 23 * 13 + 5);
    }
  }
  // The hovered row uses image 210 in place of 211, so the two counts together give the 12 user
  // rows in view.
  EXPECT_EQ(loads + hovered, 12);  // rows 13 .. 24 show items 43 .. 54
  EXPECT_EQ(clears, 12);
  EXPECT_EQ(hovered, 1);
  const auto fills = canvas_.OfKind(DrawOpKind::Fill);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[1].top, 170 + 23 + 3);  // value 31 is row 1
  // The fill stops at 715 - 20 and leaves the scrollbar strip free.
  EXPECT_EQ(fills[1].right, 695);
  EXPECT_EQ(canvas_.Texts().front().text, g_CabModelNames[30]);
}

TEST_F(DropDownListTest, DrawColourListMarksItOpen) {
  g_OpenView = 5;
  g_ClickedControlId = 2003;
  g_DropDownLists[88].Draw(&canvas_, g_DigitNames, 3);
  // Control 2003 is entry 2, counted from 2001.
  EXPECT_EQ(g_ColourListState[2], 1);
  const auto fills = canvas_.OfKind(DrawOpKind::Fill);
  // One background and eight colour rows. The value 3 adds no highlight and the digit texts passed
  // in are not drawn.
  ASSERT_EQ(fills.size(), 9u);
  EXPECT_EQ(fills[0].colour, kListPageBackground);
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(fills[r + 1].colour, g_ListColours[r]);
    EXPECT_EQ(fills[r + 1].top, 119 + 25 * r);
  }
  EXPECT_TRUE(canvas_.Texts().empty());

  canvas_.Clear();
  g_ClickedControlId = 418;
  g_OpenView = 6;
  g_DropDownLists[104].Draw(&canvas_, g_AssignTargetModuleNames, 0);
  // Control 418 is entry 2 of the CTRL lists, counted from 416.
  EXPECT_EQ(g_CtrlModuleListState[2], 1);
  EXPECT_EQ(canvas_.Texts().size(), 14u);
}

TEST_F(DropDownListTest, TargetsFollowTheRecordsState) {
  ASSERT_EQ(ListWordTarget(21), &Rec(ModuleDelay)->words[10]);
  // The page of the SYNTH panel picks the voice, so the same list number now leads to another
  // word; on page 3 it leads to none.
  g_PanelPages[10] = 2;
  EXPECT_EQ(ListWordTarget(16), &Rec(ModuleSynth)->words[20]);
  EXPECT_EQ(ListWordTarget(18), &Rec(ModuleSynth)->words[24]);
  g_PanelPages[10] = 3;
  EXPECT_EQ(ListWordTarget(17), nullptr);
  EXPECT_EQ(ListWordTarget(65), &g_EditPreset.fxLoop.loopMode);
  EXPECT_EQ(ListWordTarget(66), &g_EditPreset.fxLoop.outputMode);
  EXPECT_EQ(ListWordTarget(5), nullptr);

  EXPECT_EQ(ListByteTarget(5), &Rec(ModuleAmp)->model);
  EXPECT_EQ(ListByteTarget(62), &g_SystemSettings.systemOutput);
  g_SystemSettings.systemOutput = 1;
  EXPECT_EQ(ListByteTarget(63), &g_SystemSettings.general[5]);
  g_SystemSettings.systemOutput = 200;  // out of range: read as output 2
  EXPECT_EQ(ListByteTarget(63), &g_SystemSettings.general[5]);
  EXPECT_EQ(ListByteTarget(83), &g_SystemSettings.general[31]);
  EXPECT_EQ(ListByteTarget(101), &g_SystemSettings.general[34]);
  EXPECT_EQ(ListByteTarget(99), &g_SystemSettings.general[30]);
  EXPECT_EQ(ListByteTarget(64), &g_OutputSettings.eqOutput);
  g_SelectedCtrlSwitch = 3;
  EXPECT_EQ(ListByteTarget(100), &g_EditPreset.ctrl.switchColour[3]);
  // The source decides which record the colour belongs to: 0 the preset, 1 the CTRL settings, and
  // another value none.
  g_CtrlSettings.switchSource[3] = 1;
  EXPECT_EQ(ListByteTarget(100), &g_CtrlSettings.switchColour[3]);
  g_CtrlSettings.switchSource[3] = 4;
  EXPECT_EQ(ListByteTarget(100), nullptr);
  EXPECT_EQ(ListByteTarget(107), &g_EditPreset.ctrl.moduleList[3][5]);
  // A switch number out of range has to give null and not an address past the arrays.
  g_SelectedCtrlSwitch = 9;
  EXPECT_EQ(ListByteTarget(107), nullptr);
  EXPECT_EQ(ListByteTarget(125), &ModuleRecordOf(&g_StagingPreset, ModuleToneCap)->model);

  // The reverse of the click mapping: stored 2 is row 1 in the output list, and module 15 is row
  // 13 because no row stands for 14.
  EXPECT_EQ(ListShownValue(64, 2), 1);
  EXPECT_EQ(ListShownValue(103, 15), 13);
  EXPECT_EQ(ListShownValue(103, 13), 12);
  EXPECT_EQ(ListShownValue(103, 0), 0);
  EXPECT_EQ(ListShownValue(21, 1), 1);
}

}  // namespace
