// Painting on change: which changes make the repaint timer compose a frame,
// and when a composed frame is handed to the window. Frames are counted
// through the selected module's sync handler, which every composition calls.
#include "ui/repaint.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/change_signals.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/records_reset.h"
#include "catalogue/state_mutex.h"
#include "link/chain_flags.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/transfer_state.h"
#include "link/link_reset.h"
#include "platform/window/app.h"
#include "platform/window/canvas.h"
#include "platform/window/main_window.h"
#include "ui/back_buffer.h"
#include "ui/image_table.h"
#include "ui/page_hooks.h"
#include "ui/pointer_state.h"
#include "ui/ui_state.h"

namespace {

int g_Frames = 0;
bool g_Animating = false;

void CountFrame(uint8_t) { ++g_Frames; }
bool Animating() { return g_Animating; }

PanelModelHandler g_Sync[kPanelHandlerCount] = {};

class RepaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRecordsToStart();
    ResetLinkUiRefs();
    ResetLinkUiState();
    ResetLinkState();
    ResetPointerState();
    ResetPageHooks();
    for (auto& h : g_Sync) h = CountFrame;
    g_PageHooks.panelSyncHandlers = g_Sync;
    g_SelectedModule = ModuleDelay;
    g_Animating = false;
    g_FrameAnimationRunning = Animating;
    g_RepaintEveryTick = false;
    // A background over the whole picture, as the program's own.
    const std::vector<uint32_t> grey(static_cast<size_t>(kDesignWidth) * kDesignHeight, 0xFF405060);
    g_Images[0] = platform::Image::FromArgb(kDesignWidth, kDesignHeight, grey.data(), false);
    // A shown window (its paints, never pumped here, would draw black).
    ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
    platform::ShowMainWindow(true);
    DeleteBackBuffer();
    CreateBackBuffer();
    Settle();
  }
  void TearDown() override {
    platform::DestroyMainWindow();
    platform::PumpMessages();
    DeleteBackBuffer();
    g_Images[0] = platform::Image();
    ResetPageHooks();
    g_FrameAnimationRunning = nullptr;
    platform::SetWindowHandlers({});
  }

  // Ticks until a tick composes nothing; the window has painted what they
  // handed over.
  void Settle() {
    for (int i = 0; i < 10 && FrameMayHaveChanged(); ++i) RepaintOnChange();
    ASSERT_FALSE(FrameMayHaveChanged());
    TakeComposedFrame();
  }
  // Frames the next tick composes.
  int FramesOfATick() {
    const int before = g_Frames;
    RepaintOnChange();
    return g_Frames - before;
  }
  static void OnOtherThread(const std::function<void()>& fn) { std::thread(fn).join(); }
};

TEST_F(RepaintTest, AnIdleWindowComposesNothing) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(FramesOfATick(), 0) << i;
}

struct ChangeCase {
  const char* name;
  std::function<void()> change;
  bool composes;
};

TEST_F(RepaintTest, EverySourceOfChangeAndNothingElseComposesTheNextFrame) {
  const ChangeCase cases[] = {
      {"a record changed by another thread under the lock",
       [] {
         OnOtherThread([] {
           std::lock_guard<StateMutex> lock(g_StateMutex);
           g_EditPreset.tempo = 1234;
         });
       },
       true},
      {"the lock released by the UI thread",
       [] { std::lock_guard<StateMutex> lock(g_StateMutex); }, true},
      {"the open view set by another thread without the lock",
       [] { OnOtherThread([] { g_OpenView = ControlSystemPage; }); }, true},
      {"the clicked control set through the link's reference",
       [] { OnOtherThread([] { *g_LinkUiRefs.clickedControlId = 2005; }); }, true},
      {"the transfer percentage", [] { OnOtherThread([] { g_TransferPercent.store(40); }); },
       true},
      {"the page register", [] { OnOtherThread([] { SetPageRegister(30, 0); }); }, true},
      {"the clicked control used up by a compare-exchange",
       [this] {
         g_ClickedControlId.store(2005);
         Settle();
         int clicked = 2005;
         g_ClickedControlId.compare_exchange_strong(clicked, 0);
       },
       true},
      {"a compare-exchange that finds another value",
       [] {
         int clicked = 7;
         g_ClickedControlId.compare_exchange_strong(clicked, 0);
       },
       false},
      {"a window event handled", [] { UiEventScope scope; }, true},
      {"the open view stored again unchanged", [] { g_OpenView = g_OpenView.load(); }, false},
      {"a pending request raised (no shown state)", [] { RaisePendingRequest(kSelectPresetFlag, 1); }, false},
      {"the lock taken and released by the sender's thread",
       [] {
         OnOtherThread([] {
           QuietStateReleases(true);
           { std::lock_guard<StateMutex> lock(g_StateMutex); }
           QuietStateReleases(false);
         });
       },
       false},
  };
  for (const ChangeCase& c : cases) {
    Settle();
    c.change();
    EXPECT_EQ(FrameMayHaveChanged(), c.composes) << c.name;
    EXPECT_EQ(FramesOfATick(), c.composes ? 1 : 0) << c.name;
  }
}

