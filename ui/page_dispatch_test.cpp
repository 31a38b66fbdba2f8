/*
 * Runs DrawPage and DrawPageList against recorders that stand in for the page painters and the
 * list widget, then checks which page, list, image or text was asked for and what is left in the
 * stored word. A case sets the globals it depends on, draws once and reads the records back.
 * Table-driven tests call SetUp again for each case, because the records would otherwise add up
 * and the size checks would fail. The last fixture puts the real list widget back and checks the
 * rectangles it fills.
 */
#include "ui/page_dispatch.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/option_lists.h"
#include "ui/drop_down_list.h"
#include "ui/painter_test_fixture.h"

namespace {

class PageDispatchTest : public PainterTest {};

TEST_F(PageDispatchTest, PagesByOpenView) {
  struct Case {
    int view;
    const char* page;
  };
  // Views 110 and 111 lie between the module list views 109 and 112, and 2038 follows the TONE CAP
  // overlays 2035 to 2037, so these cases pin the gaps and edges of the ranges where nothing may
  // be drawn.
  const Case cases[] = {{5, "SYSTEM"}, {6, "CTRL"}, {7, "GLOBAL EQ"}, {8, "EXP"},
                        {349, "MIDI"}, {371, "LOOPER"}, {0, nullptr}, {4, nullptr},
                        {9, nullptr},  {110, nullptr}, {111, nullptr}, {2038, nullptr}};
  for (const Case& c : cases) {
    SetUp();
    DrawPage(c.view);
    if (c.page) {
      // An ASSERT leaves the whole test at the first failure, which keeps the next line from
      // reading element 0 of an empty record.
      ASSERT_EQ(RecordedPages().size(), 1u) << c.view;
      EXPECT_EQ(RecordedPages()[0], c.page);
    } else {
      EXPECT_TRUE(RecordedPages().empty()) << c.view;
    }
    if (!c.page) {
      EXPECT_TRUE(RecordedLists().empty()) << c.view;
      // For a view without a page even the raw drawing record must stay empty, so a stray image or
      // text is caught as well as a stray page or list.
      EXPECT_TRUE(rec_.Ops().empty()) << c.view;
    }
  }
}

TEST_F(PageDispatchTest, ModuleViewListsOpenTheirListWithTheStoredWord) {
  struct Case {
    int view;
    int module;
    int word;
    int list;
    int items;
    const std::u16string* texts;
  };
  // Each row ties a view to the module and word index it shows, the list number it opens and the
  // item count that limits it. The columns are literal numbers rather than lookups, so a wrong
  // entry in the production tables can't hide itself.
  const Case cases[] = {
      {52, ModuleCab, 0, 14, 21, g_MicNames},
      {53, ModuleCab, 3, 15, 21, g_MicNames},
      {101, ModuleSynth, 5, 17, 3, g_SynthModeNames},
      {103, ModuleAmp, 5, 19, 12, g_AmpTubeNames},
      {104, ModuleAmp, 4, 20, 2, g_AmpModeNames},
      {105, ModuleDelay, 10, 21, 2, g_MonoStereoNames},
      {106, ModuleDelay, 16, 22, 2, g_MonoStereoNames},
      {109, ModuleDelay, 6, 25, 2, g_MonoStereoNames},
      {112, ModuleToneCap, 5, 26, 3, g_LearningModeNames},
      {113, ModuleWah, 4, 27, 4, g_WahCurveNames},
      {119, ModuleFxA, 7, 33, 2, g_MonoStereoNames},
      {124, ModuleFxB, 7, 38, 2, g_MonoStereoNames},
      {125, ModuleVol, 3, 39, 3, g_VolCurveNames},
      {133, ModuleReverb, 11, 47, 2, g_ReverbQualityNames},
      {147, ModuleReverb, 11, 61, 2, g_ReverbQualityNames},
      {372, ModuleDelay, 4, 69, 2, g_DelayTrailNames},
      {380, ModuleDelay, 18, 77, 2, g_DelayTrailNames},
      {390, ModuleDelay, 6, 84, 2, g_DelayTrailNames},
      {399, ModuleReverb, 8, 68, 2, g_ReverbTrailNames},
      {2021, ModuleDelay, 5, 109, 2, g_DelayTrailNames},
      {2031, ModuleReverb, 12, 119, 2, g_DelayTrailNames},
      {2034, ModuleReverb, 11, 122, 2, g_DelayTrailNames},
  };
  for (const Case& c : cases) {
    // Tries the first item, the last item, one past the end, and two values that don't fit the
    // byte in which a list receives its current item. With the 21 items of view 52, a stored 20
    // stays 20, while 21, 300 and 0xFFFF all become 20.
    for (int stored : {0, c.items - 1, c.items, 300, 0xFFFF}) {
      SetUp();
      // ModuleId counts from 1 and the modules array from 0, hence the minus one. The reference is
      // kept so that the same word can be read again after drawing.
      uint16_t& word = g_EditPreset.modules[c.module - 1].words[c.word];
      word = static_cast<uint16_t>(stored);
      DrawPage(c.view);
      int shown = stored > c.items - 1 ? c.items - 1 : stored;
      // The limit must be written back to the preset, not just applied to the value that is shown.
      EXPECT_EQ(word, shown) << c.view << " stored " << stored;
      ASSERT_EQ(RecordedLists().size(), 1u) << c.view;
      EXPECT_EQ(RecordedLists()[0].list, c.list) << c.view;
      // This compares addresses: the list must be handed the very array named in the case, not
      // another one with equal texts.
      EXPECT_EQ(RecordedLists()[0].items, c.texts) << c.view;
      EXPECT_EQ(RecordedLists()[0].value, shown) << c.view;
      EXPECT_EQ(ModulePageListOf(c.view), c.list);
    }
  }
}

// Every module-page view lowers and shows the very word that a click on its
// list stores into, with the list's own texts and row count.
TEST_F(PageDispatchTest, EveryModuleViewListAgreesWithTheListTable) {
  // Together with the loops below this gives 81 views. 110 and 111 are left out because they open
  // no list.
  std::vector<int> views = {52, 53, 321, 322, 323, 390, 399};
  for (int v = 100; v <= 109; ++v) views.push_back(v);
  for (int v = 112; v <= 147; ++v) views.push_back(v);
  for (int v = 372; v <= 385; ++v) views.push_back(v);
  for (int v = 2021; v <= 2034; ++v) views.push_back(v);
  for (int view : views) {
    SetUp();
    // The list is asked for after SetUp because the answer for some views depends on the current
    // page, model and trail state.
    int list = ModulePageListOf(view);
    ASSERT_GT(list, 0) << view;
    const ListTableEntry* e = ListTableOf(list);
    ASSERT_NE(e, nullptr) << view;
    // The expected word comes from the click side, so drawing and storing are checked against each
    // other instead of against a literal index.
    uint16_t* word = ListWordTarget(list);
    ASSERT_NE(word, nullptr) << view;
    *word = 0xFFFF;
    DrawPage(view);
    EXPECT_EQ(*word, e->itemCount - 1) << view;
    ASSERT_EQ(RecordedLists().size(), 1u) << view;
    EXPECT_EQ(RecordedLists()[0].list, list) << view;
    EXPECT_EQ(RecordedLists()[0].items, e->items) << view;
    // The mask mirrors the byte parameter of the draw hook. The word itself is compared unmasked
    // above.
    EXPECT_EQ(RecordedLists()[0].value, (e->itemCount - 1) & 0xFF) << view;
  }
}

TEST_F(PageDispatchTest, DelayMonoStereoHoldingFiveShowsStereo) {
  // The list has two items, so 5 is lowered to 1, the index of the second text.
  g_EditPreset.modules[ModuleDelay - 1].words[10] = 5;
  DrawPage(105);
  EXPECT_EQ(g_EditPreset.modules[ModuleDelay - 1].words[10], 1);
  ASSERT_EQ(RecordedLists().size(), 1u);
  EXPECT_EQ(RecordedLists()[0].items[RecordedLists()[0].value], u"Stereo");
}

TEST_F(PageDispatchTest, FxLoopListsShowItsWordsAtOffsetsEightAndTen) {
  g_EditPreset.fxLoop.loopMode = 7;
  g_EditPreset.fxLoop.outputMode = 2;
  // Both lists are drawn without a new SetUp, so the two records pile up in call order. The 7 is
  // lowered to 1, while 2 is still inside its list and must survive.
  DrawPage(321);
  DrawPage(322);
  EXPECT_EQ(g_EditPreset.fxLoop.loopMode, 1);
  EXPECT_EQ(g_EditPreset.fxLoop.outputMode, 2);
  ASSERT_EQ(RecordedLists().size(), 2u);
  EXPECT_EQ(RecordedLists()[0].list, 65);
  EXPECT_EQ(RecordedLists()[0].items, g_LoopModeNames);
  EXPECT_EQ(RecordedLists()[1].list, 66);
  EXPECT_EQ(RecordedLists()[1].items, g_MonoStereoAutoNames);
  EXPECT_EQ(RecordedLists()[1].value, 2);
}

TEST_F(PageDispatchTest, SynthListsFollowTheVoicePage) {
  struct Case {
    int view;
    int page;
    int word;  // -1: nothing drawn
    int list;
  };
  // Each voice page moves the word by ten: view 101 uses word 5 on page 0 and 15 on page 1, and
  // view 102 on page 2 uses word 24. Pages 3 and 7 have no list.
  const Case cases[] = {{100, 0, 0, 16},  {100, 1, 10, 16}, {100, 2, 20, 16}, {100, 3, -1, 0},
                        {101, 1, 15, 17}, {102, 2, 24, 18}, {102, 3, -1, 0},  {101, 7, -1, 0}};
  for (const Case& c : cases) {
    SetUp();
    g_PanelPages[10] = c.page;
    // Every word gets a value beyond the end of these lists, so whichever word the draw lowers
    // stands out as the one that is no longer 9.
    for (int w = 0; w < 40; ++w) g_EditPreset.modules[0].words[w] = 9;
    DrawPage(c.view);
    if (c.word < 0) {
      EXPECT_TRUE(RecordedLists().empty()) << c.view << " page " << c.page;
      // With no list to show, the draw must not lower a word either.
      for (int w = 0; w < 40; ++w) EXPECT_EQ(g_EditPreset.modules[0].words[w], 9);
      continue;
    }
    ASSERT_EQ(RecordedLists().size(), 1u);
    EXPECT_EQ(RecordedLists()[0].list, c.list);
    for (int w = 0; w < 40; ++w) {
      // Checks both directions at once: the expected word has changed and the other 39 have not.
      EXPECT_EQ(g_EditPreset.modules[0].words[w] != 9, w == c.word) << c.view << " word " << w;
    }
  }
}

TEST_F(PageDispatchTest, CabMicListsOnlyOnTheFirstCabPage) {
  g_EditPreset.modules[ModuleCab - 1].model = 12;
  g_EditPreset.modules[ModuleCab - 1].words[0] = 40;
  // All entries are set, so the test doesn't depend on which of them model 12 reads.
  for (int& p : g_CabPanelPages) p = 1;
  DrawPage(52);
  EXPECT_TRUE(RecordedLists().empty());
  // The 40 is beyond the list but stays, since a list that isn't drawn must not limit its word.
  // The second draw relies on it still being there and lowers it to 20.
  EXPECT_EQ(g_EditPreset.modules[ModuleCab - 1].words[0], 40);
  for (int& p : g_CabPanelPages) p = 0;
  DrawPage(52);
  ASSERT_EQ(RecordedLists().size(), 1u);
  EXPECT_EQ(g_EditPreset.modules[ModuleCab - 1].words[0], 20);
}

TEST_F(PageDispatchTest, CabPointsListByModelAndTrailState) {
  struct Case {
    int model;
    int state;
    int stored;
    int list;
    int shown;
  };
  // Models 0 and 42 give lists 67 and 123, models 43, 50 and 63 give 85 and 124. State 0 picks the
  // first of each pair, with three items, and states 1, 2 and 3 pick the second, with two. A
  // stored 2 therefore stays 2 in state 0 and becomes 1 in state 1.
  const Case cases[] = {{0, 0, 2, 67, 2},  {42, 0, 5, 67, 2}, {0, 1, 2, 123, 1},
                        {43, 0, 2, 85, 2}, {50, 2, 2, 124, 1}, {63, 3, 0, 124, 0}};
  for (const Case& c : cases) {
    SetUp();
    g_EditPreset.modules[ModuleCab - 1].model = c.model;
    g_EditPreset.modules[ModuleCab - 1].words[10] = c.stored;
    g_DelayReverbSwitchState = c.state;
    DrawPage(323);
    ASSERT_EQ(RecordedLists().size(), 1u);
    EXPECT_EQ(RecordedLists()[0].list, c.list) << c.model << "/" << c.state;
    EXPECT_EQ(RecordedLists()[0].items, g_CabPointsNames);
    EXPECT_EQ(g_EditPreset.modules[ModuleCab - 1].words[10], c.shown);
  }
}

TEST_F(PageDispatchTest, ModelListOfTheSelectedModule) {
  struct Case {
    int module;
    const std::u16string* names;
  };
  // Modules 1, 14 and 15 sit just outside the range 2 to 13 that has a model list.
  const Case cases[] = {{2, g_CompModelNames},   {3, g_WahModelNames},    {4, g_FxModelNames},
                        {5, g_DriveModelNames},  {6, g_AmpModelNames},    {7, g_CabModelNames},
                        {8, g_NsModelNames},     {9, g_ToneCapSlotNames}, {10, g_EqModelNames},
                        {11, g_FxBModelNames},   {12, g_DelayModelNames}, {13, g_ReverbModelNames},
                        {1, nullptr},            {14, nullptr},           {15, nullptr}};
  for (const Case& c : cases) {
    SetUp();
    g_SelectedModule = c.module;
    if (c.module <= 14) g_EditPreset.modules[c.module - 1].model = 77;  // not limited here
    DrawPage(12);
    if (!c.names) {
      EXPECT_TRUE(RecordedLists().empty()) << c.module;
      continue;
    }
    ASSERT_EQ(RecordedLists().size(), 1u) << c.module;
    // Model lists are numbered one below their module, so module 2 opens list 1 and module 13
    // opens list 12.
    EXPECT_EQ(RecordedLists()[0].list, c.module - 1);
    EXPECT_EQ(RecordedLists()[0].items, c.names);
    EXPECT_EQ(RecordedLists()[0].value, 77);
    EXPECT_EQ(g_EditPreset.modules[c.module - 1].model, 77);
  }
}

TEST_F(PageDispatchTest, ColourListsOfTheSystemPage) {
  // The settings byte is the control number minus 1984 and the list is the control number minus
  // 1915: control 2003 reads byte 19 and opens list 88, control 2014 reads byte 30 and opens list
  // 99.
  g_SystemSettings.general[19] = 9;
  DrawPageList(2003);
  EXPECT_EQ(g_SystemSettings.general[19], 7);
  ASSERT_EQ(RecordedLists().size(), 1u);
  EXPECT_EQ(RecordedLists()[0].list, 88);
  EXPECT_EQ(RecordedLists()[0].items, g_DigitNames);
  EXPECT_EQ(RecordedLists()[0].value, 7);

  RecordedLists().clear();
  g_SystemSettings.general[30] = 4;
  DrawPageList(2014);
  ASSERT_EQ(RecordedLists().size(), 1u);
  EXPECT_EQ(RecordedLists()[0].list, 99);
  EXPECT_EQ(RecordedLists()[0].value, 4);

  // Closed after a click: not drawn, yet the byte is lowered.
  RecordedLists().clear();
  ColourListStateForTests() = 2;
  g_SystemSettings.general[17] = 200;
  DrawPageList(2001);
  EXPECT_TRUE(RecordedLists().empty());
  EXPECT_EQ(g_SystemSettings.general[17], 7);

  // The state goes back to open first, so that the missing lists below can only come from control
  // numbers outside 2001 to 2014.
  ColourListStateForTests() = 1;
  DrawPageList(2000);
  DrawPageList(2015);
  EXPECT_TRUE(RecordedLists().empty());
}

TEST_F(PageDispatchTest, ToneCapOverlays) {
  struct Case {
    int view;
    int hover;
    int clicked;
    int model;  // TONE CAP model byte of the staging preset, from 1
    // Image number, left and top, in drawing order: the overlay's background comes first and the
    // hover image on top of it.
    std::vector<std::array<int, 3>> images;
    bool name;
    int listValue;  // -1: no list
  };
  // The model byte counts from 1, so 3 names slot text 2 and 50 gives list value 49. Both 0 and 51
  // are out of range: no name is drawn and the list gets 255. The list appears only while 2041 is
  // the clicked control.
  const Case cases[] = {
      {2035, 0, 0, 0, {{266, 342, 166}}, false, -1},
      {2035, 2039, 0, 0, {{266, 342, 166}, {269, 407, 319}}, false, -1},
      {2035, 2040, 0, 0, {{266, 342, 166}, {270, 582, 319}}, false, -1},
      {2036, 2041, 0, 3, {{267, 342, 166}, {13, 686, 229}}, true, -1},
      {2036, 2042, 2041, 50, {{267, 342, 166}, {271, 497, 319}}, true, 49},
      {2036, 0, 2041, 0, {{267, 342, 166}}, false, 255},
      {2036, 0, 2041, 51, {{267, 342, 166}}, false, 255},
      {2037, 2043, 0, 0, {{268, 342, 166}, {272, 407, 319}}, false, -1},
      {2037, 2044, 0, 0, {{268, 342, 166}, {273, 582, 319}}, false, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    g_HoverControlId = c.hover;
    g_ClickedControlId = c.clicked;
    // The overlay reads the staging preset, not the edit preset that the module lists use.
    g_StagingPreset.modules[ModuleToneCap - 1].model = c.model;
    DrawPage(c.view);
    auto images = rec_.Images();
    ASSERT_EQ(images.size(), c.images.size()) << c.view << "/" << c.hover;
    for (size_t i = 0; i < images.size(); ++i) {
      EXPECT_EQ(images[i].imageId, c.images[i][0]);
      EXPECT_EQ(images[i].left, c.images[i][1]);
      EXPECT_EQ(images[i].top, c.images[i][2]);
    }
    auto texts = rec_.Texts();
    ASSERT_EQ(texts.size(), c.name ? 1u : 0u) << c.view << " model " << c.model;
    if (c.name) {
      EXPECT_EQ(texts[0].text, g_ToneCapSlotNames[c.model - 1]);
      EXPECT_EQ(texts[0].left, 504);
      EXPECT_EQ(texts[0].top, 252);
    }
    if (c.listValue < 0) {
      EXPECT_TRUE(RecordedLists().empty());
    } else {
      ASSERT_EQ(RecordedLists().size(), 1u);
      EXPECT_EQ(RecordedLists()[0].list, 125);
      EXPECT_EQ(RecordedLists()[0].items, g_ToneCapSlotNames);
      EXPECT_EQ(RecordedLists()[0].value, c.listValue);
    }
  }
}

}  // namespace

namespace {

// The real list widget behind the dispatch.
class PageDispatchListTest : public PageDispatchTest {
 protected:
  void SetUp() override {
    PageDispatchTest::SetUp();
    // This has to follow the base SetUp: it replaces the recorders with the library's own
    // painters, so RecordedLists stays unused in this fixture.
    ResetPageHooks();
    ResetDropDownLists();
    InitDropDownLists();
  }
  void TearDown() override {
    ResetDropDownLists();
    PageDispatchTest::TearDown();
  }
  // Looks for one fill with exactly these edges and this colour among all that were recorded, so
  // the order of fills and any extra ones don't matter.
  bool HasFill(int left, int top, int right, int bottom, uint32_t colour) const {
    for (const DrawOp& f : Fills()) {
      if (f.left == left && f.top == top && f.right == right && f.bottom == bottom &&
          f.colour == colour) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(PageDispatchListTest, ModelListIsDrawnByTheListWidget) {
  g_SelectedModule = ModuleAmp;
  g_EditPreset.modules[ModuleAmp - 1].model = 5;
  g_OpenView = 12;  // the list widget tells a model list by the open view
  DrawPage(g_OpenView);
  EXPECT_TRUE(HasFill(434, 170, 715, 748, 0x888888));
  // Rows are 23 high and the current one is filled from 3 below its top: row 5 covers 288 to 308.
  EXPECT_TRUE(HasFill(434, 170 + 23 * 5 + 3, 695, 170 + 23 * 5 + 23, 0x45AEF6));
  const DrawOp* first = rec_.FindText(g_AmpModelNames[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->left, 438);
  EXPECT_EQ(first->top, 193);
}

TEST_F(PageDispatchListTest, OptionListAndColourListAreDrawnByTheListWidget) {
  g_EditPreset.modules[ModuleDelay - 1].words[10] = 5;
  DrawPage(105);  // list 21 at 430, 316, 655, 362
  EXPECT_TRUE(HasFill(430, 316, 655, 362, 0x888888));
  // The stored 5 was lowered to 1, so the second of the two rows is the filled one, from 342 to
  // 362.
  EXPECT_TRUE(HasFill(430, 316 + 23 + 3, 655, 316 + 46, 0x45AEF6));
  EXPECT_NE(rec_.FindText(u"Stereo"), nullptr);

  rec_.Clear();
  g_ClickedControlId = 2001;
  DrawPageList(2001);  // list 86 at 426, 119, 480, 319: eight colour rows
  EXPECT_EQ(g_ColourListState[0], 1);
  // Eight rows share the height of 200, 25 each, so this is row 1. The state index is the control
  // number minus 2001.
  EXPECT_TRUE(HasFill(426, 119 + 25, 480, 119 + 50, 0x4747FF));
  rec_.Clear();
  g_ColourListState[0] = 2;
  DrawPageList(2001);
  EXPECT_TRUE(Fills().empty());
}

}  // namespace
