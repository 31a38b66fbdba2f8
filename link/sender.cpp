#include "link/sender.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "catalogue/change_signals.h"
#include "catalogue/state_mutex.h"
#include "link/device_link.h"
#include "link/link_state.h"
#include "link/looper_transfer.h"
#include "link/preset_changes.h"
#include "link/preset_selection.h"
#include "link/request_answers.h"
#include "link/request_table.h"
#include "link/save_preset.h"
#include "link/settings_reads.h"
#include "link/tick.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"

std::atomic<int> g_ReplyWaitMs{kReplyWaitMs};
std::atomic<int> g_IdleWaitMs{kIdleWaitMs};
std::atomic<bool> g_SenderWaitsForWork{true};
std::atomic<uint32_t> g_IdleWaits{0};
std::atomic<uint32_t> g_SenderTurns{0};

namespace {

// The save's request (0xA5): its part 1 stores on the unit.
constexpr int kSaveCode = 0xA5;
// The selection's request (0x8E): the unit loads the preset picked.
constexpr int kSelectionCode = 0x8E;

// The current turn of the cycle (sender thread only): the work signals
// given before it began and whether it has sent a frame.
uint32_t g_CycleWorkSeen = 0;
bool g_CycleSent = true;
// The awaited request (sender thread only): the chain whose part it is
// (ChainNone: none), and whether a send of it went out whole.
int g_AwaitedChainPart = ChainNone;
bool g_AwaitedWritten = false;


bool LinkStopped() { return g_LinkRunning.load() == 0; }
bool ReplyWaitOver() {
  return g_AwaitingReply.load() == 0 || g_LinkRunning.load() == 0 ||
         static_cast<uint32_t>(TickCountMs() - g_LastSendTick) > static_cast<uint32_t>(g_ReplyWaitMs.load());
}

// Sleeps up to ms, less when the link stops.
void SleepWhileRunning(int ms) { SleepUntilWoken(ms, LinkStopped); }

// Until the reply has ended the wait, kReplyWaitMs have passed, or the link
// stops. Wakes at
// once when EndReplyWait is called and looks at the flag every millisecond
// in case it was cleared without it.
void WaitForReply() {
  g_LastSendTick = TickCountMs();
  while (!ReplyWaitOver()) SleepUntilWoken(1);
}

// Sends the awaited request's frame (again): the chain whose part it is
// learns whether it went out.
void SendAwaitedFrame() {
  const bool written = SendFrame(g_SendFrame) == 1;
  g_AwaitedWritten = g_AwaitedWritten || written;
  NoteChainPartWritten(g_AwaitedChainPart, written);
}

// After a send of the awaited request: its reply wait, once a send of it
// went out. While none has, nothing can answer it, and it goes again at
// once (SendFrame has written it as often as a frame is written).
void WaitForAnswerIfSent() {
  if (g_AwaitedWritten) WaitForReply();
}

// Where the cycle wraps: after a turn that sent something the 1 ms sleep;
// after one that sent nothing, the wait for a signal given since the turn
// began (a change made before it was seen by its builders).
void SleepAtTheWrap() {
  if (!g_CycleSent) {
    g_IdleWaits.fetch_add(1);
    // Nothing to send: a frame the unit was left holding cut is closed now.
    CloseCutFrameWhileIdle();
  }
  if (g_CycleSent || !g_SenderWaitsForWork.load()) {
    if (!LinkStopped()) SleepUntilWoken(1);
    return;
  }
  WaitForWork(g_CycleWorkSeen, g_IdleWaitMs.load());
}

// Sends the awaited request again, its reply wait having run out: the
// frames of its code kept so far count as lost (request_answers.h). The
// third send gives it up, unless a handler took an answer for it
// meanwhile.
void ResendAwaitedRequest() {
  g_CycleSent = true;
  const int code = g_AwaitingReply.load();
  if (code == 0) return;  // its answer came as the wait ran out
  // A save's part 1 stores on the unit again: not after the unit made
  // another preset current (the save reads its slot back then).
  if (code == kSaveCode && !SavePartMayGoAgain()) {
    ForgetAwaitedRequest();
    g_AwaitingReply.store(0);
    return;
  }
  NoteReplyWaitOver();
  NoteAwaitedFrameSent();
  SendAwaitedFrame();
  ++g_SendRetries;
  if (g_SendRetries < kSendsPerRequest) {
    WaitForAnswerIfSent();
    return;
  }
  g_SendRetries = 1;
  // No send of a chain's part went out: nothing will answer it, and its
  // chain ends now, as the editor could not send it.
  if (!g_AwaitedWritten) ChainPartNotWritten(g_AwaitedChainPart);
  if (GiveUpAwaitedRequest()) {
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      NoteRequestDropped(code);
      NoteSettingsWriteDropped(code);
      if (code == kSelectionCode) NoteSelectionGivenUp();
    }
    NoteShownChange();  // the sender's releases give no signal
    g_AwaitingReply.store(0);  // dropped without notice
    return;
  }
  // A handler took an answer for it as it went out: the sender goes on once
  // that handler has ended the wait (at the latest after a reply wait).
  WaitForReply();
  g_AwaitingReply.store(0);
}

