#pragma once
// Which request an answer of the unit answers: decided in one place, as the
// receiver hands the answer to its handler.
//
// The answer to a request carries no more than its code, and the unit
// answers every frame it gets, a repeat included: an answer to an earlier
// frame of a code (one whose request the sender gave up, or a repeat sent
// before the answer came) can come after a newer request of that code went
// out. So, per awaited code, the frames sent and not yet answered are kept
// in the order they went out, each with the request it belongs to; an
// answer of that code takes the oldest of them, and it answers the request
// the sender waits for only when the frame it takes is one of that
// request's. A newer request of a code goes out at once, whatever of its
// code is still on its way (unless half the frames a code may keep are
// kept: AwaitedFramesFull); no answer counts as its answer until the
// answers of its code have caught up with the frames sent before it.
//
// The frames of a request whose answer has not come within g_LateAnswerMs
// of its last send count as lost together and are no longer
// kept: the first send of a request answered by a unit slow to answer is
// answered no later than its repeats. An answer later than that is taken
// for the oldest frame of its code still kept, which may be a newer
// request's. The bound is the longest the unit is taken to answer.
//
// An answer taken for a frame sent before the awaited request's may itself
// have been the answer to that request (the answer to the earlier frame
// lost on the way): the sender sends the request again at once, not after
// its reply wait (TakeResendAtOnce), and that send is not one of its three.
// So an answer lost costs each later request of its code one round trip
// more, until its code has gone unanswered for g_LateAnswerMs, not a wait.
// The frames of a request given up count the same: their answers may still
// come.
//
// The save's parts (0xA5) name their slot and part, and their replies keep
// their own matching: no frame of the save is kept, and an answer of 0xA5
// is the awaited request's while the sender waits for a part of the save.
// The chain requests the sender does not wait for (request_table.h) keep no
// frames either: their replies carry what they answer.
//
// Taking an answer as the awaited request's and the sender giving that
// request up are one decision: each changes the request's state once, under
// one lock, so that a request whose answer a handler took is never given up
// (NoteRequestDropped is not run for it), and an answer that comes after
// the sender gave up is the answer to no request.

#include <atomic>
#include <cstdint>

// The late-answer bound above, from kLateAnswerMs (time_limits.h); tests
// lengthen it.
extern std::atomic<int> g_LateAnswerMs;

// ---- the sender (sender thread) ----

// An awaited request of code goes out: from now on it is the request the
// sender waits for, numbered after the last. changes and edits are the
// unit's own acts (preset_changes.h) counted before it was built.
void BeginAwaitedRequest(int code, uint32_t changes, uint32_t edits);
// A frame of the awaited request goes out now (its first send or a
// repeat); call before it leaves, so that no answer can come before it is
// kept.
void NoteAwaitedFrameSent();
// Whether a new request of code must wait, until answers come or frames
// count as lost: half the frames its code may keep are kept, unanswered (a
// unit that answers nothing of that code for a while), and the request's
// own sends and repeats might find no room.
bool AwaitedFramesFull(int code);
// After the request's last send: gives it up, unless a handler has taken an
// answer for it. True when given up (the caller runs NoteRequestDropped).
bool GiveUpAwaitedRequest();
// The sender no longer waits for the request, which is neither answered nor
// given up (a pause of the sender, a builder ending the wait).
void ForgetAwaitedRequest();
// Whether an answer asked for the awaited request to go again at once (see
// above), and the same, taking that ask.
bool ResendAtOnceAsked();
bool TakeResendAtOnce();

// ---- the receiver (DispatchFrame) ----

// A frame of code came from the unit and goes to its handler now: an answer
// of a request (code 0x80 and above) takes the oldest frame of its code
// kept, and what it answers is noted for the handler.
void NoteAnswerArrived(int code);
// Its handler has returned.
void NoteAnswerHandled();

// ---- the handlers (receiver thread) ----

// Whether the frame being handled is the answer to the request the sender
// waits for, as decided when it arrived; the first call that says yes takes
// it as that request's answer, after which the sender no longer gives the
// request up. False outside DispatchFrame. EndReplyWait calls it.
bool TakeAwaitedAnswer();
// Whether a frame handed over by DispatchFrame is being handled (on this
// thread).
bool HandlingAnAnswer();
// Ends the sender's wait for a reply (clears g_AwaitingReply). From a reply
// handler it ends only the wait for that reply's request, as the dispatcher
// decided (TakeAwaitedAnswer): a reply to another request (one the unit
// answers late, or twice, or an answer to an earlier frame of the same
// code) leaves the wait running, so a request whose own reply is lost is
// still sent again. Called elsewhere (a builder) it ends the wait whatever
// it is.
void EndReplyWait();
// Start-up reply handlers: while g_SyncComplete is 0 raises flag next; in
// every case ends the reply wait.
void MarkReplyReceived(int next);
// The unit's own acts counted before the request whose frame the answer
// being handled took was built (for an answer that took no frame, the last
// request of its code).
uint32_t PresetChangesBeforeAnsweredRequest();
uint32_t BufferEditsBeforeAnsweredRequest();

// ---- any thread ----

// The answers to requests that have come from the unit so far.
uint32_t UnitAnswers();
// Nothing kept, no request waited for or sent yet (a reset of the link's
// state).
void ResetRequestAnswers();
