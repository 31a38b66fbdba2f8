#include "ui/chain_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "catalogue/module_ids.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "ui/painter_test_fixture.h"

namespace {

class ChainTest : public PainterTest {
 protected:
  void SetChain(const std::vector<int>& modules) {
    for (int p = 0; p < kChainPositions; ++p) g_EditPreset.chain.moduleAt[p] = modules[p];
  }
  std::vector<int> Order() const {
    std::vector<int> out;
    for (int p = 0; p < kChainPositions; ++p) out.push_back(g_EditPreset.chain.moduleAt[p]);
    return out;
  }
  int StateAt(int position) const { return g_EditPreset.chain.positionState[position]; }
  // A drag from one block to another, as the pointer input ends it.
  void Drop(int source, int target) {
    g_ButtonDown = 1;
    g_ClickedControlId = source;
    MoveChainBlock(&g_EditPreset.chain, target, source, true);
    g_ButtonDown = 0;
  }
};

const std::vector<int> kDefaultOrder = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 14};

TEST_F(ChainTest, BlocksRunLeftToRightThenRightToLeftWithTheirOnOffIcons) {
  struct Case {
    int position;
    int x;
    int y;
  };
  // The second row runs right to left: position 6 sits under position 5.
  const Case cases[] = {{0, 140, 539}, {1, 269, 539}, {2, 398, 539},  {3, 527, 539},
                        {4, 656, 539}, {5, 785, 539}, {6, 732, 648},  {7, 603, 648},
                        {8, 474, 648}, {9, 345, 648}, {10, 216, 648}, {11, 87, 648},
                        {12, -285, 339}, {13, -164, 339}};
  for (int p = 0; p < kChainPositions; ++p) g_EditPreset.chain.positionState[p] = p % 2;
  g_SelectedModule = ModuleFxLoop;  // no block of its own
  DrawChain(g_EditPreset.chain, 0);
  const std::vector<DrawOp> images = rec_.Images();
  ASSERT_EQ(images.size(), 14u);
  for (const Case& c : cases) {
    const DrawOp& op = images[c.position];
    int module = kDefaultOrder[c.position];
    int expected = c.position % 2 == 1 ? module + 33 : module + 19;
    EXPECT_EQ(op.imageId, expected) << "position " << c.position;
    EXPECT_EQ(op.left, c.x) << "position " << c.position;
    EXPECT_EQ(op.top, c.y) << "position " << c.position;
  }
}

TEST_F(ChainTest, HoverAndSelectionFramesAndTheFocusedSlot) {
  g_SelectedModule = ModuleAmp;  // position 4
  DrawChain(g_EditPreset.chain, 22);  // hovering position 7
  ASSERT_EQ(ImagesOf(48).size(), 1u);
  EXPECT_EQ(ImagesOf(48)[0].left, 603);
  EXPECT_EQ(ImagesOf(48)[0].top, 648);
  ASSERT_EQ(ImagesOf(49).size(), 1u);
  EXPECT_EQ(ImagesOf(49)[0].left, 656);
  EXPECT_EQ(g_FocusedChainSlot, 19);
  // Frames come before the icons.
  const std::vector<DrawOp> images = rec_.Images();
  EXPECT_EQ(images[0].imageId, 48);
  EXPECT_EQ(images[1].imageId, 49);

  // SYNTH at its default position 12: focused slot 27, frame off the window.
  rec_.Clear();
  g_SelectedModule = ModuleSynth;
  DrawChain(g_EditPreset.chain, 0);
  EXPECT_EQ(g_FocusedChainSlot, 27);
  ASSERT_EQ(ImagesOf(49).size(), 1u);
  EXPECT_EQ(ImagesOf(49)[0].left, -285);

  // FX LOOP has no block: no frame, the focused slot keeps its value.
  rec_.Clear();
  g_SelectedModule = ModuleFxLoop;
  DrawChain(g_EditPreset.chain, 0);
  EXPECT_TRUE(ImagesOf(49).empty());
  EXPECT_EQ(g_FocusedChainSlot, 27);
}

