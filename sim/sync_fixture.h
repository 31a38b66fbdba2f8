#pragma once
// Test fixture: the editor's link threads against the simulated unit with
// its start-up replies, every record and link value reset, and the link's
// UI hooks counting what they were asked to do.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "catalogue/merge_store.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "catalogue/tone_capture.h"
#include "link/device_link.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_threads.h"
#include "link/link_ui_state.h"
#include "link/receiver.h"
#include "link/sender.h"
#include "link/sync_state.h"
#include "sim/sim_device.h"
#include "sim/sim_unit.h"

struct SyncHookCounts {
  std::atomic<int> steps{0};
  std::atomic<int> notIdentified{0};
  std::atomic<int> gone{0};
  std::atomic<int> hides{0};
  std::atomic<int> saveCloses{0};
  std::atomic<int> saveDestroys{0};
  std::atomic<int> posts{0};
  std::atomic<uint32_t> lastPostMessage{0};
  std::atomic<uintptr_t> lastPostW{0};
  std::atomic<intptr_t> lastPostL{0};
  std::atomic<int> toneCapStates[10];
  // The busy lock as the link last set it (-1: never), and how often it
  // went up and down.
  std::atomic<int> waitCursor{-1};
  std::atomic<int> waitCursorUps{0};
  std::atomic<int> waitCursorDowns{0};
};
extern SyncHookCounts g_SyncHookCounts;

// Resets the shared records the link writes to their start values.
void ResetSharedRecords();
// Points every link hook at the counters.
void InstallCountingHooks();

// Polls pred (every millisecond) until it holds or timeoutMs passes.
bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 30000);

// How long the sender waits for a reply in these tests: far longer than any
// answer takes on a loaded machine, so a request the unit answers never
// goes twice. A test whose unit withholds an answer cuts the wait short at
// that moment (see WritesFixture::ShortenWaits).
constexpr int kTestReplyWaitMs = 30000;

class SyncFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sends the unit's keep-alive and waits for the editor's answer: every
  // frame the unit sent before it has been handled by then.
  void LetReceiverCatchUp();

  // Starts the unit and the link threads.
  void StartLink();
  // Called as the unit starts, its data set up: a fixture with a write side
  // joins it to the read side there, so that they are one unit.
  virtual void JoinUnit() {}
  // Starts and waits for the whole start-up (the last step posted and the
  // tone-capture CRC read answered).
  void RunStartup();

  std::shared_ptr<hid::MemoryPort> port_ = std::make_shared<hid::MemoryPort>();
  SimUnit unit_{port_};
  SimDevice device_{unit_};
};
