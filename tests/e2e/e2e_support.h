#pragma once
// Shared by the end-to-end tests: the editor wired as the program wires it,
// against the simulated unit over the in-memory port, with the window
// layer's scripted message boxes and file choosers. The editor runs its
// message loop on the test's thread; a scenario drives it from a second
// thread through the window's own handlers, posted to the UI thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "catalogue/preset_record.h"
#include "catalogue/records_reset.h"
#include "catalogue/state_mutex.h"
#include "editor/editor_main.h"
#include "editor/main_window_proc.h"
#include "link/link_state.h"
#include "link/sender.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"
#include "link/link_reset.h"
#include "platform/hid/memory_port.h"
#include "platform/window/app.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "platform/window/nested_loop.h"
#include "sim/sim_device.h"
#include "sim/sim_notify.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "tests/support/poll_wait.h"
#include "tests/support/ui_wait.h"
#include "ui/layout_tables.h"

constexpr int kE2eWaitMs = 60000;

inline bool WaitFor(const std::function<bool()>& pred, int timeoutMs = kE2eWaitMs) {
  return WaitUntil(pred, std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(2));
}

// Runs fn on the UI thread and waits for it.
inline bool OnUi(std::function<void()> fn) { return RunOnUi(std::move(fn)); }

// The busy lock down, no chain (a read of the link's own among them) and
// no read of the link's own wanted, seen in one look on the window's
// thread: the window begins the link's reads there (the read's chain
// claimed, then its want cleared), so no look falls between the two. A
// chain frees the link after its handler has taken what it read (the state
// lock's release marks the picture changed). Where a dialog may be open
// (withDialog), a read wanted counts as rest while a dialog's loop runs:
// the window begins none inside it, and one wanted waits for the dialog to
// close.
inline bool LinkAtRest(bool withDialog = false) {
  bool rest = false;
  OnUi([&] {
    rest = !platform::IsBusy() && g_ActiveChain.load() == ChainNone &&
           (!OwnReadWanted() || (withDialog && platform::NestedLoopDepth() != 0));
  });
  return rest;
}

// What read returns, read under the state lock.
template <typename T>
T Locked(const std::function<T()>& read) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  return read();
}

class EditorAgainstSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each editor starts as a new program's does, whatever an editor run
    // before it in this process left behind.
    ResetLinkState();
    ResetSyncState();
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      ResetRecordsToStart();
    }
    platform::ScriptMessageAnswers({});
    platform::ScriptChooserAnswers({});
    // The simulated unit answers every request and every chain: waits far
    // longer than any answer takes on a loaded machine, so that no request
    // goes twice and no chain ends as unanswered while a test holds an
    // answer or the machine is busy.
    g_ReplyWaitMs.store(30000);
    g_ChainReplyLimitMs.store(60000);
    device_.InstallStartupReplies();
    writes_.Install();
    writes_.Join(device_);  // one unit with its own edit buffer
    unit_.Start();
  }
  void TearDown() override {
    writes_.Stop();
    unit_.Stop();
    g_ReplyWaitMs.store(kReplyWaitMs);
    g_ChainReplyLimitMs.store(kChainReplyLimitMs);
    platform::StopChooserScript();
    platform::StopMessageScript();
  }

  // Runs the editor's message loop on this thread and run on a second one,
  // which ends the editor whatever happened; run reports what went wrong,
  // nothing when nothing did.
  void RunScenario(const std::function<std::string()>& run) {
    std::string result = "scenario did not run";
    std::thread scenario([&] {
      result = run();
      platform::PostToUi([] { OnMainClose(); });
    });
    RunEditor("", port_);
    scenario.join();
    EXPECT_EQ(result, "");
  }

  // Start-up done and the main window shown; empty when so.
  std::string WaitUntilShown() {
    if (!WaitFor([] { return g_SyncComplete.load() == 1; })) return "start-up sync never completed";
    bool visible = false;
    if (!WaitFor([&] {
          OnUi([&] { visible = platform::MainWindowVisible(); });
          return visible;
        })) {
      return "the main window was never shown";
    }
    return "";
  }

  // Until the sender has walked n turns of its cycle that sent nothing:
  // whatever was asked of it before has gone out and been answered. A
  // chain's requests are not waited for, so such turns also fall between
  // the parts of a chain that runs: EditorAtRest waits for the chain.
  static bool SenderIdle(int n = 2) {
    const uint32_t seen = g_IdleWaits.load();
    return WaitFor([&] { return g_IdleWaits.load() - seen >= static_cast<uint32_t>(n); });
  }

  // Until the editor has handled every frame the unit sent so far: a
  // keep-alive the unit sends after them has been answered.
  bool UnitFramesHandled() {
    const int before = KeepAliveAnswers();
    unit_.Notify(SimKeepAlive());
    return unit_.WaitUntil([&](const SimUnit&) { return KeepAliveAnswers() > before; }, kE2eWaitMs);
  }
  int KeepAliveAnswers() const {
    int n = 0;
    for (const SimBytes& p : unit_.Payloads()) n += p == SimBytes{0x2F, 0x80};
    return n;
  }

  // Until the editor rests: the link at rest (LinkAtRest; a read a dialog's
  // loop holds back waits for the dialog), then the sender idle for n turns
  // and every frame of the unit's handled, then the link still at rest. A
  // read of the link's own that a frame handled meanwhile made wanted (a
  // pedal entering MERGE mode wants the MERGE data read) has then run to
  // its end and its picture is taken. False when the editor does not come
  // to rest.
  bool EditorAtRest(int n = 2) { return RestOf(n, true); }
  // The same where a dialog is to stay open, which a notification of the
  // unit's would close (the link closes the window's own dialogs on every
  // one): the unit is sent nothing.
  bool EditorAtRestWithADialogOpen(int n = 2) { return RestOf(n, false); }
  bool RestOf(int n, bool unitFramesToo) {
    for (int round = 0; round < 20; ++round) {
      if (!WaitFor([] { return LinkAtRest(true); })) return false;
      if (!SenderIdle(n) || (unitFramesToo && !UnitFramesHandled())) return false;
      if (LinkAtRest(true)) return true;
    }
    return false;
  }

  // Client point of a design point (UI thread).
  static void ToClient(int x, int y, int* cx, int* cy) {
    int w = 0, h = 0;
    platform::GetClientSize(&w, &h);
    if (w <= 0 || h <= 0) {
      w = platform::kDesignWidth;
      h = platform::kDesignHeight;
    }
    *cx = x * w / platform::kDesignWidth;
    *cy = y * h / platform::kDesignHeight;
  }

  // A move onto the design point, each in its own UI-thread turn; the
  // client point in *cx, *cy.
  static bool MoveTo(int x, int y, int* cx, int* cy) {
    bool ok = OnUi([&] { ToClient(x, y, cx, cy); });
    return ok && OnUi([&] { MainWndMouseMove(*cx, *cy); });
  }

  // A move onto the point, a press and a release, as the window delivers
  // them (client coordinates), each in its own UI-thread turn.
  static bool Click(int x, int y) {
    int cx = 0, cy = 0;
    bool ok = MoveTo(x, y, &cx, &cy);
    ok = ok && OnUi([&] { MainWndLButtonDown(cx, cy); });
    ok = ok && OnUi([&] { MainWndLButtonUp(cx, cy); });
    return ok;
  }

  // The middle of the chain block that shows moduleId; false when the
  // module is not at a drawn position.
  static bool ChainBlockCentre(int moduleId, int* x, int* y) {
    const int position = Locked<int>([moduleId] {
      for (int i = 0; i < kChainPositions; ++i) {
        if (g_EditPreset.chain.moduleAt[i] == moduleId) return i;
      }
      return -1;
    });
    if (position < 0 || position > 11) return false;
    const LayoutRect& block = g_ButtonRects[position];
    *x = (block.left + block.right) / 2;
    *y = (block.top + block.bottom) / 2;
    return true;
  }

  // A press on the chain block of moduleId; false when it is not drawn or
  // the UI stalled.
  static bool ClickChainBlock(int moduleId) {
    int x = 0, y = 0;
    return ChainBlockCentre(moduleId, &x, &y) && Click(x, y);
  }

  std::shared_ptr<hid::MemoryPort> port_ = std::make_shared<hid::MemoryPort>();
  SimUnit unit_{port_};
  SimDevice device_{unit_};
  SimWrites writes_{unit_};
};
