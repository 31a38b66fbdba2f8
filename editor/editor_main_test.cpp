#include "editor/editor_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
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

// A path that names no hidraw device (missing, a character device of
// another kind, a regular file) ends with the open-failure notice, exit 0.
TEST_F(EditorMainTest, PathThatCannotBeOpenedEndsWithTheNotice) {
  char file[] = "/tmp/kv_editor_path_XXXXXX";
  const int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "data", 4), 4);
  close(fd);
  for (const char* path : {"", "/nonexistent/hidraw99", "/dev/null", "/dev/zero",
                           static_cast<const char*>(file)}) {
    EXPECT_EQ(RunEditor(path, nullptr), 0);
    auto shown = platform::TakeShownMessages();
    ASSERT_EQ(shown.size(), 1u) << path;
    EXPECT_EQ(shown[0].text, kOpenFailure);
    EXPECT_EQ(shown[0].caption, u"Error");
    EXPECT_EQ(shown[0].kind, 0x10u);
    EXPECT_FALSE(platform::MainWindowExists());
  }
  unlink(file);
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
  static std::atomic<bool> sawVisible{false};
  sawVisible = false;
  std::thread link([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    g_SyncComplete.store(1);
    // A start-up timer tick after this shows the window: look until it is
    // shown (at most a few seconds on a loaded machine), then close it.
    for (int look = 0; look < 500 && !sawVisible; ++look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      auto looked = std::make_shared<std::atomic<bool>>(false);
      platform::PostToUi([looked] {
        int w = 0, h = 0;
        platform::GetClientSize(&w, &h);
        sawVisible = platform::MainWindowVisible() && !platform::LoadingDialogExists() &&
                     w == 1232 && h == 778;
        looked->store(true);
      });
      for (int wait = 0; wait < 2000 && !looked->load(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    platform::PostToUi([] { OnMainClose(); });
  });
  EXPECT_EQ(RunEditor("", port), 0);
  link.join();
  EXPECT_TRUE(sawVisible);
  EXPECT_TRUE(platform::TakeShownMessages().empty());
}

}  // namespace
