#pragma once
// What the editor knows of the unit, and the one place where it changes.
//
// The editor's picture of the unit: its edit buffer (the device copy
// g_DevicePreset, which counts model and page bytes from 0, with those
// bytes as the unit holds them, and the MERGE shadow, beside the user's
// edit copy and current MERGE data), its slots (g_PresetBank and the stored
// MERGE data), what it holds in its capture slots, and the modified mark.
// Every road that learns or assumes something of the unit changes the
// picture here: the reads of the edit buffer and of a slot, the unit's
// reports of a load or a store, the transfers that write the edit buffer
// or a slot, the selection's load, the save and the import. The rules:
//
// - An edit belongs to the preset shown when it was made: its write goes to
//   that preset on the unit, or nowhere. A load into the edit buffer (the
//   editor's selection, the unit's footswitch, a transfer that writes the
//   edit buffer) ends every edit made before its picture is taken: what
//   went out before the load is the unit's to apply, what was not yet sent
//   is dropped (the preset list's "save it?" question decides beforehand
//   what the user keeps). While a transfer writes the edit buffer the
//   user's writes wait (PresetWritesHeld), so that none goes out carrying
//   an edit of the preset the transfer replaces.
// - The picture is the wire in the unit's order. The unit acts on the
//   frames in the order they went out, so a picture of its edit buffer has
//   a moment on the wire (PictureMoment): a request of the editor's going
//   out (the unit's answer holds every write sent before it), or a report
//   of the unit's arriving (the write it has not yet answered may come
//   after its act). The user's writes from that moment on reach the unit
//   after the picture was taken: the fields they carried stay in both
//   copies. A picture of the same load (a read, a store report, a save)
//   also keeps the user's edits not yet sent (whole fields: a word is never
//   half the user's); they go out next.
// - What the editor cannot be sure the unit holds is unknown: the edit
//   buffer's record or MERGE data, a slot's record or MERGE data, a capture
//   slot's kind, name and checksum. A job marks what it is about to write
//   unknown before it writes, and the picture it takes once the unit has
//   answered makes it known again; a job that ends unfinished so leaves it
//   unknown, whatever ended it, and so does a request the unit never
//   answered (a write, a selection). Marking something unknown wants a read
//   of it (own_reads.h begins it; the read of the edit buffer an answer in
//   doubt wants waits for that doubt: request_answers.h); whatever relies
//   on it meanwhile asks the unit first; a read the unit does not answer is
//   wanted again once anything comes from the unit. A slot's record and MERGE data
//   become known or unknown in the call that writes them (TakeSlotRecord,
//   AssumeSlotMerge and their kind); no other code writes a bank slot or its
//   stored MERGE data, but for the TONE CAP learning mode the editor derives
//   (DeriveSlotCaptureKind), which changes nothing of what is known.
// - MERGE data travel only where a pedal is in MERGE mode: the start-up
//   reads none of a preset with no pedal in MERGE mode, though the unit may
//   hold some. Those are unknown and unread (LeaveSlotMergeUnread): no read
//   of them is wanted, not even once the unit answers again, and the edit
//   buffer takes them so from a load of that slot. They are read (a read of
//   the edit buffer) once a pedal of the edit buffer's preset is in MERGE
//   mode (NoteMergeModeSeen: the user's write of the assignment, a report
//   of the unit's, a picture of the edit buffer), since the MERGE panel
//   then shows them; a save that stores them judges only what it showed.
// - The modified mark changes through one function per reason: the user's
//   edit written (NoteUserEditWritten), the unit's edit reported
//   (NoteUnitEditReported), a file's preset imported into the edit buffer
//   (NoteImportedIntoEditBuffer), the user's edits discarded for the
//   list's pick (NoteEditsDiscarded), a slot loaded into the edit buffer
//   (NoteSlotLoaded), and, wherever a picture of the edit buffer or of
//   its slot is complete, the comparison of the edit copy's record and the
//   current MERGE data with that slot's (SettleModifiedMark; the MERGE data
//   where a pedal of the preset is in MERGE mode). No other code writes it
//   but the program's reset.
//
// Locking. The copies, the bank, the MERGE store and the notes of the
// user's writes change with g_StateMutex held. What is known and what is
// wanted are atomic words of their own, each changed by one compare-and-
// swap, so they may be marked and asked about from any thread; a moment's
// count of the marks makes "known since" lose no mark made meanwhile.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "link/time_limits.h"  // kDoubtReadRetryMs

