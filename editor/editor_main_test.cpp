#include "editor/editor_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "editor/main_window_proc.h"
#include "editor/main_window_state.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "platform/hid/memory_port.h"
#include "platform/window/app.h"
#include "platform/window/loading_dialog.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"

namespace {

const char16_t kOpenFailure[] =
    u"Device could not be identified!\r\nPlease check the connection of the KV710 Lite to your "
    u"computer!!";

class EditorMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLinkState();
    platform::ScriptMessageAnswers({});
  }
  void TearDown() override { platform::StopMessageScript(); }
};

TEST_F(EditorMainTest, PathThatCannotBeOpenedEndsWithTheNotice) {
  for (const char* path : {"", "/nonexistent/hidraw99"}) {
    EXPECT_EQ(RunEditor(path, nullptr), 0);
    auto shown = platform::TakeShownMessages();
    ASSERT_EQ(shown.size(), 1u) << path;
    EXPECT_EQ(shown[0].text, kOpenFailure);
    EXPECT_EQ(shown[0].caption, u"Error");
    EXPECT_EQ(shown[0].kind, 0x10u);
    EXPECT_FALSE(platform::MainWindowExists());
  }
}

TEST_F(EditorMainTest, UnitVanishingEndsWithTheDisconnectedNotice) {
  auto port = std::make_shared<hid::MemoryPort>();
  std::thread unit([port] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    port->Disappear();
  });
  EXPECT_EQ(RunEditor("", port), 0);
  unit.join();
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Device disconnected!\r\nPlease check your device and try again.");
  EXPECT_EQ(shown[0].caption, u"Notice");
  EXPECT_FALSE(platform::MainWindowExists());
  EXPECT_EQ(g_LinkRunning.load(), 0);
}

TEST_F(EditorMainTest, LinkPostsReachTheWindowInOrder) {
  auto port = std::make_shared<hid::MemoryPort>();
  std::thread link([port] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    g_LinkHooks.setWaitCursor(1);
    g_LinkHooks.postToMainWindow(MsgUserFileResult, 1, 0);
    g_LinkHooks.postToMainWindow(MsgBulkDone, 1, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    port->Disappear();
  });
  EXPECT_EQ(RunEditor("", port), 0);
  link.join();
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, u"NR import successful!");
  EXPECT_EQ(shown[1].text, u"Preset import successful!");
  EXPECT_EQ(shown[2].caption, u"Notice");
  EXPECT_FALSE(platform::IsBusy());
}

TEST_F(EditorMainTest, WrongUnitEndsThroughTheLoadingDialog) {
  auto port = std::make_shared<hid::MemoryPort>();
  std::thread link([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    platform::PostLoadingDialogClose(1);
  });
  EXPECT_EQ(RunEditor("", port), 0);
  link.join();
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, u"Notice");
  EXPECT_EQ(shown[0].owner, platform::MessageOwner::LoadingDialog);
}

TEST_F(EditorMainTest, SyncCompleteShowsTheWindowAndClosingEndsTheProgram) {
  auto port = std::make_shared<hid::MemoryPort>();
  static bool sawVisible = false;
  sawVisible = false;
  std::thread link([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    g_SyncComplete.store(1);
    // After the start-up timer's next tick the window is shown (however
    // late a loaded machine runs the timer); then it is closed.
    static std::atomic<int> checked;
    checked = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (checked.load() == 0 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      auto done = std::make_shared<std::atomic<int>>(0);
      platform::PostToUi([done] {
        if (platform::MainWindowVisible() || g_StartupTicks >= 3) {
          int w = 0, h = 0;
          platform::GetClientSize(&w, &h);
          sawVisible = platform::MainWindowVisible() && !platform::LoadingDialogExists() &&
                       w == 1232 && h == 778;
          checked = 1;
          OnMainClose();
        }
        done->store(1);
      });
      while (done->load() == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    if (checked.load() == 0) platform::PostToUi([] { OnMainClose(); });
  });
  EXPECT_EQ(RunEditor("", port), 0);
  link.join();
  EXPECT_TRUE(sawVisible);
  EXPECT_TRUE(platform::TakeShownMessages().empty());
}

}  // namespace
