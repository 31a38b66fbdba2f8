#include "link/request_answers.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>

#include "link/link_state.h"
#include "link/request_table.h"
#include "link/tick.h"
#include "link/time_limits.h"

std::atomic<int> g_LateAnswerMs{kLateAnswerMs};

namespace {

constexpr int kSaveCode = 0xA5;
// Frames kept per code; a new request of a code waits while half of them
// are taken (its own sends and repeats fit in the rest).
constexpr int kFramesKept = 16;
constexpr int kFramesBeforeARequest = kFramesKept / 2;

// A frame of an awaited request sent and not yet answered: when its
// request last went out, the request it belongs to, and the unit's acts counted before that
// request was built.
struct KeptFrame {
  uint32_t tick = 0;
  uint32_t request = 0;
  uint32_t changes = 0;
  uint32_t edits = 0;
};

// One code's frames, oldest first (a ring).
struct CodeFrames {
  KeptFrame frames[kFramesKept];
  int first = 0;
  int count = 0;

  const KeptFrame& Oldest() const { return frames[first]; }
  void DropOldest() {
    first = (first + 1) % kFramesKept;
    --count;
  }
  void Add(const KeptFrame& f) {
    if (count == kFramesKept) DropOldest();  // never, while requests wait (AwaitedFramesFull)
    frames[(first + count) % kFramesKept] = f;
    ++count;
  }
};

enum class Waiting : uint8_t { Unanswered, Answered, GivenUp };

// The request the sender waits for (request 0: none).
struct WaitedRequest {
  uint32_t request = 0;
  int code = 0;
  Waiting state = Waiting::Unanswered;
  uint32_t changes = 0;
  uint32_t edits = 0;
};

// Everything below but the answer at hand and the atomics, under g_Mutex;
// no other lock is taken while it is held.
std::mutex g_Mutex;
CodeFrames g_Frames[256];
WaitedRequest g_Waited;
uint32_t g_LastRequest = 0;
// Per code, the unit's acts counted before its last awaited request.
uint32_t g_CodeChanges[256];
uint32_t g_CodeEdits[256];
std::atomic<bool> g_ResendAtOnce{false};
std::atomic<uint32_t> g_Answers{0};

// The answer a handler is given (receiver thread; active only inside
// DispatchFrame).
struct AnswerAtHand {
  bool active = false;
  int code = 0;
  uint32_t request = 0;  // the request whose frame it took, 0 none
  uint32_t changes = 0;
  uint32_t edits = 0;
  bool taken = false;  // taken as the awaited request's answer
};
thread_local AnswerAtHand g_AnswerAtHand;

bool KeepsFrames(int code) { return code != kSaveCode && RequestAwaitsReply(code); }

// Drops the frames of code whose request last went out longer ago than the
// bound (g_Mutex).
void DropLostFrames(CodeFrames& kept) {
  const uint32_t bound = static_cast<uint32_t>(g_LateAnswerMs.load());
  const uint32_t now = TickCountMs();
  while (kept.count > 0 && MsFrom(kept.Oldest().tick, now) > bound) kept.DropOldest();
}

}  // namespace

void BeginAwaitedRequest(int code, uint32_t changes, uint32_t edits) {
  std::lock_guard<std::mutex> lock(g_Mutex);
  g_Waited = WaitedRequest{++g_LastRequest, code & 0xFF, Waiting::Unanswered, changes, edits};
  g_CodeChanges[code & 0xFF] = changes;
  g_CodeEdits[code & 0xFF] = edits;
  g_ResendAtOnce.store(false);
}

void NoteAwaitedFrameSent() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  if (g_Waited.request == 0 || !KeepsFrames(g_Waited.code)) return;
  CodeFrames& kept = g_Frames[g_Waited.code];
  const uint32_t now = TickCountMs();
  // A repeat renews the request's frames kept so far: they count as lost
  // together, the bound after its last send (a unit slow to answer answers
  // the first send as late as the last).
  for (int i = kept.count - 1; i >= 0; --i) {
    KeptFrame& f = kept.frames[(kept.first + i) % kFramesKept];
    if (f.request != g_Waited.request) break;
    f.tick = now;
  }
  kept.Add(KeptFrame{now, g_Waited.request, g_Waited.changes, g_Waited.edits});
}

bool AwaitedFramesFull(int code) {
  if (!KeepsFrames(code)) return false;
  std::lock_guard<std::mutex> lock(g_Mutex);
  CodeFrames& kept = g_Frames[code & 0xFF];
  DropLostFrames(kept);
  return kept.count >= kFramesBeforeARequest;
}