// The parts of a picture: a record (2048 bytes) and its MERGE data.
constexpr int kPictureRecord = 1;
constexpr int kPictureMerge = 2;
constexpr int kPictureWhole = kPictureRecord | kPictureMerge;

// A picture's moment on the wire: the first of the user's writes that may
// reach the unit after the picture (its fields are kept), and how often the
// edit buffer had been marked unknown by then. A moment never taken keeps
// no write.
struct PictureMoment {
  uint32_t firstLaterWrite = UINT32_MAX;
  uint32_t unknownMarks = 0;
};

// Whether a picture of the edit buffer is of the load the user's edits were
// made on, or a new load that ends them.
enum class PictureLoad {
  Same,  // a read, a store report, a save: unsent edits stay and go out
  New,   // a selection, a footswitch, a transfer into the edit buffer
};

// ---- moments (caller holds g_StateMutex) ----

// A request of the editor's goes out now (built by the sender): the unit
// answers it after every write sent before; the writes built from now on
// come after it. Also the moment a save begins: the writes sent since are
// those built after it.
PictureMoment MomentOfRequest();
// The unit reports an act of its own now: the writes it has answered came
// before it; the one still unanswered, and every later one, may come after.
// (Another frame of a write already answered, or a frame of a write the
// sender gave up, may still reach the unit after its act: request_answers.h.
// The answer that then comes for it marks the edit buffer unknown where the
// unit loaded or edited its edit buffer since that write was built:
// OnWriteReply.)
PictureMoment MomentOfReport();

// ---- the user's writes (record_writes.cpp) ----

// Writes the EXP page's MERGE enable flags back into the current MERGE
// record (StoreMergeRowFlags); the EXP page sets it at start. Called with
// g_StateMutex held wherever the current MERGE data are compared or sent;
// does nothing until set.
extern void (*g_StoreMergeRowFlagsHook)();

// A write of code goes out (NoteUserWrite, which numbers it) carrying size
// bytes of the device copy from field (within g_DevicePreset), or one cell
// of the MERGE shadow. The unit has not acknowledged it until
// NoteWriteAnswered(code). Caller holds g_StateMutex.
uint32_t NoteUserWrite(int code);
void NoteWriteCarries(uint32_t write, const void* field, size_t size);
void NoteWriteCarriesCell(uint32_t write, const MergeCell* shadowCell);
// The awaited write of code was acknowledged (its reply ended the sender's
// wait for it).
void NoteWriteAnswered(int code);
// The sender gave up the request of code, which the unit never answered:
// the unit may have acted on it or not. A write of the current preset
// leaves the edit buffer unknown; so does the selection, which also ends
// the user's edits not yet sent (the unit may have loaded the preset
// asked for). Caller holds g_StateMutex.
void NoteRequestDropped(int code);
// A write of the current preset's record the sender gave up, or whose
// answer was in doubt (request_answers.h), may still be on its way: the
// unit may act on it after an edit it reports later, so that such a report
// is older than what the unit holds. Noted until the next read of the edit
// buffer begins, which takes it (TakeRecordWriteUnordered, true once per
// note). Caller holds g_StateMutex.
void NoteRecordWriteUnordered();
bool TakeRecordWriteUnordered();
// Whether a write that went out at or after moment carried byte offset of
// the record (cell of the MERGE data); whether a write of code did.
bool RecordByteWrittenSince(size_t offset, const PictureMoment& moment);
bool MergeCellWrittenSince(int cell, const PictureMoment& moment);
bool WriteSentSince(int code, const PictureMoment& moment);
// The user's edits of the current preset still to be sent: a field of the
// edit copy unlike the device copy (a write would send it), or a MERGE
// cell unlike its shadow. Caller holds g_StateMutex.
bool UserEditsUnsent();

