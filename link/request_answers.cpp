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
// request last went out, the request it belongs to, and the unit's acts
// counted before that request was built.
struct KeptFrame {
  uint32_t tick = 0;
  uint32_t request = 0;
  uint32_t changes = 0;
  uint32_t edits = 0;
};

// Frames of a code counted as lost whose answers may still come: the
// request they were of, and the last such frame's send (or the moment an
// answer came that no frame waited for).
struct LostFrames {
  bool any = false;
  uint32_t request = 0;
  uint32_t tick = 0;
};

// Whether an answer of bound ms ago or less may be the lost frames'.
bool WithinBound(const LostFrames& lost, uint32_t now) {
  return lost.any && MsFrom(lost.tick, now) <= static_cast<uint32_t>(g_LateAnswerMs.load());
}

// One code's frames, oldest first (a ring), and the frames of it counted
// as lost: those of the last request that lost one, and those of any
// request before it.
struct CodeFrames {
  KeptFrame frames[kFramesKept];
  int first = 0;
  int count = 0;
  LostFrames lost;
  LostFrames lostBefore;
  // A read of the edit buffer waits for this code's doubt (NoteReadForDoubt),
  // and a read has begun while its doubt ran (the next waits for its bound).
  bool readWaits = false;
  bool readBegun = false;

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
  // A frame of request, sent at tick, counts as lost: its answer may come
  // up to the bound after tick.
  void NoteLost(uint32_t request, uint32_t tick) {
    const LostFrames now{true, request, tick};
    // A loss after the doubt before it ended is a doubt of its own.
    if (!WithinBound(Last(), tick)) readBegun = false;
    if (!lost.any || request == lost.request) {
      lost = Later(lost, now);
    } else if (request < lost.request) {
      lostBefore = Later(lostBefore, now);
    } else {
      lostBefore = Later(lostBefore, lost);
      lost = now;
    }
  }
  // Of two, the one lost later (a tick lies less than half the counter's
  // range before the other's).
  static LostFrames Later(const LostFrames& a, const LostFrames& b) {
    if (!a.any) return b;
    return MsFrom(a.tick, b.tick) < 0x80000000u ? b : a;
  }
  // The frame counted as lost last: the doubt lasts the bound after it.
  LostFrames Last() const { return Later(lostBefore, lost); }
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
  bool doubt = false;  // in doubt (request_answers.h)
};
thread_local AnswerAtHand g_AnswerAtHand;

bool KeepsFrames(int code) { return code != kSaveCode && RequestAwaitsReply(code); }

// Whether an answer that took a frame of request may be the answer to a
// frame of an earlier request of its code counted as lost (g_Mutex).
bool InDoubt(const CodeFrames& kept, uint32_t request, uint32_t now) {
  return (WithinBound(kept.lost, now) && kept.lost.request != request) || WithinBound(kept.lostBefore, now);
}

// Drops the frames of code sent longer ago than the bound, but the
// awaited request's (its reply wait decides): they count as lost (g_Mutex).
void DropLostFrames(CodeFrames& kept) {
  const uint32_t bound = static_cast<uint32_t>(g_LateAnswerMs.load());
  const uint32_t now = TickCountMs();
  while (kept.count > 0 && MsFrom(kept.Oldest().tick, now) > bound &&
         !(kept.Oldest().request == g_Waited.request && g_Waited.state == Waiting::Unanswered)) {
    kept.NoteLost(kept.Oldest().request, kept.Oldest().tick);
    kept.DropOldest();
  }
}

// Every frame of code kept counts as lost (g_Mutex).
void DropAllFrames(CodeFrames& kept) {
  while (kept.count > 0) {
    kept.NoteLost(kept.Oldest().request, kept.Oldest().tick);
    kept.DropOldest();
  }
}

// Per code, the last awaited request (g_Mutex).
uint32_t g_CodeRequest[256];

// Whether the sender waits for the answer to a request of code (g_Mutex).
bool Awaited(int code) {
  return g_Waited.request != 0 && g_Waited.code == code && g_Waited.state == Waiting::Unanswered;
}

// Whether the wire is quiet for code: the sender waits for no request of it
// and no frame of it is kept, so that an answer of it that comes now takes
// no frame, and says so (g_Mutex).
bool Quiet(int code, CodeFrames& kept) {
  DropLostFrames(kept);
  return kept.count == 0 && !Awaited(code);
}

}  // namespace

