#include "editor/editor_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "catalogue/text_codec.h"
#include "editor/main_window_proc.h"
#include "editor/main_window_state.h"
#include "link/device_link.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_reset.h"
#include "platform/hid/memory_port.h"
#include "platform/hid/unit_lock.h"
#include "platform/hid/unit_notices.h"
#include "platform/window/app.h"
#include "platform/window/loading_dialog.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "tests/support/ui_wait.h"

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

// Until the editor started on this thread's side runs its message loop
// (its hooks are wired and its windows made before it): a call posted to
// the UI thread has run. False after a minute, which no start-up takes.
bool WaitUntilTheEditorRuns() {
  return RunOnUi([] {});
}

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

// The unit vanishes at some moment of the start-up: gone before the editor
// starts (its receiver finds it gone before the window exists), as the
// editor starts, a few ms after, or once the window exists. Each ends with
// the disconnect notice and the program's end, whatever existed then.
struct VanishCase {
  const char* name;
  int afterMs;  // -1: gone before the start
};

void PrintTo(const VanishCase& c, std::ostream* os) { *os << c.name; }

class UnitVanishing : public EditorMainTest, public ::testing::WithParamInterface<VanishCase> {};

// Far beyond any start-up on a loaded machine, far below the loading
// dialog's own time-out of 120 s: an editor still running then has lost
// the device-gone call, and is closed so that the test ends.
constexpr auto kVanishBound = std::chrono::seconds(30);

TEST_P(UnitVanishing, EndsWithTheDisconnectedNotice) {
  const VanishCase& c = GetParam();
  auto port = std::make_shared<hid::MemoryPort>();
  if (c.afterMs < 0) port->Disappear();
  std::thread unit;
  if (c.afterMs >= 0) {
    unit = std::thread([port, ms = c.afterMs] {
      if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      port->Disappear();
    });
  }
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::mutex mutex;
  std::condition_variable endedCv;
  std::thread bound([&, ended] {
    std::unique_lock<std::mutex> lock(mutex);
    if (endedCv.wait_for(lock, kVanishBound, [&] { return ended->load(); })) return;
    platform::PostToUi([ended] {
      if (!ended->load()) OnMainClose();
    });
  });
  EXPECT_EQ(RunEditor("", port), 0);
  {
    std::lock_guard<std::mutex> lock(mutex);
    ended->store(true);
  }
  endedCv.notify_all();
  bound.join();
  if (unit.joinable()) unit.join();
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u) << "no notice within the bound: the device-gone call was lost";
  EXPECT_EQ(shown[0].text, u"Device disconnected!\r\nPlease check your device and try again.");
  EXPECT_EQ(shown[0].caption, u"Notice");
  EXPECT_FALSE(platform::MainWindowExists());
  EXPECT_FALSE(platform::LoadingDialogExists());
  EXPECT_EQ(g_LinkRunning.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    AtStart, UnitVanishing,
    ::testing::Values(VanishCase{"GoneBeforeTheStart", -1}, VanishCase{"GoneAtTheStart", 0},
                      VanishCase{"Gone1msAfterTheStart", 1}, VanishCase{"Gone5msAfterTheStart", 5},
                      VanishCase{"Gone200msAfterTheStart", 200}),
    [](const ::testing::TestParamInfo<VanishCase>& info) { return std::string(info.param.name); });

TEST_F(EditorMainTest, LinkPostsReachTheWindowInOrder) {
  auto port = std::make_shared<hid::MemoryPort>();
  std::thread link([port] {
    if (!WaitUntilTheEditorRuns()) ADD_FAILURE() << "the editor never ran its loop";
    g_LinkHooks.setWaitCursor(1);
    g_LinkHooks.postToMainWindow(MsgUserFileResult, 1, 0);
    g_LinkHooks.postToMainWindow(MsgBulkDone, 1, 0);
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
    if (!WaitUntilTheEditorRuns()) ADD_FAILURE() << "the editor never ran its loop";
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
    if (!WaitUntilTheEditorRuns()) ADD_FAILURE() << "the editor never ran its loop";
    g_SyncComplete.store(1);
    // A start-up timer tick after this shows the window: look until it is
    // shown (a minute at most, which no start-up takes), then close it.
    sawVisible = UntilOnUi([] {
      int w = 0, h = 0;
      platform::GetClientSize(&w, &h);
      return platform::MainWindowVisible() && !platform::LoadingDialogExists() && w == 1232 && h == 778;
    });
    platform::PostToUi([] { OnMainClose(); });
  });
  EXPECT_EQ(RunEditor("", port), 0);
  link.join();
  EXPECT_TRUE(sawVisible);
  EXPECT_TRUE(platform::TakeShownMessages().empty());
}

