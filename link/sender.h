#pragma once
// The sender thread: the only sender of requests. Walks the request cycle,
// runs each code's builder, sends what it prepared and waits for the reply
// of an awaited request, resending it up to two times after its reply wait
// (which answer is whose: request_answers.h). A frame SendFrame could not
// write is answered by nothing: an awaited request none of whose sends
// went out goes again at once, without a reply wait (each send is
// SendFrame's writes of a whole frame); a chain's part ends that chain's
// wait at once, an awaited one once it is given up with none of its sends
// written, and the chain says that the editor could not send it
// (transfer_chain.h).

#include <atomic>
#include <cstdint>

#include "link/time_limits.h"  // kReplyWaitMs, kSendsPerRequest, kIdleWaitMs

// How long the sender waits for a reply before it resends: kReplyWaitMs.
// Tests on a loaded machine lengthen it so that a slow reply still counts.
extern std::atomic<int> g_ReplyWaitMs;
// How long a turn of the cycle that sent nothing waits for the work signal
// before the sender walks the cycle again anyway: kIdleWaitMs. The bound
// finds a change that somehow gave no signal. Tests set it long to show
// that the signal, not the bound, ends the wait.
extern std::atomic<int> g_IdleWaitMs;
// Cleared, a turn that sent nothing ends with the bare 1 ms sleep of the
// earlier loop instead (the benchmark's reference); set in the program.
extern std::atomic<bool> g_SenderWaitsForWork;
// Turns of the cycle that sent nothing, so far (the benchmark counts the
// sender's wake-ups with it; tests wait for the sender to be idle).
extern std::atomic<uint32_t> g_IdleWaits;
// Turns the sender has ended, paused or not (tests wait for its next one).
extern std::atomic<uint32_t> g_SenderTurns;
// The answer to a request carries no more than its code. Which request an
// answer answers, a late one included, when the frames of a code count as
// lost and when an answer is in doubt, is decided in one place:
// request_answers.h.

// Thread entry: after 100 ms raises the identification request, then runs
// the cycle until g_LinkRunning is cleared. Its releases of g_StateMutex
// give no signal. Returns 0.
int SenderThreadProc();
// One turn of the sender loop: a paused pause, a resend of an unanswered
// request, or the next builder of the cycle (with its send and reply wait).
// When the cycle wraps without the 0xFF request going out, it sleeps 1 ms
// after a turn of the cycle that sent something, and after one that sent
// nothing waits for the work signal (at most g_IdleWaitMs). A builder that
// prepared a frame marks the picture changed (it may have set the modified
// mark or an edit value). SenderThreadProc runs it while g_LinkRunning is
// set.
void SenderTurn();
// (WakeSender, which wakes it, is the link's: link_state.h.)
