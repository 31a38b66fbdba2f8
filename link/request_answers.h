#pragma once
// Which request an answer of the unit answers: decided in one place, as the
// receiver hands the answer to its handler.
//
// The answer to a request carries no more than its code, and the unit
// answers every frame it gets, a repeat included. Per awaited code, the
// frames sent and not yet answered are kept in the order they went out,
// each with the request it belongs to; an answer of that code takes the
// oldest of them, and it answers the request the sender waits for only when
// the frame it takes is one of that request's. A request of a code goes out
// once the sender no longer waits for the one before it (unless half the
// frames a code may keep are kept: AwaitedFramesFull).
//
// What counts in flight is what the wire shows: when the awaited request's
// reply wait runs out (the sender sends it again, or gives it up), every
// frame of its code kept so far counts as lost, the one whose wait ran out
// and those before it (NoteReplyWaitOver; a request given up loses its
// last frame too). A frame kept otherwise (one of a request the sender
// stopped waiting for) counts as lost g_LateAnswerMs (below) after its
// send. So an answer lost, or a request given up, costs the next request
// of its code at most one reply wait, and nothing after that.
//
// An answer that comes after its frame counted as lost is taken for the
// oldest frame of its code kept then, which may be a newer request's. So an
// answer is in doubt (AnswerInDoubt), and confirms nothing until the unit
// is asked, where the editor has grounds to doubt which frame it answers:
// - it took a frame of a request sent after a frame of an earlier request
//   of its code counted as lost (a request sent again, or given up), within
//   g_LateAnswerMs of that frame's send: the lost frame's answer may be
//   this one;
// - it found no frame to take (an answer late past the bound, or one the
//   unit sent twice): an earlier answer of its code may have been taken for
//   the wrong frame, and for g_LateAnswerMs the answers of the requests of
//   its code sent after it are in doubt too.
// A repeat of the awaited request is the same frame again, so the answer to
// any frame of it confirms the same thing: the request's own lost frames
// put none of its answers in doubt. On a wire that loses nothing no answer
// is in doubt. An answer in doubt still ends the sender's wait for the
// request whose frame it took (the request goes out no more), and its
// handler asks the unit instead of taking it as confirmed: a write leaves
// what it wrote unknown, to be read (unit_picture.h, settings_reads.h); a
// selection leaves the unit's current preset in doubt until the edit
// buffer has been read (MarkUnitPresetInDoubt). The read of the edit buffer
// waits for the doubt (below), so that one doubt costs one read.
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
// The awaited request's reply wait ran out, before its repeat goes out:
// unless a handler has taken an answer for it, the frames of its code kept
// so far count as lost.
void NoteReplyWaitOver();
// Whether a new request of code must wait, until answers come or frames
// count as lost: half the frames its code may keep are kept, unanswered (a
// unit that answers nothing of that code for a while), and the request's
// own sends and repeats might find no room.
bool AwaitedFramesFull(int code);
// After the request's last send: gives it up, unless a handler has taken an
// answer for it; the frames of its code kept, its last one among them, then
// count as lost. True when given up (the caller runs NoteRequestDropped).
bool GiveUpAwaitedRequest();
// The sender no longer waits for the request, which is neither answered nor
// given up (a pause of the sender, a builder ending the wait).
void ForgetAwaitedRequest();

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
// answers late, or twice, or an answer that took a kept frame of an earlier
// request of the same code) leaves the wait running, so a request whose own
// reply is lost is still sent again. (An answer taken for the awaited
// request's frame that may be another frame's ends the wait, and its
// handler asks the unit instead of taking it as confirmed.) Called
// elsewhere (a builder) it ends the wait whatever it is.
void EndReplyWait();
// Start-up reply handlers: while g_SyncComplete is 0 raises flag next; in
// every case ends the reply wait.
void MarkReplyReceived(int next);
// Whether the answer being handled is in doubt (see above): it took a frame
// of a request sent after a frame of its code counted as lost, or no frame
// at all. False outside DispatchFrame and for a report of the unit's.
bool AnswerInDoubt();
// The unit's own acts counted before the request whose frame the answer
// being handled took was built (for an answer that took no frame, the last
// request of its code).
uint32_t PresetChangesBeforeAnsweredRequest();
uint32_t BufferEditsBeforeAnsweredRequest();

// ---- the read a doubt asks for ----
//
// An answer in doubt of a write of the current preset's record or of the
// selection, and such a request given up, leave the unit's edit buffer
// unknown (unit_picture.h): its read is wanted. While the answers of that
// code may still be taken for a frame they do not answer, each of them is
// in doubt as well, and a read begun then may be followed by another such
// answer at once. So the read waits for the doubt: until g_LateAnswerMs
// has passed since the last frame of its code counted as lost (no answer of
// it is in doubt after that) and the sender waits for no request of the
// code (whose frame, lost, would renew the doubt, and whose reply wait
// would hold the read), or until the wire is quiet for the code (the
// sender waits for no request of it, no frame of it is kept: an answer
// that comes then takes no frame, and is in doubt by itself). A loss
// within a doubt's bound belongs to that doubt. Once a read has begun
// while a doubt ran, a read wanted again within that doubt (the answers of
// writes that went out after that read's first part, in doubt too) waits
// for its bound. So one doubt costs one read of the edit buffer, and two
// where answers of its code came in doubt after the first read began (a
// loss after the doubt's bound has passed is a doubt of its own).

// A handler (any thread): the read of the edit buffer is wanted for an
// answer of code in doubt, or for its request given up.
void NoteReadForDoubt(int code);
// UI thread, before it begins the read of the edit buffer: whether no
// doubt it waits for still runs (each one over, or its wire quiet and no
// read begun within it).
bool DoubtsLetReadBegin();
// A read of the edit buffer begins: the doubts noted so far are answered by
// it, and a doubt that still runs has had its read.
void NoteDoubtReadBegun();

// ---- any thread ----

// The answers to requests that have come from the unit so far.
uint32_t UnitAnswers();
// Nothing kept, no request waited for or sent yet (a reset of the link's
// state).
void ResetRequestAnswers();