// Why the unit could not be opened decides the notice: a node that refuses
// the user names the udev rule and the README's section; a unit that is
// not there keeps the connection notice.
TEST_F(EditorMainTest, AUnitThatRefusesTheUserGetsItsOwnNotice) {
  struct Case {
    int err;
    const char16_t* notice;
  };
  const std::u16string accessDenied = UnitAccessDeniedText(Utf8ToUtf16(UdevRuleFilePath()));
  const Case cases[] = {{EACCES, accessDenied.c_str()},
                        {EPERM, accessDenied.c_str()},
                        {ENOENT, kOpenFailure},
                        {EIO, kOpenFailure}};
  for (const Case& c : cases) {
    hid::FailHidOpensWithErrno(c.err);
    EXPECT_EQ(RunEditor("/dev/hidraw0", nullptr), 0);
    hid::FailHidOpensWithErrno(0);
    auto shown = platform::TakeShownMessages();
    ASSERT_EQ(shown.size(), 1u) << c.err;
    EXPECT_EQ(shown[0].text, c.notice) << c.err;
    EXPECT_EQ(shown[0].caption, u"Error");
    EXPECT_EQ(shown[0].kind, 0x10u);
    EXPECT_FALSE(platform::MainWindowExists());
  }
}

int g_Opens = 0;
std::unique_ptr<hid::HidPort> CountingOpen(const std::string& path, hid::OpenFailure* why) {
  ++g_Opens;
  return hid::OpenHidapiPort(path, why);
}

// The editor holds the unit for as long as it runs; while another program
// holds it, the editor says it is in use and ends without opening it.
TEST_F(EditorMainTest, TheEditorHoldsItsUnitAndLeavesOneInUseAlone) {
  const std::string path = "/tmp/kv_editor_unit_" + std::to_string(::getpid());
  { std::ofstream(path) << "unit"; }
  g_Opens = 0;
  g_DeviceLinkOpen = CountingOpen;
  hid::UnitLock other;
  ASSERT_EQ(other.Take(path), hid::UnitLockResult::Held);
  EXPECT_EQ(RunEditor(path, nullptr), 0);
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kUnitInUseText);
  EXPECT_EQ(shown[0].caption, u"Notice");
  EXPECT_EQ(g_Opens, 0);
  EXPECT_FALSE(platform::MainWindowExists());
  other.Release();
  g_DeviceLinkOpen = hid::OpenHidapiPort;

  // Running on the unit (here over the in-memory port), the editor holds
  // it; it lets it go when it ends.
  auto port = std::make_shared<hid::MemoryPort>();
  static std::string s_path;
  static hid::UnitLockResult s_whileRunning = hid::UnitLockResult::Unlockable;
  s_path = path;
  std::thread unit([port] {
    if (!WaitUntilTheEditorRuns()) ADD_FAILURE() << "the editor never ran its loop";
    const bool probed = RunOnUi([] {
      hid::UnitLock probe;
      s_whileRunning = probe.Take(s_path);
    });
    if (!probed) ADD_FAILURE() << "the editor never ran the probe";
    port->Disappear();
  });
  EXPECT_EQ(RunEditor(path, port), 0);
  unit.join();
  platform::TakeShownMessages();
  EXPECT_EQ(s_whileRunning, hid::UnitLockResult::InUse);
  hid::UnitLock after;
  EXPECT_EQ(after.Take(path), hid::UnitLockResult::Held);
  std::remove(path.c_str());
}

}  // namespace
