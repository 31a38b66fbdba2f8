/*
 * Checks what a button release does to a pressed chain block, a dragged marker, a MERGE range
 * slider and the drag flags. The source of a chain move comes from g_ClickedControlId and its
 * target from g_HoverControlId, so the tests set these directly or get the first from a real
 * press. The release point matters too: a chain move needs it inside the chain area, and a marker
 * lands in the gap that holds it. Chain slot ids are the position plus 15.
 */
#include "input/input_test_fixture.h"
#include "input/press_steps.h"

namespace {

// Centre of drawn chain position p (0 .. 11).
int SlotX(int p) { return (g_ButtonRects[p].left + g_ButtonRects[p].right) / 2; }
int SlotY(int p) { return (g_ButtonRects[p].top + g_ButtonRects[p].bottom) / 2; }

// Position p holds module p + 2 for p from 0 to 11, while 12 and 13 hold modules 1 and 14. No
// module appears twice, so a test can follow one by its number.
void DefaultChain() {
  ChainOrder& c = g_EditPreset.chain;
  for (int p = 0; p < kChainPositions; ++p) c.moduleAt[p] = 0;
  const uint8_t order[kChainPositions] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 14};
  for (int p = 0; p < kChainPositions; ++p) c.moduleAt[p] = order[p];
}

TEST_F(InputTest, ClickOnChainBlockTogglesAndFocuses) {
  // Clicking a block that is on but not focused just focuses it; a second click, with the focus
  // there, switches it off. A block that is off goes on either way. State 7 shows that a nonzero
  // byte is brought to 1.
  struct Case {
    int state;
    bool focused;
    int stateAfter;
  } cases[] = {{0, false, 1}, {0, true, 1}, {1, false, 1}, {1, true, 0}, {7, false, 1}};
  for (const Case& c : cases) {
    SetUp();
    DefaultChain();
    g_EditPreset.chain.positionState[3] = static_cast<uint8_t>(c.state);
    g_FocusedChainSlot = c.focused ? 18 : 0;
    g_HoverControlId = 18;
    Click(SlotX(3), SlotY(3));
    EXPECT_EQ(g_EditPreset.chain.positionState[3], c.stateAfter) << c.state << c.focused;
    EXPECT_EQ(g_FocusedChainSlot, 18);
    EXPECT_EQ(g_PressedChainSlot, 18);
    EXPECT_EQ(g_SelectedModule, 5);  // the block's module is selected
    EXPECT_EQ(g_ButtonDown, 0);
  }
}

