// The editor's start-up against the simulated unit when the unit goes
// wrong: it vanishes before the start or at a moment of the start-up (every
// few ms from 0 to 200 ms, through the wake-up, the identification and the
// reads of the bank), or it answers the identification as another unit.
// Each start-up ends with its one notice and the program's end, and none
// hangs: a start-up still running far beyond its end is closed by the test
// and fails it.
//
// KV_STARTUP_STEP_MS sets the step between the moments (4 ms unless given),
// KV_STARTUP_LAST_MS the last moment (200 ms unless given).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "editor/editor_main.h"
#include "editor/main_window_proc.h"
#include "link/link_state.h"
#include "link/sync_state.h"
#include "link/link_reset.h"
#include "platform/hid/memory_port.h"
#include "platform/window/app.h"
#include "platform/window/loading_dialog.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "sim/sim_whole_unit.h"

namespace {

const char16_t kDisconnected[] = u"Device disconnected!\r\nPlease check your device and try again.";
const char16_t kNotIdentified[] =
    u"Device could not be identified!\r\nPlease check the connection of the KV710 to your "
    u"computer.";

// Far beyond any start-up on a loaded machine, far below the loading
// dialog's own time-out of 120 s: an editor still running then has lost
// its ending, and is closed so that the test ends.
constexpr auto kStartupBound = std::chrono::seconds(30);

// One start-up of the editor against the simulated unit; vanishMs < 0: the
// unit is gone before the start, else it vanishes that many ms after it
// (never: INT32_MAX). Returns the notices shown.
std::vector<platform::ShownMessage> RunStartup(int vanishMs, void (*prepare)(SimDevice&),
                                               double* endMs) {
  SimWholeUnit sim;
  if (prepare) prepare(sim.device);
  sim.Start();
  platform::ScriptMessageAnswers({});
  if (vanishMs < 0) sim.unit.Disappear();

  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::mutex mutex;
  std::condition_variable endedCv;
  const auto start = std::chrono::steady_clock::now();
  std::thread vanish;
  if (vanishMs >= 0) {
    vanish = std::thread([&, ended] {
      std::unique_lock<std::mutex> lock(mutex);
      const auto moment = std::chrono::milliseconds(vanishMs);
      if (endedCv.wait_for(lock, moment, [&] { return ended->load(); })) return;
      sim.unit.Disappear();
    });
  }
  std::thread bound([&, ended] {
    std::unique_lock<std::mutex> lock(mutex);
    if (endedCv.wait_for(lock, kStartupBound, [&] { return ended->load(); })) return;
    platform::PostToUi([ended] {
      if (!ended->load()) OnMainClose();
    });
  });
  RunEditor("", sim.port);
  const auto took = std::chrono::steady_clock::now() - start;
  *endMs = std::chrono::duration<double, std::milli>(took).count();
  {
    std::lock_guard<std::mutex> lock(mutex);
    ended->store(true);
  }
  endedCv.notify_all();
  bound.join();
  if (vanish.joinable()) vanish.join();
  sim.writes.Stop();
  sim.unit.Stop();
  std::vector<platform::ShownMessage> shown = platform::TakeShownMessages();
  platform::StopMessageScript();
  return shown;
}

// Each start-up begins as a new program's does.
void FreshLink() {
  ResetLinkState();
  ResetSyncState();
}

class StartupE2eTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshLink(); }
};

// The unit vanishing at every moment of the start-up: the disconnect notice
// each time, and the program ends. A notice the editor showed at its own
// time-out ("Failed to retrieve preset data!") or none would mean the
// device-gone call was lost.
TEST_F(StartupE2eTest, AUnitVanishingAtAnyMomentGivesTheDisconnectNotice) {
  const char* stepEnv = std::getenv("KV_STARTUP_STEP_MS");
  const int step = std::max(1, stepEnv && *stepEnv ? std::atoi(stepEnv) : 4);
  std::vector<int> moments = {-1};
  const char* lastEnv = std::getenv("KV_STARTUP_LAST_MS");
  const int last = lastEnv && *lastEnv ? std::atoi(lastEnv) : 200;
  for (int ms = 0; ms <= last; ms += step) moments.push_back(ms);
  double longest = 0;
  int longestAt = 0;
  for (int ms : moments) {
    FreshLink();
    double endMs = 0;
    const std::vector<platform::ShownMessage> shown = RunStartup(ms, nullptr, &endMs);
    ASSERT_EQ(shown.size(), 1u) << "unit gone " << ms << " ms after the start: "
                                << (shown.empty() ? "no notice" : "more than one notice");
    EXPECT_EQ(shown[0].text, kDisconnected) << "unit gone " << ms << " ms after the start";
    EXPECT_EQ(shown[0].caption, u"Notice");
    EXPECT_FALSE(platform::MainWindowExists());
    EXPECT_FALSE(platform::LoadingDialogExists());
    EXPECT_EQ(g_LinkRunning.load(), 0);
    const double after = endMs - std::max(ms, 0);
    if (after > longest) {
      longest = after;
      longestAt = ms;
    }
  }
  std::printf("%zu start-ups with the unit vanishing: the longest took %.0f ms from the vanishing "
              "(at %d ms) to the program's end, the notice included\n",
              moments.size(), longest, longestAt);
}