// ---- pictures of the edit buffer (caller holds g_StateMutex) ----

// The edit copy and the device copy become record (as the unit sends it:
// model and page from 1), with the derived state refreshed (the tone-
// capture states only without skipToneCapStates), keeping the fields the
// user's writes from moment on carried, and for a picture of the same load
// the edits not yet sent. The edit buffer's record is known unless it was
// marked unknown after moment.
void TakeEditBufferRecord(const PresetRecord& record, const PictureMoment& moment, int skipToneCapStates,
                          PictureLoad load);
// The current MERGE data and its shadow become merge the same way; the
// MERGE rows follow.
void TakeEditBufferMerge(const MergeRecord& merge, const PictureMoment& moment, PictureLoad load);
// The unit loaded slot index (0 .. 254) into its edit buffer, at moment:
// the edit copy and the device copy become the bank preset, the current
// MERGE data the slot's, keeping only the writes from moment on (the unit
// applies them after it loaded). The edit buffer is known as far as the
// slot is (its MERGE data unread where the slot's are); the mark is
// settled.
void LoadPresetFromBank(int index, const PictureMoment& moment);
// The user's edits not yet sent of parts (kPicture*) are dropped: the edit
// copy's fields (the name aside, which only a save carries) become the
// device copy's, the current MERGE data their shadow.
void DropUnsentEdits(int parts);

// A transfer writes the unit's edit buffer from its first chunk (a one-
// preset import, or the current slot in a transfer of several): the user's
// preset writes wait until its MERGE data have been taken
// (EndEditBufferWrite); edits made before a part's picture are dropped by
// that picture (PictureLoad::New). A transfer that ends before that (the
// bulk chain no longer runs) drops the edits made on the parts it did not
// take, and the writes go out again. Caller holds g_StateMutex.
void BeginEditBufferWrite();
void EndEditBufferWrite();
// The sender's preset-write builders: true while a transfer writes the
// edit buffer. Caller holds g_StateMutex.
bool PresetWritesHeld();

// The unit reported an edit of its own to its edit buffer (a knob, a
// switch, the chain, a MERGE cell), which the handler writes into both
// copies: the report is a picture too, of the moment it arrived. Taken
// before the handler writes (NoteCopiesBeforeReport) and after
// (KeepUserEditsOverReport), it keeps the fields the user's writes from
// that moment on carried (the unit takes them after its edit) and the
// user's edits not yet sent (they go out next). Caller holds g_StateMutex.
struct CopiesBeforeReport {
  PresetRecord edit;
  PresetRecord device;
  MergeRecord current;
  MergeRecord shadow;
  PictureMoment moment;
};
void NoteCopiesBeforeReport(CopiesBeforeReport* before);
void KeepUserEditsOverReport(const CopiesBeforeReport& before);
// The bytes the report wrote as the unit holds them (those alike in
// fromZeros and fromOnes, as NoteUnitEdit makes them): the model and page
// bytes among them are the edit buffer's, which the copies count from 0 (a
// byte of 0 and one of 1 are both 0 there). Called between the two above.
void NoteUnitReportBytes(const PresetRecord& fromZeros, const PresetRecord& fromOnes);

// ---- slots (caller holds g_StateMutex) ----

// The unit holds record (as the unit sends it) in slot: the bank slot
// becomes it and is known.
void TakeSlotRecord(int slot, const PresetRecord& record);
// The unit holds merge in slot: known.
void TakeSlotMerge(int slot, const MergeRecord& merge);
// The bank slot becomes record / merge as a guess the unit has not
// confirmed: unknown. An import's preset is the transfer's to write, which
// makes it known, or wants it read where it did not (no read wanted here);
// the MERGE data a store report does not carry are read (readWanted).
void AssumeSlotRecord(int slot, const PresetRecord& record);
void AssumeSlotMerge(int slot, const MergeRecord& merge, bool readWanted);
// The slot's MERGE data were not read and are used by nothing (no pedal of
// the slot's preset in MERGE mode; the start-up does not read them, a save
// stores the edit buffer's unread ones): the bank takes merge as a guess,
// unknown and unread, no read wanted. A record with a pedal in MERGE mode
// taken into the slot later wants them read.
void LeaveSlotMergeUnread(int slot, const MergeRecord& merge);
// The bank slot's TONE CAP learning mode (its kind word) becomes kind, as
// the editor derives it from the capture slot's kind: a word no comparison
// with the unit counts (SamePresetAsEditCopy), so what is known of the slot
// stays as it is.
void DeriveSlotCaptureKind(int slot, uint16_t kind);