TEST_F(InputTest, ChainDragMovesOnlyAmongTheDrawnBlocks) {
  struct Case {
    int source;  // slot id pressed
    int hover;   // slot id under the pointer at the release
    int movedTo; // position of the source module after the release, -1 unchanged
  } cases[] = {
      {18, 20, 5}, {20, 18, 3}, {15, 26, 11}, {26, 15, 0},
      {18, 27, 10},  // a hover on position 12 counts as 10
      {18, 28, 11},  // position 13 counts as 11
      {18, 29, -1},  // a marker id is no block
      {18, 0, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    DefaultChain();
    const int from = c.source - 15;
    const uint8_t module = g_EditPreset.chain.moduleAt[from];
    OnMainLButtonDown(SlotX(from), SlotY(from));
    ASSERT_EQ(g_ClickedControlId, c.source);
    // Press and release both use the source block's own centre, so the target can come from the
    // hover id alone: {18, 20} moves from position 3 to 20 - 15 = 5.
    g_HoverControlId = c.hover;
    OnMainLButtonUp(SlotX(from), SlotY(from));
    const int at = c.movedTo < 0 ? from : c.movedTo;
    EXPECT_EQ(g_EditPreset.chain.moduleAt[at], module) << c.source << "->" << c.hover;
    EXPECT_EQ(g_EditPreset.chain.moduleAt[12], 1);
    EXPECT_EQ(g_EditPreset.chain.moduleAt[13], 14);
  }
}

TEST_F(InputTest, ReleaseOutsideTheChainAreaMovesNothing) {
  DefaultChain();
  g_ClickedControlId = 15;
  g_HoverControlId = 20;
  g_ButtonDown = 1;
  static int syncs = 0;
  // A static keeps its value if the test is repeated in one process, so the count is reset here.
  syncs = 0;
  static const PanelModelHandler kSync[15] = {
      [](uint8_t) { ++syncs; }, [](uint8_t) { ++syncs; }, [](uint8_t) { ++syncs; },
      [](uint8_t) { ++syncs; }, [](uint8_t) { ++syncs; }, [](uint8_t) { ++syncs; },
      [](uint8_t) { ++syncs; }, [](uint8_t) { ++syncs; }, [](uint8_t) { ++syncs; },
      [](uint8_t) { ++syncs; }, [](uint8_t) { ++syncs; }, [](uint8_t) { ++syncs; },
      [](uint8_t) { ++syncs; }, [](uint8_t) { ++syncs; }, [](uint8_t) { ++syncs; }};
  g_PageHooks.panelSyncHandlers = kSync;
  OnMainLButtonUp(10, 10);
  EXPECT_EQ(g_EditPreset.chain.moduleAt[0], 2);
  EXPECT_EQ(syncs, 0);
  // Inside the area on no block: the chain move runs, the panel re-syncs.
  g_ClickedControlId = 15;
  g_ButtonDown = 1;
  // The hover id is still 20 from above, so module 2 moves from position 0 to 20 - 15 = 5 although
  // the point is on no block.
  OnMainLButtonUp(30, 535);
  EXPECT_EQ(g_EditPreset.chain.moduleAt[5], 2);
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(g_PressedChainSlot, 0);
}

TEST_F(InputTest, MarkerDropsKeepTheirOrder) {
  // Ids 29 and 30 drop markers 2 and 3, and marker 2 may not pass marker 3. From (1, 4), gap 6 is
  // refused for marker 2, while gap 4 is taken because equal places are allowed.
  struct Case {
    int hover;
    int m2, m3;  // markers 2 and 3 before
    int gap;
    int m2After, m3After;
  } cases[] = {
      {29, 1, 4, 6, 1, 4}, {29, 1, 4, 4, 4, 4}, {29, 1, 4, 0, 0, 4},
      {30, 5, 8, 3, 5, 8}, {30, 5, 8, 5, 5, 5}, {30, 5, 8, 12, 5, 12},
  };
  for (const Case& c : cases) {
    SetUp();
    g_EditPreset.chain.marker[2] = static_cast<uint8_t>(c.m2);
    g_EditPreset.chain.marker[3] = static_cast<uint8_t>(c.m3);
    g_HoverControlId = c.hover;
    const LayoutRect& g = g_ChainGapRects[c.gap];
    OnMainLButtonUp(g.left, g.top);
    EXPECT_EQ(g_EditPreset.chain.marker[2], c.m2After) << c.hover << " gap " << c.gap;
    EXPECT_EQ(g_EditPreset.chain.marker[3], c.m3After) << c.hover << " gap " << c.gap;
  }
  // Markers 0 and 1 go anywhere; the bottom edge of a gap is not the gap.
  SetUp();
  g_HoverControlId = 31;
  OnMainLButtonUp(g_ChainGapRects[9].left, g_ChainGapRects[9].top);
  EXPECT_EQ(g_EditPreset.chain.marker[0], 9);
  g_HoverControlId = 32;
  OnMainLButtonUp(g_ChainGapRects[7].left, g_ChainGapRects[7].bottom);
  EXPECT_NE(g_EditPreset.chain.marker[1], 7);
}

TEST_F(InputTest, MergeRangeSliderReleaseKeepsTheKnobInItsColumn) {
  struct Case {
    // The knob goes to x - 5, held inside its column: for FX A model 0, x = 500 gives 495, 900
    // stops at 625 and 100 stops at 425.
    int module, model, id, x;
    float knob;
  } cases[] = {
      {ModuleFxA, 2, 741, 900, 403.0f}, {ModuleFxA, 0, 741, 900, 625.0f},
      {ModuleFxA, 0, 741, 100, 425.0f}, {ModuleFxA, 0, 741, 500, 495.0f},
      {ModuleSynth, 0, 705, 100, 735.0f}, {ModuleSynth, 0, 721, 100, 425.0f},
      {ModuleDelay, 8, 831, 900, 403.0f}, {ModuleFxLoop, 0, 852, 900, 625.0f},
      {ModuleEq, 3, 798, 900, 95.0f},  // no column: the knob only moves 5 left
  };
  for (const Case& c : cases) {
    SetUp();
    *g_InputHooks.mergeKnobX() = 100.0f;
    g_SelectedModule = c.module;
    // FX LOOP has no record, so no model may be written for it.
    if (c.module <= ModuleVol) Record(c.module).model = static_cast<uint8_t>(c.model);
    g_ClickedControlId = c.id;
    OnMainLButtonUp(c.x, 200);
    EXPECT_FLOAT_EQ(*g_InputHooks.mergeKnobX(), c.knob) << c.id << " model " << c.model;
    EXPECT_EQ(*g_InputHooks.selectedMergeParam(), c.id - 700);
  }
}

TEST_F(InputTest, ReleaseEndsEveryDrag) {
  for (int k = 0; k < kInitialisedSliderCount; ++k) g_ParamSliders[k].pressed = 1;
  for (int& f : g_ListThumbPressed) f = 1;
  for (uint8_t& f : g_MidiListThumbPressed) f = 1;
  for (int& h : g_ChainMarkerHover) h = 1;
  g_ButtonDown = 1;
  OnMainLButtonUp(2000, 2000);
  for (int k = 0; k < kInitialisedSliderCount; ++k) EXPECT_EQ(g_ParamSliders[k].pressed, 0) << k;
  // Thumb flag 6 is the one that the release leaves set.
  for (int k = 0; k < kListThumbCount; ++k) EXPECT_EQ(g_ListThumbPressed[k], k == 6 ? 1 : 0) << k;
  for (uint8_t f : g_MidiListThumbPressed) EXPECT_EQ(f, 0);
  for (int h : g_ChainMarkerHover) EXPECT_EQ(h, 0);
  EXPECT_EQ(g_ButtonDown, 0);
}

}  // namespace