TEST_F(ChainTest, DraggedBlockFollowsThePointerUnlessItsTrailLocksIt) {
  g_ButtonDown = 1;
  g_ClickedControlId = 17;  // FX A at position 2
  g_EditPreset.chain.positionState[2] = 1;
  g_MouseX = 500;
  g_MouseY = 300;
  g_ChainGrabOffsetX = 20;
  g_ChainGrabOffsetY = 30;
  DrawChain(g_EditPreset.chain, 0);
  const auto& ops = rec_.Images();
  ASSERT_GE(ops.size(), 2u);
  EXPECT_EQ(ops[ops.size() - 2].imageId, 49);
  EXPECT_EQ(ops[ops.size() - 2].left, 398);
  EXPECT_EQ(ops.back().imageId, ModuleFxA + 33);
  EXPECT_EQ(ops.back().left, 480);
  EXPECT_EQ(ops.back().top, 270);

  // DELAY's trail on and DELAY pressed: no dragged icon.
  rec_.Clear();
  g_DelayReverbSwitchState = 1;
  g_ClickedControlId = 25;  // DELAY at position 10
  g_SelectedModule = ModuleFxLoop;
  DrawChain(g_EditPreset.chain, 0);
  EXPECT_EQ(rec_.Images().size(), 14u);
  EXPECT_TRUE(ImagesOf(49).empty());
}

TEST_F(ChainTest, MarkersStandOneAboveTheOtherInTheirGaps) {
  g_EditPreset.chain.marker[0] = 0;
  g_EditPreset.chain.marker[1] = 6;
  g_EditPreset.chain.marker[2] = 12;
  g_EditPreset.chain.marker[3] = 3;
  g_ChainMarkerHover[1] = 1;
  g_MarkerPressX = 100;
  g_MarkerPressY = 100;
  g_MouseX = 90;
  g_MouseY = 130;
  DrawChainMarkers();
  struct Case {
    int image;
    int x;
    int y;
  };
  const Case cases[] = {{56, 73, 550}, {59, 830 - 10, 673 + 30}, {50, 33, 691}, {53, 496, 599}};
  const std::vector<DrawOp> images = rec_.Images();
  ASSERT_EQ(images.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(images[k].imageId, cases[k].image) << k;
    EXPECT_EQ(images[k].left, cases[k].x) << k;
    EXPECT_EQ(images[k].top, cases[k].y) << k;
  }
  // A marker byte past the last gap draws nothing.
  rec_.Clear();
  g_EditPreset.chain.marker[2] = 15;
  g_EditPreset.chain.marker[3] = 200;
  DrawChainMarkers();
  EXPECT_EQ(rec_.Images().size(), 2u);
}

TEST_F(ChainTest, MovingABlockShiftsTheOthersWithTheirStates) {
  for (int p = 0; p < kChainPositions; ++p) g_EditPreset.chain.positionState[p] = p == 8 ? 1 : 0;
  Drop(23, 15);  // EQ (position 8) onto COMP (position 0)
  EXPECT_EQ(Order(), (std::vector<int>{10, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 1, 14}));
  EXPECT_EQ(StateAt(0), 1);
  for (int p = 1; p < kChainPositions; ++p) EXPECT_EQ(StateAt(p), 0) << p;
  EXPECT_EQ(g_EditPreset.modules[ModuleEq - 1].enabled, 1);
  EXPECT_EQ(g_SelectedModule, ModuleEq);
  EXPECT_EQ(GetPageRegister(), 1);

  // And back towards the end.
  Drop(15, 23);
  EXPECT_EQ(Order(), kDefaultOrder);
  EXPECT_EQ(StateAt(8), 1);
}

TEST_F(ChainTest, TargetsAndSourcesOutsideTheDrawnChain) {
  struct Case {
    int source;
    int target;
    std::vector<int> order;
  };
  const Case cases[] = {
      {15, 0, kDefaultOrder},   // released outside every block
      {15, 29, kDefaultOrder},  // a marker id
      {27, 15, kDefaultOrder},  // position 12 is never taken
      {28, 20, kDefaultOrder},
      {15, 28, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 2, 1, 14}},  // lands on 11
      {15, 27, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2, 13, 1, 14}},  // lands on 10
  };
  for (const Case& c : cases) {
    SetUp();
    g_EditPreset.modules[ModuleComp - 1].enabled = 1;
    Drop(c.source, c.target);
    EXPECT_EQ(Order(), c.order) << c.source << " -> " << c.target;
    if (c.order == kDefaultOrder && c.target != 28 && c.target != 27) {
      EXPECT_EQ(g_EditPreset.modules[ModuleComp - 1].enabled, 1) << "on/off byte untouched";
    }
  }
}

