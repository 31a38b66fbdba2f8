/*
 * Checks composed frames through the recording canvas: which operations appear, with what values
 * and in what order. Each test sets the global state, composes a frame and searches the recorded
 * operations, pages and lists. Handlers installed in g_PageHooks log their calls to a shared list,
 * which SetUp empties so that one test's entries don't reach the next.
 */
#include "ui/compose.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/module_ids.h"
#include "catalogue/state_mutex.h"
#include "ui/painter_test_fixture.h"
#include "ui/text_styles.h"

namespace {

// The list is a function-local static because the handlers below are plain functions and can't
// reach the fixture's members.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

void SyncDelay(uint8_t model) { Calls().push_back("sync " + std::to_string(model)); }
void PaintDelay(uint8_t model) { Calls().push_back("paint " + std::to_string(model)); }
void SyncFxLoop(uint8_t model) { Calls().push_back("sync fxloop " + std::to_string(model)); }

class ComposeTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    Calls().clear();
  }
  // Gives the position of the first image with this id, or -1. Positions follow drawing order, so
  // comparing two of them tells which image lies on top.
  int IndexOfImage(int id) const {
    auto images = rec_.Images();
    for (size_t i = 0; i < images.size(); ++i) {
      if (images[i].imageId == id) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST_F(ComposeTest, TempoFromThePresetOrTheGlobalSetting) {
  struct Case {
    int mode;
    int preset;
    int global;
    std::u16string text;
  };
  // Mode 2 shows that every nonzero mode reads the global tempo: its 400 tenths become 40.0 while
  // the preset's 0 is ignored.
  const Case cases[] = {{0, 1200, 900, u"120.0"}, {1, 1200, 905, u"90.5"},
                        {0, 2500, 0, u"250.0"},  {2, 0, 400, u"40.0"}};
  for (const Case& c : cases) {
    SetUp();
    g_SystemSettings.general[16] = c.mode;
    g_EditPreset.tempo = c.preset;
    g_CtrlSettings.globalTempo = c.global;
    ComposeMainWindow();
    const DrawOp* tempo = rec_.FindText(c.text);
    ASSERT_NE(tempo, nullptr) << c.mode;
    EXPECT_EQ(tempo->left, 915);
    EXPECT_EQ(tempo->top, 128);
    EXPECT_EQ(tempo->style.colour, 0xFFFFFFu);
    EXPECT_EQ(tempo->style.alignment, 6u);
  }
}

TEST_F(ComposeTest, FrameIsDrawnBackToFrontAndReleasesTheLock) {
  std::memcpy(g_DeviceInfo.versionB, "B2.1.0", 6);
  g_OpenView = 5;
  g_HoverChainGap = 6;
  g_SelectedModule = ModuleComp;
  ComposeMainWindow();
  // The probe takes the lock when it succeeds, so it has to be given back at once.
  EXPECT_TRUE(g_StateMutex.try_lock());
  g_StateMutex.unlock();

  auto images = rec_.Images();
  ASSERT_FALSE(images.empty());
  EXPECT_EQ(images[0].imageId, 0);  // the background covers the last frame
  EXPECT_EQ(images[0].left, 0);
  EXPECT_EQ(images[0].top, 0);
  // Markers, gap highlight, module view, preset list, chain.
  int marker = IndexOfImage(56);
  int gap = IndexOfImage(153);
  int strip = IndexOfImage(260);
  int thumb = IndexOfImage(60);
  // A block that is off uses icon module + 19, so COMP, module 2, is image 21.
  int block = IndexOfImage(ModuleComp + 19);
  EXPECT_LT(0, marker);
  EXPECT_LT(marker, gap);
  EXPECT_LT(gap, strip);
  EXPECT_LT(strip, thumb);
  EXPECT_LT(thumb, block);
  // Gap 6 starts at (827, 648), and the highlight is set 4 right and 36 down, at (831, 684).
  EXPECT_EQ(images[gap].left, 827 + 4);
  EXPECT_EQ(images[gap].top, 648 + 36);
  ASSERT_EQ(RecordedPages().size(), 1u);
  EXPECT_EQ(RecordedPages()[0], "SYSTEM");

  // The firmware version is the last thing drawn.
  const DrawOp& last = rec_.Ops().back();
  EXPECT_EQ(last.kind, DrawOpKind::Text);
  EXPECT_EQ(last.text, u"B2.1.0 beta");
  EXPECT_EQ(last.left, 25);
  EXPECT_EQ(last.top, 770);
  EXPECT_EQ(last.colour, g_TextStyles[22].colour);
  EXPECT_EQ(last.style.alignment, 8u);  // left/bottom
}

TEST_F(ComposeTest, FirmwareVersionIsBoundedByItsField) {
  std::memcpy(g_DeviceInfo.versionB, "ABCDEFG", 7);  // fills the field, no terminator
  // Other letters in versionC would make the text differ if the read ran on into that field.
  std::memcpy(g_DeviceInfo.versionC, "XYZ", 3);
  ComposeMainWindow();
  EXPECT_NE(rec_.FindText(u"ABCDEFG beta"), nullptr);
}

TEST_F(ComposeTest, NoGapHighlightWithoutAGapUnderThePointer) {
  // 15 is the first value past the last gap, 14, so it pins the boundary of the check.
  for (int gap : {255, 15, 40}) {
    SetUp();
    g_HoverChainGap = static_cast<uint8_t>(gap);
    ComposeMainWindow();
    EXPECT_EQ(IndexOfImage(153), -1) << gap;
  }
}

TEST_F(ComposeTest, SelectedModuleIsSyncedBeforeItsPanelIsPainted) {
  PanelModelHandler sync[kPanelHandlerCount] = {};
  PanelModelHandler paint[kPanelHandlerCount] = {};
  sync[ModuleDelay - 1] = SyncDelay;
  paint[ModuleDelay - 1] = PaintDelay;
  sync[ModuleFxLoop - 1] = SyncFxLoop;
  g_PageHooks.panelSyncHandlers = sync;
  g_PageHooks.panelPaintHandlers = paint;
  g_SelectedModule = ModuleDelay;
  g_EditPreset.modules[ModuleDelay - 1].model = 9;
  ComposeMainWindow();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"sync 9", "paint 9"}));

  Calls().clear();
  g_SelectedModule = ModuleFxLoop;
  // FX LOOP takes its model byte from fxLoop.spare instead of a module record. It has no paint
  // handler here, so just the sync call is logged.
  g_EditPreset.fxLoop.spare = 4;
  ComposeMainWindow();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"sync fxloop 4"}));
}