bool GiveUpAwaitedRequest() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  if (g_Waited.request == 0 || g_Waited.state != Waiting::Unanswered) return false;
  g_Waited.state = Waiting::GivenUp;
  g_ResendAtOnce.store(false);
  return true;
}

void ForgetAwaitedRequest() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  g_Waited = WaitedRequest{};
  g_ResendAtOnce.store(false);
}

bool ResendAtOnceAsked() { return g_ResendAtOnce.load(); }

bool TakeResendAtOnce() { return g_ResendAtOnce.exchange(false); }

void NoteAnswerArrived(int code) {
  g_AnswerAtHand = AnswerAtHand{};
  g_AnswerAtHand.active = true;
  g_AnswerAtHand.code = code & 0xFF;
  if (code < 0x80) return;  // a report of the unit's, no answer
  g_Answers.fetch_add(1);
  bool askResend = false;
  {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_AnswerAtHand.changes = g_CodeChanges[code & 0xFF];
    g_AnswerAtHand.edits = g_CodeEdits[code & 0xFF];
    if (!KeepsFrames(code)) {
      // The save's parts and the chains' replies are matched by what they
      // carry: the request waited for, if it is of this code.
      if (g_Waited.code == (code & 0xFF)) g_AnswerAtHand.request = g_Waited.request;
      return;
    }
    CodeFrames& kept = g_Frames[code & 0xFF];
    DropLostFrames(kept);
    if (kept.count == 0) return;  // a late answer to a frame counted lost, or a repeated one
    const KeptFrame taken = kept.Oldest();
    kept.DropOldest();
    g_AnswerAtHand.request = taken.request;
    g_AnswerAtHand.changes = taken.changes;
    g_AnswerAtHand.edits = taken.edits;
    // An answer taken for a frame sent before the awaited request's may
    // have been that request's own.
    askResend = g_Waited.code == (code & 0xFF) && g_Waited.state == Waiting::Unanswered &&
                taken.request != g_Waited.request;
    if (askResend) g_ResendAtOnce.store(true);
  }
  if (askResend) WakeSender();
}

void NoteAnswerHandled() { g_AnswerAtHand = AnswerAtHand{}; }

bool TakeAwaitedAnswer() {
  if (!g_AnswerAtHand.active || g_AnswerAtHand.code < 0x80) return false;
  if (g_AnswerAtHand.taken) return true;
  std::lock_guard<std::mutex> lock(g_Mutex);
  if (g_Waited.request != 0 && g_Waited.code == g_AnswerAtHand.code) {
    if (g_AnswerAtHand.request != g_Waited.request || g_Waited.state != Waiting::Unanswered) return false;
    g_Waited.state = Waiting::Answered;
    g_AnswerAtHand.taken = true;
  } else {
    // The sender waits for no request of this code: a reply to a request it
    // does not wait for (a chain's) ends the wait only of its own code.
    g_AnswerAtHand.taken = g_AwaitingReply.load() == g_AnswerAtHand.code;
  }
  return g_AnswerAtHand.taken;
}

bool HandlingAnAnswer() { return g_AnswerAtHand.active; }

void EndReplyWait() {
  if (!HandlingAnAnswer()) {
    ForgetAwaitedRequest();
  } else if (!TakeAwaitedAnswer()) {
    return;  // not the reply the sender waits for
  }
  g_AwaitingReply.store(0);
  WakeSender();
}

void MarkReplyReceived(int next) {
  if (g_SyncComplete.load() == 0) RaisePendingRequest(next, 1);
  EndReplyWait();
}

uint32_t PresetChangesBeforeAnsweredRequest() { return g_AnswerAtHand.changes; }

uint32_t BufferEditsBeforeAnsweredRequest() { return g_AnswerAtHand.edits; }

uint32_t UnitAnswers() { return g_Answers.load(); }

void ResetRequestAnswers() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  for (CodeFrames& kept : g_Frames) kept = CodeFrames{};
  g_Waited = WaitedRequest{};
  g_LastRequest = 0;
  // No request of any code has gone out yet.
  std::fill(std::begin(g_CodeChanges), std::end(g_CodeChanges), 0u);
  std::fill(std::begin(g_CodeEdits), std::end(g_CodeEdits), 0u);
  g_ResendAtOnce.store(false);
}
