#pragma once
// The sender thread: the only sender of requests. Walks the request cycle,
// runs each code's builder, sends what it prepared and waits for the reply
// of an awaited request, resending up to two times.

#include <atomic>
#include <cstdint>

constexpr int kReplyWaitMs = 500;
constexpr int kSendsPerRequest = 3;
constexpr int kIdleWaitMs = 20;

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
// The unit's own preset changes and edits of its edit buffer
// (preset_changes.h) counted before the last request of code was built: one
// counted when an answer of code comes may have happened before the unit
// acted on a frame of that request.
uint32_t PresetChangesBeforeRequest(int code);
uint32_t BufferEditsBeforeRequest(int code);

// The answer to a request carries no more than its code, and the unit
// answers every frame it gets, a repeat included: an answer to an earlier
// frame of a code (one the sender gave up waiting for, or repeated) can
// come after a newer request of that code went out, and would be taken for
// its answer. So the sender counts the frames of each awaited code it sent
// and the frames of that code the unit sent back, and sends no new request
// of a code while an answer to an earlier frame of it may still come (for
// at most g_LateAnswerMs after that frame; an answer later than that counts
// as lost). A repeat within one request's sends is that request's own. The
// save's parts (0xA5) name their slot and part and are not held back.
constexpr int kLateAnswerMs = kReplyWaitMs * kSendsPerRequest;
extern std::atomic<int> g_LateAnswerMs;
// Receiver thread: a frame of code came from the unit.
void NoteAnswerOfCode(int code);
// No frame counted as unanswered (a reset of the link's state).
void ResetFrameCounts();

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