void BeginAwaitedRequest(int code, uint32_t changes, uint32_t edits) {
  std::lock_guard<std::mutex> lock(g_Mutex);
  g_Waited = WaitedRequest{++g_LastRequest, code & 0xFF, Waiting::Unanswered, changes, edits};
  g_CodeChanges[code & 0xFF] = changes;
  g_CodeEdits[code & 0xFF] = edits;
  g_CodeRequest[code & 0xFF] = g_Waited.request;
}

void NoteAwaitedFrameSent() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  if (g_Waited.request == 0 || !KeepsFrames(g_Waited.code)) return;
  g_Frames[g_Waited.code].Add(KeptFrame{TickCountMs(), g_Waited.request, g_Waited.changes, g_Waited.edits});
}

void NoteReplyWaitOver() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  if (g_Waited.request == 0 || g_Waited.state != Waiting::Unanswered || !KeepsFrames(g_Waited.code)) return;
  // The unit has not answered the request's last frame within its reply
  // wait, nor any frame of its code sent before it that is still kept.
  DropAllFrames(g_Frames[g_Waited.code]);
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
  // Its last frame too: an answer to it, if one comes, is one no frame
  // waits for, and no answer of a later request is taken for it.
  if (KeepsFrames(g_Waited.code)) DropAllFrames(g_Frames[g_Waited.code]);
  return true;
}

void ForgetAwaitedRequest() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  g_Waited = WaitedRequest{};
}

void NoteAnswerArrived(int code) {
  g_AnswerAtHand = AnswerAtHand{};
  g_AnswerAtHand.active = true;
  g_AnswerAtHand.code = code & 0xFF;
  if (code < 0x80) return;  // a report of the unit's, no answer
  g_Answers.fetch_add(1);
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
  const uint32_t now = TickCountMs();
  if (kept.count == 0) {
    // A late answer to a frame counted as lost, or one sent twice: an
    // earlier answer of the code may have been taken for the wrong frame,
    // and a later one may be taken so.
    g_AnswerAtHand.doubt = true;
    kept.NoteLost(g_CodeRequest[code & 0xFF], now);
    return;
  }
  const KeptFrame taken = kept.Oldest();
  kept.DropOldest();
  g_AnswerAtHand.request = taken.request;
  g_AnswerAtHand.changes = taken.changes;
  g_AnswerAtHand.edits = taken.edits;
  g_AnswerAtHand.doubt = InDoubt(kept, taken.request, now);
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
bool AnswerInDoubt() { return g_AnswerAtHand.active && g_AnswerAtHand.doubt; }

uint32_t PresetChangesBeforeAnsweredRequest() { return g_AnswerAtHand.changes; }

uint32_t BufferEditsBeforeAnsweredRequest() { return g_AnswerAtHand.edits; }

void NoteReadForDoubt(int code) {
  std::lock_guard<std::mutex> lock(g_Mutex);
  g_Frames[code & 0xFF].readWaits = true;
}

bool DoubtsLetReadBegin() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  const uint32_t now = TickCountMs();
  for (int code = 0; code < 256; ++code) {
    CodeFrames& kept = g_Frames[code];
    if (!kept.readWaits) continue;
    // Its bound has passed: the read goes, but not while the sender waits
    // for an answer of the code (its reply wait, where the answer is lost,
    // would hold the read and its busy lock; a frame it loses renews the
    // doubt).
    if (!WithinBound(kept.Last(), now)) {
      if (Awaited(code)) return false;
      continue;
    }
    if (!kept.readBegun && Quiet(code, kept)) continue;
    return false;
  }
  return true;
}

void NoteDoubtReadBegun() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  const uint32_t now = TickCountMs();
  for (CodeFrames& kept : g_Frames) {
    kept.readWaits = false;
    if (WithinBound(kept.Last(), now)) kept.readBegun = true;
  }
}

uint32_t UnitAnswers() { return g_Answers.load(); }

void ResetRequestAnswers() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  for (CodeFrames& kept : g_Frames) kept = CodeFrames{};
  g_Waited = WaitedRequest{};
  g_LastRequest = 0;
  // No request of any code has gone out yet.
  std::fill(std::begin(g_CodeChanges), std::end(g_CodeChanges), 0u);
  std::fill(std::begin(g_CodeEdits), std::end(g_CodeEdits), 0u);
  for (uint32_t& r : g_CodeRequest) r = 0;
}