// The unit answers the identification as another unit (or with its name in
// other letters, which is still its name).
struct IdentityCase {
  const char* name;
  const char* deviceName;
  const char16_t* notice;  // null: the start-up completes
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

class WrongIdentity : public StartupE2eTest, public ::testing::WithParamInterface<IdentityCase> {};

const IdentityCase* g_Identity = nullptr;

TEST_P(WrongIdentity, EndsWithItsNotice) {
  const IdentityCase& c = GetParam();
  g_Identity = &c;
  g_NotIdentifiedDelayMs.store(0);
  double endMs = 0;
  // The start-up that completes is closed once its window shows.
  std::atomic<bool> stop{false};
  std::thread closer;
  if (!c.notice) {
    closer = std::thread([&] {
      const auto end = std::chrono::steady_clock::now() + kStartupBound;
      while (!stop && std::chrono::steady_clock::now() < end) {
        if (g_SyncComplete.load() == 1) {
          platform::PostToUi([] {
            if (platform::MainWindowVisible()) OnMainClose();
          });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  const std::vector<platform::ShownMessage> shown = RunStartup(
      INT32_MAX,
      [](SimDevice& d) {
        std::memset(d.Data().deviceName, 0, sizeof d.Data().deviceName);
        const char* name = g_Identity->deviceName;
        std::memcpy(d.Data().deviceName, name, std::strlen(name));
      },
      &endMs);
  stop = true;
  if (closer.joinable()) closer.join();
  if (!c.notice) {
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(g_SyncComplete.load(), 1);
    return;
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, c.notice);
  EXPECT_EQ(shown[0].caption, u"Notice");
  EXPECT_EQ(shown[0].owner, platform::MessageOwner::LoadingDialog);
  EXPECT_FALSE(platform::MainWindowExists());
  EXPECT_FALSE(platform::LoadingDialogExists());
}

// Another unit that then vanishes while the editor waits before it closes
// the loading dialog: one notice, whichever comes first.
TEST_F(StartupE2eTest, AnotherUnitThatVanishesGivesOneNotice) {
  for (int ms : {0, 20, 50, 100, 200, 400, 600}) {
    FreshLink();
    double endMs = 0;
    const std::vector<platform::ShownMessage> shown = RunStartup(
        ms,
        [](SimDevice& d) {
          std::memset(d.Data().deviceName, 0, sizeof d.Data().deviceName);
          std::memcpy(d.Data().deviceName, "KV999", 5);
        },
        &endMs);
    ASSERT_EQ(shown.size(), 1u) << "gone at " << ms << " ms";
    EXPECT_TRUE(shown[0].text == kNotIdentified || shown[0].text == kDisconnected);
    EXPECT_FALSE(platform::MainWindowExists());
    EXPECT_FALSE(platform::LoadingDialogExists());
  }
}

INSTANTIATE_TEST_SUITE_P(
    AtStart, WrongIdentity,
    ::testing::Values(IdentityCase{"AnotherUnit", "KV999", kNotIdentified},
                      IdentityCase{"ItsNameAndMore", "TAVEL_KV710LITE2", kNotIdentified},
                      IdentityCase{"APartOfItsName", "TAVEL_KV710", kNotIdentified},
                      IdentityCase{"NoName", "", kNotIdentified},
                      IdentityCase{"ItsNameInOtherLetters", "tavel_kv710lite", nullptr}),
    [](const ::testing::TestParamInfo<IdentityCase>& info) { return std::string(info.param.name); });

}  // namespace