// ---- capture slots (any thread) ----

// A capture slot's kind, name and checksum as the editor holds them (the
// kind rows, the TONE CAP model list's label, g_ToneCaptureCrcs) are the
// unit's, but while a transfer writes the slot's capture: from its first
// capture chunk going out until the unit has acknowledged its name chunk,
// the unit holds what of the capture it took, with the kind its chunks
// carry. A transfer that ends between leaves the slot (c from 0) unknown,
// and a read of the capture list is wanted (capture_list_read.h).
void MarkCaptureSlotUnknown(int c);
void NoteCaptureSlotKnown(int c);
bool CaptureSlotsKnown();
// A read of the capture list begins: no longer wanted; returns the moment
// it began. The read has come: the slots unknown at that moment are known,
// unless one was marked unknown since.
uint64_t NoteCaptureListReadBegun();
void NoteCaptureSlotsRead(uint64_t begun);

// ---- what is known (any thread) ----

bool EditBufferKnown(int parts);
bool SlotKnown(int slot, int parts);
// The edit buffer's (slot's) parts may no longer be what the editor holds:
// a read of them is wanted, and the window is asked for it.
void MarkEditBufferUnknown(int parts);
// Which preset the unit has current is in doubt too (a selection the
// sender gave up, or one whose answer may be another frame's:
// request_answers.h): the edit buffer is unknown and read, and the doubt
// lasts until its record is known again from a picture taken since (the
// read of the edit buffer, which names its preset, or a load the unit
// reports; a read the unit left unanswered goes again once anything comes
// from it: NoteUnitHeard, or at a pace while it is silent:
// RetryDoubtsReadWhenDue). No edit of the preset is taken while it lasts
// (edit_gate.h), no save stores before the read has shown that the unit
// plays the preset the editor named and holds what it showed
// (save_preset.cpp), and no transfer takes the slot it writes for the one
// the unit plays (bulk_transfer.cpp).
void MarkUnitPresetInDoubt();
bool UnitPresetInDoubt();
void MarkSlotUnknown(int slot, int parts);
// A slot's parts became what the unit holds: known, and no read of them is
// wanted.
void NoteSlotKnown(int slot, int parts);
// Whether the MERGE data of the edit buffer (of slot) are unknown and
// unread (LeaveSlotMergeUnread).
bool EditBufferMergeUnread();
bool SlotMergeUnread(int slot);
// Whether a job that takes slot whole knows what it needs of it: its
// record, and its MERGE data unless they are unread (no pedal of the
// slot's preset uses them).
bool SlotKnownAsUsed(int slot);
// A pedal of the edit copy may be in MERGE mode now (the user's write of
// the assignment, the unit's report of an edit, a picture of the edit
// buffer): where one is and the edit buffer's MERGE data are unread, a
// read of them is wanted (a read of the edit buffer), so that the MERGE
// panel shows what the unit holds and a save judges it. Caller holds
// g_StateMutex.
void NoteMergeModeSeen();

// ---- the modified mark (caller holds g_StateMutex) ----

