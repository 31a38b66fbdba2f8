#pragma once
// The chains the user starts: the bulk transfer (0xB0) and the user-file
// upload (0xB1) send one chunk per request, and the chunk's acknowledgement
// raises the request of the next; the export's read of the current preset
// (0x87), its capture fetch (0x8A) and the save to a slot (0xA5) ask for
// one part per request the same way; clearing a user slot (0xC1) and the
// factory reset (0xAF) are chains of one request. The looper upload (0xFD)
// and download (0xFE) are chains too: from the announcement until the
// unit's answer ends them, or, when it accepts, until their data phase has
// ended (looper_transfer.h).
//
// One chain runs at a time. Its starter in the link (BeginBulkTransfer,
// BeginPresetExport and the others in link_state.h) claims the link for it
// with ChainStart and raises the busy lock (the wait cursor, through the
// link's setWaitCursor hook); a starter called while another chain runs is
// refused and changes nothing. Every way a chain ends gives the lock back:
// its finish (directly, or through the message whose handler ends it in the
// main window) and EndChainFailed.
//
// A chain whose reply does not come within g_ChainReplyLimitMs ends: the
// builders call ChainCheckTimeout on every visit of their code while their
// flag is down, so the check runs on the sender thread once per turn of the
// cycle. A builder that takes its flag and cannot build the next part ends
// its chain through EndChainFailed, the same end as a time-out. Nothing the
// editor holds is changed by that end.

#include <atomic>
#include <cstdint>

#include "link/link_state.h"
#include "link/time_limits.h"  // kChainReplyLimitMs

enum TransferChainKind : uint8_t {
  ChainNone = 0,
  ChainBulk = 1,
  ChainUpload = 2,
  ChainExport = 3,
  ChainCaptureFetch = 4,
  ChainSave = 5,
  ChainClearSlot = 6,
  ChainFactoryReset = 7,
  ChainLooperUpload = 8,
  ChainLooperDownload = 9,
  // The link's own reads (own_reads.h), where the editor must learn what
  // the unit holds: its edit buffer (0x87, parts 1 .. 8; edit_buffer_read.h),
  // one slot (0x88, its record parts 1 .. 4 where they are not known, its
  // MERGE parts 5 .. 8; slot_read.h) and the capture list (0x89 list 8
  // parts 1 and 2, then 0x8B; capture_list_read.h).
  ChainEditRead = 10,
  ChainSlotRead = 11,
  ChainCaptureListRead = 12,
};

// Why a chain ended unfinished: the lParam of its message (below), from
// which the main window says why the transfer failed.
// The unit stopped answering (or a part could not be built).
constexpr intptr_t kChainTimedOut = 1;
// The unit changed its current preset, or stored another preset in the
// slot at hand, while the chain ran, so that the unit did not do what the
// user asked: a save whose slot then holds another preset, an export whose
// read of the current preset another preset interrupted. Negative, so
// that it is none of the values the messages carry otherwise (0, 1, and
// from 2 the number of an upload's file that cannot be read).
constexpr intptr_t kChainPresetChanged = -1;
// A save that stored other data than the user saw, while the unit did
// nothing of its own: the editor did not know what the unit's edit buffer
// held (a job that wrote it ended unfinished), and reads it.
constexpr intptr_t kChainNotAsShown = -2;
// A save that stored other data than the user saw because the preset was
// edited on the unit during it (a knob, a switch), the unit making no
// other preset current.
constexpr intptr_t kChainEditedOnUnit = -3;
// The editor could not send the unit a part of the chain: no write of its
// frame went out whole (the port would not take it; what the unit got of
// it was closed, so that it acts on none of it), so nothing answered it.
// An end of the chain by its time-out (kChainTimedOut) says this instead
// when the last part's frame was not written (EndChainFailed).
constexpr intptr_t kChainNotSent = -4;

// (The chain that runs, g_ActiveChain, is among the link's shared flags:
// link_state.h.)
// How long a chain waits for its reply (kChainReplyLimitMs); tests may
// shorten it.
extern std::atomic<uint32_t> g_ChainReplyLimitMs;