TEST_F(RepaintTest, ComposesUntilAFrameRepeatsThePictureThenStops) {
  g_OpenView = ControlSystemPage;
  EXPECT_EQ(FramesOfATick(), 1);  // the change
  EXPECT_EQ(FramesOfATick(), 1);  // a frame may change what the next one draws
  EXPECT_EQ(FramesOfATick(), 0);
}

TEST_F(RepaintTest, AnAnimationComposesEveryTickWhileItRuns) {
  g_Animating = true;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FramesOfATick(), 1) << i;
  g_Animating = false;
  Settle();
  EXPECT_EQ(FramesOfATick(), 0);
}

TEST_F(RepaintTest, AHandlerWaitingInANestedLoopIsComposedOnceNotOnEveryTick) {
  {
    UiEventScope scope;
    g_HoverPresetRow = 4;  // the pointer input's own state, which moves no generation
    NoteNestedLoop();      // the handler opens a message box; ticks run in its loop
    EXPECT_EQ(FramesOfATick(), 1);  // what the handler changed before the box
    EXPECT_EQ(FramesOfATick(), 1);  // a frame may change what the next one draws
    for (int i = 0; i < 3; ++i) EXPECT_EQ(FramesOfATick(), 0) << i;
    g_HoverPresetRow = 5;  // after the box, before a second one
    NoteNestedLoop();
    EXPECT_EQ(FramesOfATick(), 1);
    Settle();
  }
  EXPECT_EQ(FramesOfATick(), 1);  // what the handler did after the last loop
}

TEST_F(RepaintTest, AGrabLeavesTheWindowToBePaintedWithTheNewFrame) {
  platform::WindowHandlers h;
  h.onPaint = PaintMainWindow;
  platform::SetWindowHandlers(h);
  platform::ImageCanvas window(1, 1);
  platform::PumpMessages();  // the window system's exposure of the shown window
  ASSERT_TRUE(platform::ReadMainWindowPixels(window));
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditPreset.tempo = 1875;  // the tempo text changes
  }
  platform::ImageCanvas shot(kDesignWidth, kDesignHeight);
  ASSERT_TRUE(platform::GrabMainWindow(shot));  // composes the new frame for the grab
  ASSERT_FALSE(platform::SamePixels(window, shot));
  Settle();
  ASSERT_TRUE(platform::ReadMainWindowPixels(window));
  EXPECT_TRUE(platform::SamePixels(window, shot));  // the window got it too
}

TEST_F(RepaintTest, OnlyAChangedPictureGoesToTheWindow) {
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);  // nothing drawn changes
  }
  EXPECT_FALSE(RepaintOnChange());
  EXPECT_FALSE(TakeComposedFrame());
  Settle();

  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditPreset.tempo = 1875;  // the tempo text changes
  }
  EXPECT_TRUE(RepaintOnChange());
  EXPECT_TRUE(platform::SamePixels(*g_ShownPicture, *g_BackBufferBitmap));
  EXPECT_TRUE(TakeComposedFrame());   // the paint shows the tick's frame
  EXPECT_FALSE(TakeComposedFrame());  // once
}

TEST_F(RepaintTest, APaintAfterAChangeComposesAgain) {
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditPreset.tempo = 1500;
  }
  ASSERT_TRUE(RepaintOnChange());
  g_OpenView = ControlCtrlPage;  // between the tick and its paint
  EXPECT_FALSE(TakeComposedFrame());
}

TEST_F(RepaintTest, AHiddenWindowComposesNothing) {
  platform::ShowMainWindow(false);
  g_OpenView = ControlSystemPage;
  EXPECT_EQ(FramesOfATick(), 0);
  platform::ShowMainWindow(true);
  EXPECT_EQ(FramesOfATick(), 1);
}

TEST_F(RepaintTest, EveryTickModeLeavesTheComposingToThePaint) {
  g_RepaintEveryTick = true;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(RepaintOnChange());
    EXPECT_FALSE(TakeComposedFrame());
  }
  EXPECT_EQ(FramesOfATick(), 0);
  g_RepaintEveryTick = false;
}

}  // namespace
