// The sender at rest: after a turn of the cycle that sent nothing it waits
// for the work signal. Here the wait's bound is ten minutes, so a frame that
// goes out at all was woken by the signal of the change that asked for it.
// And the sender's own releases of the state lock give no signal, so what
// its builders change marks the picture changed in their own way.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "catalogue/change_signals.h"
#include "catalogue/preset_record.h"
#include "catalogue/records_reset.h"
#include "catalogue/state_mutex.h"
#include "link/chain_flags.h"
#include "link/device_link.h"
#include "link/frame.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_threads.h"
#include "link/looper_transfer.h"
#include "link/receiver.h"
#include "link/sender.h"
#include "link/transfer_state.h"
#include "link/user_file_services.h"
#include "link/link_reset.h"
#include "link/chain_starters.h"
#include "platform/hid/memory_port.h"
#include "tests/support/poll_wait.h"

namespace {

constexpr int kTenMinutesMs = 600000;
constexpr int kGenerousMs = 60000;  // only a failure waits this long

struct WakeCase {
  const char* name;
  std::function<void()> change;  // made on this thread, as the UI or the receiver would
  int code;                      // the request it must send
};

class IdleWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLinkState();
    ResetRecordsToStart();  // every edit copy equals its device copy
    g_ReceiveQueue.clear();
    g_IdleWaitMs.store(kTenMinutesMs);
  }
  void TearDown() override {
    StopLink();
    JoinLinkThreads();
    g_DeviceLink.Attach(nullptr);
    g_IdleWaitMs.store(kIdleWaitMs);
    ResetLinkState();
    ResetRecordsToStart();
  }

  // The request code of the next frame on the port; -1 when none comes.
  int NextCode() {
    uint8_t r[hid::kOutputReportSize];
    if (port_->DeviceRead(r, kGenerousMs) != 1) return -1;
    return r[2 + 4];
  }

  // Until the sender has walked a turn of the cycle that sent nothing and
  // waits for work.
  bool SenderIdle(uint32_t waitsBefore) {
    return WaitUntil([waitsBefore] { return g_IdleWaits.load() != waitsBefore; },
                     std::chrono::milliseconds(kGenerousMs));
  }

  std::shared_ptr<hid::MemoryPort> port_;
};

TEST_F(IdleWaitTest, EachKindOfChangeWakesTheWaitingSender) {
  const WakeCase cases[] = {
      {"a record changed under the lock",
       [] {
         std::lock_guard<StateMutex> lock(g_StateMutex);
         g_EditPreset.modules[0].words[0] = static_cast<uint16_t>(g_EditPreset.modules[0].words[0] + 1);
       },
       0x90},
      {"a pending request raised", [] { RaisePendingRequest(kSelectPresetFlag, 1); }, 0x8E},
      {"the page register moved", [] { SetPageRegister(30, 0); }, 0x8F},
  };
  for (const WakeCase& c : cases) {
    SetUp();
    port_ = std::make_shared<hid::MemoryPort>();
    ASSERT_EQ(g_DeviceLink.Attach(port_), 1);
    const uint32_t waits = g_IdleWaits.load();
    StartLinkThreads();
    ASSERT_EQ(NextCode(), 0x80) << c.name;  // the identification request at start
    ASSERT_TRUE(SenderIdle(waits)) << c.name;
    c.change();
    EXPECT_EQ(NextCode(), c.code) << c.name;
    TearDown();
  }
}

TEST_F(IdleWaitTest, StopEndsTheWait) {
  port_ = std::make_shared<hid::MemoryPort>();
  ASSERT_EQ(g_DeviceLink.Attach(port_), 1);
  const uint32_t waits = g_IdleWaits.load();
  StartLinkThreads();
  ASSERT_EQ(NextCode(), 0x80);
  ASSERT_TRUE(SenderIdle(waits));
  StopLink();
  JoinLinkThreads();  // would take ten minutes without the signal
  EXPECT_EQ(g_LinkRunning.load(), 0);
}

// The unit accepts a looper upload while the sender waits for work: the
// data phase starts at once. With the ten-minute bound, a frame of audio
// that goes out at all was woken by the accept.
TEST_F(IdleWaitTest, TheUnitsAcceptOfALooperUploadWakesTheWaitingSender) {
  g_UserFileServices.wavSeekData = [](uint32_t) { return true; };
  g_UserFileServices.wavReadData = [](uint8_t* dst, int32_t count) {
    std::memset(dst, 0x5A, static_cast<size_t>(count));
    return count;
  };
  g_LooperUploadSize.store(1000);
  port_ = std::make_shared<hid::MemoryPort>();
  ASSERT_EQ(g_DeviceLink.Attach(port_), 1);
  uint32_t waits = g_IdleWaits.load();
  StartLinkThreads();
  ASSERT_EQ(NextCode(), 0x80);
  ASSERT_TRUE(SenderIdle(waits));
  waits = g_IdleWaits.load();
  ASSERT_TRUE(BeginLooperUpload());
  ASSERT_EQ(NextCode(), 0xFD);
  ASSERT_TRUE(SenderIdle(waits));
  std::vector<uint8_t> report = MakeFrame({0xFD, 0x80});
  report.insert(report.begin(), static_cast<uint8_t>(report.size()));
  port_->DeviceWrite(report.data(), static_cast<int>(report.size()));
  EXPECT_EQ(NextCode(), kLooperUploadDataCode);
  StopLink();
  JoinLinkThreads();
  ResetLooperTransfer();
  ResetUserFileServices();
}

struct BuilderCase {
  const char* name;
  std::function<void()> before;  // on this thread
  int code;                      // the builder that runs on the sender's thread
  bool marks;
};

TEST(SenderShownChangeTest, WhatTheSendersBuildersChangeMarksThePicture) {
  auto port = std::make_shared<hid::MemoryPort>();
  const BuilderCase cases[] = {
      {"a record write (the modified mark)",
       [] {
         std::lock_guard<StateMutex> lock(g_StateMutex);
         g_EditPreset.modules[1].words[2] = static_cast<uint16_t>(g_EditPreset.modules[1].words[2] + 1);
       },
       0x91, true},
      {"a page value the unit is not told (no frame)", [] { SetPageRegister(22, 0); }, 0x8F, true},
      {"a record that does not differ", [] {}, 0x92, false},
  };
  for (const BuilderCase& c : cases) {
    ResetLinkState();
    ResetRecordsToStart();
    g_SendFrame[0] = 0xAA;
    g_SendFrame[1] = 0x55;
    g_ReplyWaitMs.store(0);
    ASSERT_EQ(g_DeviceLink.Attach(port), 1);
    c.before();
    const uint32_t shown = ShownGeneration();
    std::thread([&] {
      QuietStateReleases(true);  // as the sender's thread
      g_NextRequestCode = c.code;
      SenderTurn();
      QuietStateReleases(false);
    }).join();
    EXPECT_EQ(ShownGeneration() != shown, c.marks) << c.name;
    g_DeviceLink.Attach(nullptr);
  }
  g_ReplyWaitMs.store(kReplyWaitMs);
  ResetLinkState();
  ResetRecordsToStart();
}

}  // namespace