TEST_F(ChainTest, AClickOnOneBlockSelectsItAndCopiesItsState) {
  g_EditPreset.chain.positionState[4] = 1;
  Drop(19, 19);
  EXPECT_EQ(Order(), kDefaultOrder);
  EXPECT_EQ(g_SelectedModule, ModuleAmp);
  EXPECT_EQ(g_EditPreset.modules[ModuleAmp - 1].enabled, 1);
  EXPECT_EQ(GetPageRegister(), ModuleAmp + 1);
}

TEST_F(ChainTest, TrailRulesRefuseMoves) {
  // Order with DELAY at 11 and REVERB at 10, CAB at 5.
  const std::vector<int> trail = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 12, 1, 14};
  // State 3 with DELAY at 10, REVERB at 11.
  const std::vector<int> both = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 14};
  // State 3 with CAB at 11.
  const std::vector<int> cabLast = {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 7, 1, 14};
  struct Case {
    int state;
    const std::vector<int>* chain;
    int source;
    int target;
    bool moves;
  };
  const Case cases[] = {
      {1, &trail, 17, 26, false},  // FX A onto DELAY's place
      {1, &trail, 17, 25, true},   // in front of it
      {1, &trail, 25, 26, true},   // REVERB may go behind
      {1, &trail, 20, 26, true},   // so may CAB
      {1, &trail, 26, 20, false},  // DELAY itself stays
      {2, &trail, 17, 25, false},  // REVERB at 10: nothing ordinary at or behind it
      {2, &trail, 17, 24, true},
      {3, &both, 17, 25, false},
      {3, &both, 17, 26, false},
      {3, &both, 21, 26, false},  // NS: only CAB
      {3, &both, 20, 26, true},   // CAB
      {3, &both, 25, 20, false},  // DELAY at 10
      {3, &both, 26, 20, false},  // REVERB at 11
      {3, &cabLast, 17, 24, false},
      {3, &cabLast, 26, 24, true},
      {3, &cabLast, 17, 23, true},
  };
  for (const Case& c : cases) {
    SetUp();
    SetChain(*c.chain);
    g_DelayReverbSwitchState = c.state;
    Drop(c.source, c.target);
    bool moved = Order() != *c.chain;
    EXPECT_EQ(moved, c.moves) << "state " << c.state << " " << c.source << " -> " << c.target;
  }
}

TEST_F(ChainTest, TrailStateFollowsTheDelayAndReverbRecords) {
  struct Case {
    int delayModel;
    int delayWord;
    int delayValue;
    int reverbModel;
    int reverbWord;
    int reverbValue;
    int before;
    int after;
  };
  const Case cases[] = {
      {0, 5, 1, 3, 0, 0, 0, 1},   {1, 5, 1, 3, 0, 0, 0, 1},   {3, 5, 0, 3, 0, 0, 1, 0},
      {2, 6, 1, 3, 0, 0, 0, 1},   {4, 7, 1, 3, 0, 0, 0, 1},   {5, 7, 1, 3, 0, 0, 0, 1},
      {9, 6, 1, 3, 0, 0, 0, 1},   {7, 5, 1, 3, 0, 0, 3, 0},   // model 7 has no trail
      {0, 5, 3, 3, 0, 0, 1, 1},   // any other value keeps the state
      {0, 5, 3, 3, 0, 0, 0, 0},   {0, 5, 0, 0, 8, 1, 0, 2},   {0, 5, 1, 0, 8, 1, 0, 3},
      {0, 5, 0, 4, 12, 1, 0, 2},  {0, 5, 0, 6, 9, 1, 0, 2},   {0, 5, 0, 7, 10, 1, 0, 2},
      {0, 5, 0, 8, 11, 1, 0, 2},  {0, 5, 0, 3, 8, 1, 0, 0},   // REVERB model 3: none
      {0, 5, 3, 0, 8, 1, 2, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    g_ClickedControlId = 11;  // no route moves
    ModuleRecord& delay = g_EditPreset.modules[ModuleDelay - 1];
    ModuleRecord& reverb = g_EditPreset.modules[ModuleReverb - 1];
    delay.model = c.delayModel;
    delay.words[c.delayWord] = c.delayValue;
    reverb.model = c.reverbModel;
    reverb.words[c.reverbWord] = c.reverbValue;
    g_DelayReverbSwitchState = c.before;
    UpdateDelayReverbSwitchState();
    EXPECT_EQ(g_DelayReverbSwitchState, c.after)
        << "delay " << c.delayModel << " reverb " << c.reverbModel << " before " << c.before;
  }
}

TEST_F(ChainTest, CabPointsIsLoweredWhileATrailIsOn) {
  g_ClickedControlId = 11;
  g_EditPreset.modules[ModuleCab - 1].words[10] = 2;
  UpdateDelayReverbSwitchState();
  EXPECT_EQ(g_EditPreset.modules[ModuleCab - 1].words[10], 2);
  g_EditPreset.modules[ModuleReverb - 1].words[8] = 1;  // model 0 trail
  UpdateDelayReverbSwitchState();
  EXPECT_EQ(g_DelayReverbSwitchState, 2);
  EXPECT_EQ(g_EditPreset.modules[ModuleCab - 1].words[10], 1);
}

TEST_F(ChainTest, TurningTrailsOnMovesTheirBlocksToTheEnd) {
  UpdateDelayReverbSwitchState();  // first frame: the route state is taken, nothing moves
  EXPECT_EQ(Order(), kDefaultOrder);
  g_EditPreset.modules[ModuleDelay - 1].words[5] = 1;
  UpdateDelayReverbSwitchState();
  EXPECT_EQ(g_DelayReverbSwitchState, 1);
  EXPECT_EQ(Order(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 12, 1, 14}));
  EXPECT_EQ(g_SelectedModule, 0) << "route moves select nothing";

  g_EditPreset.modules[ModuleReverb - 1].words[8] = 1;
  UpdateDelayReverbSwitchState();
  EXPECT_EQ(g_DelayReverbSwitchState, 3);
  EXPECT_EQ(Order(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 14}));
}

