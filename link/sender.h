#pragma once
// The sender thread: the only sender of requests. Walks the request cycle,
// runs each code's builder, sends what it prepared and waits for the reply
// of an awaited request, resending up to two times.

#include <atomic>

constexpr int kReplyWaitMs = 500;
constexpr int kSendsPerRequest = 3;

// How long the sender waits for a reply before it resends: kReplyWaitMs.
// Tests on a loaded machine lengthen it so that a slow reply still counts.
extern std::atomic<int> g_ReplyWaitMs;

// Thread entry: after 100 ms raises the identification request, then runs
// the cycle until g_LinkRunning is cleared. Returns 0.
int SenderThreadProc();
// One turn of the sender loop: a paused pause, a resend of an unanswered
// request, or the next builder of the cycle (with its send and reply wait).
// SenderThreadProc runs it while g_LinkRunning is set.
void SenderTurn();
// Wakes a sender waiting for a reply or sleeping, so that it looks at the
// flags again (called by EndReplyWait and on stop).
void WakeSender();