// A write of the user's edit of the preset went out (the writes that change
// what the slot would store: a module's switch, model or word, the chain,
// the pedal assignment, the tempo, the CTRL blocks, a MERGE cell, and the
// MIDI tables).
void NoteUserEditWritten();
// The unit reported an edit of its edit buffer.
void NoteUnitEditReported();
// A preset imported from a file went into the unit's edit buffer: it is
// no slot's, modified until it is saved.
void NoteImportedIntoEditBuffer();
// The user chose to leave the preset without saving it (the list's "save
// it?" answered No): the edits not yet sent are dropped now, so that none
// goes out whatever the unit reports before the selection is answered (a
// store report's picture keeps unsent edits), and the selection that
// follows settles the mark.
void NoteEditsDiscarded();
// The unit loaded a slot into its edit buffer (LoadPresetFromBank): no edit
// of the preset it left counts; SettleModifiedMark then marks what the unit
// applied after the load.
void NoteSlotLoaded();
// The edit copy and the current MERGE data against slot's record and MERGE
// data (slot 0 .. 254); the model and page bytes as the unit's edit buffer
// holds them (a write sends them from 1, where the slot may hold 0).
bool DiffersFromSlot(int slot);
// The modified mark after a complete picture: DiffersFromSlot(slot), left
// as it is while the edit buffer's record or the slot's record is unknown
// (the read that comes settles it); the MERGE data count as the editor
// holds them, known or not yet read (a difference it holds is never
// dropped for data it has not seen).
void SettleModifiedMark(int slot);
// Whether a pedal of preset is in MERGE mode: only then do its MERGE data
// travel with it (the start-up's bank read, a file) and count.
bool PedalInMergeMode(const PresetRecord& preset);
// Whether the record a slot holds (as the unit sends it) is the edit copy
// preset (the name and the bytes the editor derives aside).
bool SamePresetAsEditCopy(const PresetRecord& unitForm, const PresetRecord& editForm);
// The same for two records in the copies' form (model and page bytes from
// 0): the device copy against what it was.
bool SamePresetInCopies(const PresetRecord& a, const PresetRecord& b);

// ---- the reads that are wanted (any thread) ----

// Whether a read of the edit buffer, of a slot (its first such slot, -1
// none), or of the capture list is wanted and not yet begun.
bool EditBufferReadWanted();
int FirstWantedSlotRead();
bool CaptureListReadWanted();
bool OwnReadWanted();
// Which parts of slot a read of it must fetch.
int SlotPartsUnknown(int slot);
// A read of the edit buffer (of slot) has begun: no longer wanted.
void NoteEditBufferReadBegun();
void NoteSlotReadBegun(int slot);
// A read of the link's own ended unfinished (the unit did not answer it):
// what it read stays unknown, and no read of the link's own is wanted, the
// others wanted then included (each would hold the link and the busy lock
// for the chain's limit, for a unit that answers nothing), until the unit
// answers again: once anything comes from the unit after that (an answer
// or a report: NoteUnitHeard, the receiver, before the frame's handler
// runs), whatever is unknown is wanted once more, and the window is asked
// (by the chain's end where one runs). So no doubt outlives the unit's
// silence by more than the read it wants.
void NoteOwnReadUnfinished();
void NoteUnitHeard();
// While which preset the unit plays is in doubt (MarkUnitPresetInDoubt)
// the window takes no edit of the preset (edit_gate.h), and a unit that
// came back may have nothing to send: the doubt's read does not wait for
// the unit to send. UI thread, at the window's timer look: where the unit
// has sent nothing since a read of the link's own went unanswered
// g_DoubtReadRetryMs ago or more, whatever is unknown is wanted again as
// when the unit sends (the read of the edit buffer first). So the doubt
// ends without the user within that pace and one read once the unit
// answers, and while it stays silent one read goes per pace.
void RetryDoubtsReadWhenDue();
// A press (a tap) the window refused for that doubt: the same at once.
void AskForDoubtsRead();
// The pace of that read while the unit stays silent (kDoubtReadRetryMs);
// tests may change it.
extern std::atomic<uint32_t> g_DoubtReadRetryMs;
// Asks the main window (LinkMsgOwnReadWanted) to begin a wanted read, once
// until it takes the ask (TakeOwnReadAsk); after the start-up, and while
// no chain runs (the chain's end asks).
void AskForWantedOwnReads();
void TakeOwnReadAsk();

// Everything above back to its state at program start.
void ResetUnitPicture();