void RunNextBuilder() {
  int code = g_NextRequestCode;
  if (code == g_RequestTable[0].code) {
    g_CycleWorkSeen = WorkSignalCount();
    g_CycleSent = false;
  }
  const RequestEntry* entry = FindRequestEntry(code);
  if (entry == nullptr) {  // not a code of the cycle: start it again
    g_NextRequestCode = NextRequestCode(code);
    return;
  }
  if (entry->awaited != 0 && AwaitedFramesFull(code)) {
    // Its request goes out on a later turn, once answers came or frames
    // count as lost; what it would send waits in the copies and flags.
    g_NextRequestCode = NextRequestCode(code);
    if (g_NextRequestCode == g_RequestTable[0].code) SleepAtTheWrap();
    return;
  }
  const uint32_t changes = UnitPresetChanges();
  const uint32_t edits = UnitBufferEdits();
  entry->builder(entry->arg);
  const int chainPart = TakeChainPartBuilt();
  g_SendFrame[4] = static_cast<uint8_t>(code);
  g_NextRequestCode = NextRequestCode(code);

  if (g_SendLength != 0) {
    g_CycleSent = true;
    NoteShownChange();
    g_SendRetries = 1;
    if (entry->awaited != 0) {
      BeginAwaitedRequest(code, changes, edits);
      NoteAwaitedFrameSent();
    }
    g_AwaitingReply.store(static_cast<uint8_t>(code));  // before the frame leaves: a fast reply ends the wait
    if (entry->awaited == 0) {
      const bool written = SendFrame(g_SendFrame) == 1;
      g_SendLength = 0;
      g_AwaitingReply.store(0);
      NoteChainPartWritten(chainPart, written);
      // A chain's part the unit did not get is answered by nothing.
      if (!written) ChainPartNotWritten(chainPart);
    } else {
      g_AwaitedChainPart = chainPart;
      g_AwaitedWritten = false;
      SendAwaitedFrame();
      g_SendLength = 0;
      WaitForAnswerIfSent();
    }
  } else if (g_NextRequestCode == g_RequestTable[0].code) {
    SleepAtTheWrap();
  }
}

}  // namespace

int SenderThreadProc() {
  QuietStateReleases(true);
  std::memset(g_SendFrame, 0, sizeof g_SendFrame);
  SleepWhileRunning(100);
  g_SendFrame[0] = 0xAA;
  g_SendFrame[1] = 0x55;
  RaisePendingRequest(1, 1);

  while (g_LinkRunning.load() != 0) SenderTurn();
  QuietStateReleases(false);
  return 0;
}

void SenderTurn() {
  if (g_SendPaused.load() != 0) {
    if (!LooperDataTurn()) SleepWhileRunning(10);  // the looper data phase runs in the pause
    ForgetAwaitedRequest();
    g_AwaitingReply.store(0);
  } else if (g_AwaitingReply.load() != 0) {
    ResendAwaitedRequest();
  } else {
    RunNextBuilder();
  }
  g_SenderTurns.fetch_add(1);
}