// Claims the link for chain kind and starts its wait: false, and nothing
// changed, when another chain runs.
bool ChainStart(int kind);
// A part of chain kind has just been prepared: its wait starts now. Nothing
// when kind is not the chain that runs. The sender learns from it that the
// frame it sends next is that part (TakeChainPartBuilt).
void ChainChunkSent(int kind);
// Sender thread, after a builder has run: the chain whose part it prepared
// (ChainChunkSent), ChainNone when it prepared none.
int TakeChainPartBuilt();
// The sender could not write the frame of a part of chain kind (SendFrame
// wrote it as often as it may, or the port closed or the device went), and
// does not send it again itself (a chain's request the sender waits for it
// sends again, as one the unit did not answer): nothing will answer that
// part, so when kind runs its wait is over now, and its builder's next
// visit ends it as its time-out does. A chain so never goes on past a part
// the unit did not get, nor waits for an answer to it.
void ChainPartNotWritten(int kind);
// The sender wrote a frame of a part of chain kind (written), or could not
// (SendFrame failed), a frame it sends again included: while the last one
// was not written, a failure of kind told as its time-out is told as
// kChainNotSent. Nothing when kind is not the chain that runs.
void NoteChainPartWritten(int kind, bool written);
// Chain kind has ended (finished or abandoned): the link is free for the
// next. Nothing when kind is not the chain that runs. Returns whether it
// ended it now: a finish that comes as the chain's time-out ends it (the
// sender's check and the receiver's last reply at the same moment) says
// nothing, so that a chain ends with one notice.
//
// Every end that frees the link (this, EndChainFailed, EndChainDone) asks
// the main window, last, for a read of the link's own that is wanted
// (unit_picture.h); the window begins it once it runs no job of the user's.
bool ChainEnded(int kind);
// Every chain forgotten (a reset of the link's state).
void ResetTransferChain();
// True when kind is the chain that runs.
bool ChainWaiting(int kind);
// True when chain kind runs and has waited longer than the limit, or its
// last part could not be written.
bool ChainOverdue(int kind);
// Sender thread: ends chain kind through EndChainFailed when it has waited
// longer than the limit. Returns true when it ended it now.
bool ChainCheckTimeout(int kind);
// The one end of a chain that does not finish: when kind runs, nothing
// waits any more, the cursor goes back to (0, 1, 1), the progress to 0 and
// the wait cursor to the arrow; the export's flag g_ExportRequested is
// cleared; the main window gets the chain's message with the cause as
// lParam (MsgBulkDone wParam 0, MsgUserFileResult with the kind's wParam,
// MsgExportPresets wParam 0, MsgChainFailed with the kind as wParam for the
// save, the slot clear and the factory reset; MsgLooperNotice (1, 0xFFFF)
// for the looper upload and (0, 0x7FFF) for the download, whatever the
// cause; a time-out, kChainTimedOut, is told as kChainNotSent when the
// last frame of the chain's part could not be written, NoteChainPartWritten,
// and so is kChainTimedOut in an end message handed to the chain). The
// capture fetch runs inside an export, which keeps the wait cursor and
// tells its failure: its end posts nothing and sets g_CaptureFetchBusy to
// kCaptureFetchUnfinished, because the capture did not arrive
// (AbandonCaptureFetch clears it).
// Returns false, and does nothing, when kind does not run.
bool EndChainFailed(int kind, intptr_t cause = kChainTimedOut);
// The end of a chain that finished by itself in the link (the save, the
// slot clear, the factory reset, a looper announcement the unit declined):
// the link is free and the wait cursor goes back to the arrow.
void EndChainDone(int kind);
// Chain from has finished and hands the link to chain to without freeing
// it, so that no other chain starts in between and the wait cursor stays
// up; from's end message (message, w, l; message 0 for none) is kept and
// posted when to ends, however it ends, in place of to's own. False, and
// nothing changed, when from is not the chain that runs.
bool HandOverChain(int from, int to, uint32_t message, uintptr_t w, intptr_t l);
// Chain kind, which runs, has done what it was handed over for: the end
// message handed to it is dropped, and its own end (or the chain it hands
// on to) decides what is said.
void ForgetHandedMessage(int kind);

// The program's end (its window closed, SIGTERM, SIGHUP, SIGINT). A chain
// that writes the unit in chunks (the bulk transfer: a slot's preset, its
// MERGE data and the capture it began; the user-file upload: one file)
// finishes the unit of data it writes, so that the unit holds it whole,
// and begins no further one; no chain begins (ChainStart refuses, and an
// announcement not yet sent is not sent). g_EndAsked is set by the stop
// sequence (UI thread) and read by the chains where they would begin their
// next unit of data; it is cleared at the start of a link.
extern std::atomic<uint8_t> g_EndAsked;
// Where chain kind would begin its next unit of data: when the program's
// end has been asked, the chain ends there (the link is free, the cursor
// back to its start, the wait cursor down) and nothing is said: the window
// is gone. False, and nothing done, when no end was asked or kind does not
// run.
bool EndChainAtProgramEnd(int kind);
// The stop sequence (UI thread), once g_EndAsked is set: waits until no
// chain writes a unit of data part way (none of the chains above runs), or
// the link stopped (the unit gone), or the running chain waited longer than
// g_ChainReplyLimitMs for its reply (its time-out ends it), and at most as
// long as a slot's chunks take when each is answered at the end of its
// wait. Returns false when only that bound ended the wait.
bool WaitForWholeWrites();