TEST_F(ChainTest, RouteStateIsKeptWhilePresetListWasClickedLast) {
  UpdateDelayReverbSwitchState();
  g_ClickedControlId = 11;
  g_EditPreset.modules[ModuleDelay - 1].words[5] = 1;
  UpdateDelayReverbSwitchState();
  EXPECT_EQ(Order(), kDefaultOrder);
  EXPECT_EQ(g_ChainRouteState, 0);
  g_ClickedControlId = 5;  // any other click: the move comes now
  UpdateDelayReverbSwitchState();
  EXPECT_EQ(g_EditPreset.chain.moduleAt[11], ModuleDelay);
}

// A preset that replaces the edit copy brings its chain as it is: whatever
// the last click was, the next frames (and the next click) move none of its
// blocks, even when its trail state differs from the preset before.
TEST_F(ChainTest, ANewPresetsTrailMovesNoBlock) {
  struct Case {
    const char* what;
    int lastClick;
    int delayTrail;
    int reverbTrail;
    int routeState;
  };
  const Case cases[] = {
      {"chosen from the preset list, DELAY trail on", 11, 1, 0, 1},
      {"chosen from the preset list, both trails on", 11, 1, 1, 3},
      {"changed on the unit after a tab click, REVERB trail on", 5, 0, 1, 2},
      {"changed on the unit after a chain click, DELAY trail on", 17, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    UpdateDelayReverbSwitchState();  // the frame before: no trail on
    ASSERT_EQ(g_ChainRouteState, 0);
    g_ClickedControlId = c.lastClick;
    // The new preset, as the link takes it into the edit copy.
    g_EditPreset.modules[ModuleDelay - 1].words[5] = static_cast<uint16_t>(c.delayTrail);
    g_EditPreset.modules[ModuleReverb - 1].words[8] = static_cast<uint16_t>(c.reverbTrail);
    g_EditPresetLoads.fetch_add(1);
    UpdateDelayReverbSwitchState();
    EXPECT_EQ(Order(), kDefaultOrder);
    EXPECT_EQ(g_ChainRouteState, c.routeState);
    g_ClickedControlId = 7;  // the next click, anywhere else
    UpdateDelayReverbSwitchState();
    EXPECT_EQ(Order(), kDefaultOrder);
  }
}

TEST_F(ChainTest, RouteMoveRefusedAfterAChainClickStillKeepsTheNewState) {
  UpdateDelayReverbSwitchState();
  g_ClickedControlId = 17;  // the last click was on a chain block
  g_EditPreset.modules[ModuleDelay - 1].words[5] = 1;
  UpdateDelayReverbSwitchState();
  EXPECT_EQ(Order(), kDefaultOrder);
  EXPECT_EQ(g_ChainRouteState, 1);
}

}  // namespace