TEST_F(ComposeTest, ColourListOnlyWhileAColourControlWasClicked) {
  struct Case {
    int clicked;
    int list;  // -1 none
  };
  // Both ends of the id range and their outer neighbours are tried. The list number runs with the
  // id: 2001 gives 86 and 2014 gives 99.
  const Case cases[] = {{2001, 86}, {2014, 99}, {2000, -1}, {2015, -1}, {5, -1}};
  for (const Case& c : cases) {
    SetUp();
    g_ClickedControlId = c.clicked;
    ComposeMainWindow();
    if (c.list < 0) {
      EXPECT_TRUE(RecordedLists().empty()) << c.clicked;
    } else {
      ASSERT_EQ(RecordedLists().size(), 1u) << c.clicked;
      EXPECT_EQ(RecordedLists()[0].list, c.list);
    }
  }
}

TEST_F(ComposeTest, AnOpenListIsDrawnAfterTheChain) {
  std::vector<int> order;
  // The hook is a lambda without captures, so it reaches this test's vector and canvas through
  // static pointers.
  static std::vector<int>* sink = nullptr;
  sink = &order;
  static RecordingCanvas* canvas = nullptr;
  canvas = &rec_;
  g_PageHooks.drawList = [](int list, const std::u16string*, uint8_t) {
    // The number of operations recorded so far marks where the list falls in the drawing order.
    sink->push_back(static_cast<int>(canvas->Ops().size()));
    sink->push_back(list);
  };
  g_OpenView = 12;
  g_SelectedModule = ModuleAmp;
  ComposeMainWindow();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[1], 5);
  int lastBlock = -1;
  auto ops = rec_.Ops();
  for (int i = 0; i < static_cast<int>(ops.size()); ++i) {
    // Chain icons are module + 19 when off and module + 33 when on; modules 1 to 14 therefore
    // cover images 20 to 47.
    if (ops[i].kind == DrawOpKind::Image && ops[i].imageId >= 20 && ops[i].imageId <= 47) {
      lastBlock = i;
    }
  }
  // A count above the last block's index means that block was already recorded when the list was
  // drawn.
  EXPECT_GT(order[0], lastBlock);
}

}  // namespace
