// The link's hooks as the editor wires them.
#include <gtest/gtest.h>

#include "editor/editor_wiring.h"
#include "editor/main_window_state.h"
#include "link/link_hooks.h"
#include "link/link_ui_state.h"
#include "platform/window/app.h"
#include "platform/window/edit_box.h"
#include "platform/window/loading_dialog.h"
#include "platform/window/main_window.h"
#include "ui/ui_state.h"

namespace {

// Checks that WireLinkHooks joins the link's hooks and UI pointers to the editor's own state and
// windows. Each test calls through g_LinkHooks or writes through g_LinkUiRefs, then looks for the
// effect in the editor's globals or the platform's windows. Where a window or dialog is involved,
// messages are pumped before the result is read.
intptr_t g_CloseCode = -1;
void RecordClose(intptr_t code) { g_CloseCode = code; }

class LinkWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLinkHooks();
    ResetLinkUiRefs();
    ResetMainWindowState();
    // Wired last, since the resets before it would undo the wiring.
    WireLinkHooks();
  }
  void TearDown() override {
    ResetLinkHooks();
    ResetLinkUiRefs();
    // Cleared so that a dialog closed in a later test does not land in RecordClose.
    platform::SetLoadingDialogCloseHandler(nullptr);
    platform::DestroyLoadingDialog();
    platform::DestroyMainWindow();
  }
};

TEST_F(LinkWiringTest, LooperDownloadStateReachesTheWatchdog) {
  struct Step {
    int call;  // 0 set, 1 touch
    int active;
    uint32_t tick;
    int wantActive;
    uint32_t wantStart;
  };
  // Clearing ignores its tick: set(0, 0) leaves the start at 2500. A touch moves only the start,
  // so the one at 3000 does not make an ended download active again.
  const Step steps[] = {
      {0, 1, 1000, 1, 1000}, {1, 0, 1800, 1, 1800}, {1, 0, 2500, 1, 2500},
      {0, 0, 0, 0, 2500},    {1, 0, 3000, 0, 3000}, {0, 1, 4000, 1, 4000},
  };
  for (const Step& s : steps) {
    if (s.call == 0) {
      g_LinkHooks.setLooperDownload(s.active, s.tick);
    } else {
      g_LinkHooks.touchLooperDownload(s.tick);
    }
    EXPECT_EQ(g_LooperDownloadActive.load(), s.wantActive) << s.tick;
    EXPECT_EQ(g_LooperDownloadStart.load(), s.wantStart) << s.tick;
  }
}

TEST_F(LinkWiringTest, LoadingStepsAndTheNotIdentifiedClose) {
  ASSERT_TRUE(platform::CreateLoadingDialog(u"Waiting", kLoadingSteps));
  platform::SetLoadingDialogCloseHandler(RecordClose);
  // -1 differs from the expected code 1, so a close that never arrives fails the test.
  g_CloseCode = -1;
  for (int i = 0; i < 3; ++i) g_LinkHooks.stepLoadingProgress();
  platform::PumpMessages();
  EXPECT_EQ(platform::LoadingDialogProgress(), 3);
  g_LinkHooks.loadingNotIdentified();
  platform::PumpMessages();
  EXPECT_EQ(g_CloseCode, 1);
}

TEST_F(LinkWiringTest, HideValueEditBoxHidesTheBox) {
  ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
  ASSERT_TRUE(platform::CreateEditBox());
  platform::ShowMainWindow(true);  // a child shows only in a shown window
  platform::ShowEditBox(true);
  ASSERT_TRUE(platform::EditBoxVisible());
  g_LinkHooks.hideValueEditBox();
  platform::PumpMessages();
  EXPECT_FALSE(platform::EditBoxVisible());
}

TEST_F(LinkWiringTest, TheLinkWritesThePointerInputsValues) {
  *g_LinkUiRefs.clickedControlId = 371;
  *g_LinkUiRefs.hoverControlId = 11;
  *g_LinkUiRefs.buttonDown = 1;
  g_LinkUiRefs.presetSelectionFlags[254] = 1;
  EXPECT_EQ(g_ClickedControlId, 371);
  EXPECT_EQ(g_HoverControlId, 11);
  EXPECT_EQ(g_ButtonDown, 1);
  EXPECT_EQ(g_PresetSelectionFlags[254], 1);
  // Put back by hand, so that no later test starts with a held button or a selected preset.
  g_ClickedControlId = 0;
  g_HoverControlId = 0;
  g_ButtonDown = 0;
  g_PresetSelectionFlags[254] = 0;
}

}  // namespace
