/*
 * Checks that installing fills the page hooks and that presses and drags reach the handler of the
 * selected module with its model byte. The tests share global panel state, so the fixture resets
 * it before and after each one.
 */
#include "panel/panel_dispatch.h"

#include <gtest/gtest.h>

#include "panel/paint_tone_cap.h"
#include "panel/panel_test_support.h"
#include "ui/page_hooks.h"

namespace {

class PanelDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPanelTestState(); }
  void TearDown() override {
    ResetPanelTestState();
    ResetPageHooks();
  }
};

TEST_F(PanelDispatchTest, InstallPointsThePageHooksAtTheTables) {
  InstallPanelHandlers();
  EXPECT_EQ(g_PageHooks.panelSyncHandlers, g_PanelSyncHandlers);
  EXPECT_EQ(g_PageHooks.panelPaintHandlers, g_PanelPaintHandlers);
  EXPECT_EQ(g_PageHooks.frameStep, &AdvanceToneCaptureSteps);
  for (PanelModelHandler h : g_PanelPaintHandlers) EXPECT_NE(h, PaintNothing);
  // The frame composition's sync call reaches the module's handler.
  SetModel(ModuleNs, 2);
  // Word 4 is the Output of NS model 2 with 126 steps, so a sync that arrives pulls 999 back to
  // 126.
  Words(ModuleNs)[4] = 999;
  CallPanelSync(ModuleNs, 2);
  EXPECT_EQ(Words(ModuleNs)[4], 126);
}

TEST_F(PanelDispatchTest, PressOnlyInsideThePanelArea) {
  g_SelectedModule = ModuleComp;
  Sync(ModuleComp);
  // One pixel left of the bound 196; the next point lies one below the bound 500.
  EXPECT_FALSE(PressSelectedPanel(195, 345));
  EXPECT_FALSE(PressSelectedPanel(500, 501));
  EXPECT_EQ(Words(ModuleComp)[0], 0);
  EXPECT_TRUE(PressSelectedPanel(static_cast<uint16_t>(MidX(10)), static_cast<uint16_t>(MidY(10))));
  EXPECT_EQ(Words(ModuleComp)[0], 50);
  // Beyond the right end of the track the value stops at its maximum.
  DragSelectedPanel(static_cast<uint16_t>(g_ParamSliders[10].right + 20), 345);
  EXPECT_EQ(Words(ModuleComp)[0], 100);
}

TEST_F(PanelDispatchTest, FxLoopModelByteIsByteOneOfItsRecord) {
  g_SelectedModule = ModuleFxLoop;
  g_EditPreset.fxLoop.spare = 4;
  EXPECT_EQ(SelectedPanelModel(), 4);
  // Module 0 has no record, so the model falls back to 0.
  g_SelectedModule = 0;
  EXPECT_EQ(SelectedPanelModel(), 0);
  EXPECT_FALSE(PressSelectedPanel(0, 0));
}

}  // namespace
