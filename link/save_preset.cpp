// The save exchange: the unit stores its edit buffer in a slot, for every
// request of part 1 it gets, and returns the stored preset in four 512-byte
// parts, one part per request. The parts are assembled in the save's own
// record (g_SavePresetParts); a part 1 that comes again (the reply to a
// repeat of its request) starts the assembly afresh, because the slot holds
// that later store.
//
// Part 1 goes out once every edit that was still to be written when the
// save started has gone out (an edit made since may go before or after
// it), so that the unit stores what the user saved. Each time part 1 goes
// out (the sender's repeats too) it asks first whether the unit made
// another preset current since the save began (a footswitch, a store of
// its own: preset_changes.h): its edit buffer then holds that preset, so
// part 1 does not go, the slot keeps what it held, and the save ends there
// (kChainPresetChanged). Nor does it go while which preset the unit has
// current is in doubt (UnitPresetInDoubt: a selection given up, or answered
// in doubt, until the edit buffer is read): the save reads the unit's edit
// buffer first (edit_buffer_read.h; a read that does not come ends the save
// as unanswered, kChainTimedOut), and goes on where the read names the
// preset the editor named when the save began (the loaded one) as the one
// the unit plays, and the unit held what the editor showed then (the
// device copy, but for what the user's writes carried since; the MERGE
// data where a pedal of the preset saved is in MERGE mode): the record
// alone cannot tell two presets alike apart. Where the unit plays another
// preset, or held other data, the save ends, the slot as it was
// (kChainNotAsShown), and the editor names and shows the preset the unit
// plays, as the read brought it. Before a repeat the
// unit may have stored the first (its answer lost or late): the slot is
// read (slot_read.h), and what it holds decides as below. The later parts
// store nothing: they read back what the slot holds, and the verdict below
// says whether it is what the user saved. From part 1 until the stored
// preset has come the slot is not known (unit_picture.h): a save that ends
// unfinished, however, leaves it so and the slot is read later. A save
// whose slot the unit stores another preset in between two parts ends
// there, for that preset (kChainPresetChanged; the bank slot then holds
// that preset, which the unit's report brought).
//
// What the slot holds decides. The save succeeded when the slot holds the
// preset the user saved: the record (the edit copy when the save started,
// with what the user's writes carried since, the name and the bytes the
// editor derives aside) and the MERGE data (likewise). The replies carry
// the record; the MERGE data the unit stored are:
// - when the unit did nothing between the save's start and its fourth part
//   (no preset loaded, no edit of its edit buffer: preset_changes.h), its
//   edit buffer was known when part 1 went out and it stored the record the
//   user saved: its edit buffer's as the editor wrote them, which are the
//   user's;
// - otherwise not known: the store may have come before or after the
//   unit's act, or its edit buffer was not what the editor held. They are
//   read from the slot (slot_read.h) before the verdict, and the edit copy
//   is then not assumed either but read from the unit's edit buffer
//   (edit_buffer_read.h).
// MERGE data of the edit buffer the editor never read (unit_picture.h), of
// a preset with no pedal in MERGE mode, were not shown: they do not count,
// and the slot keeps them unread.
// A save whose slot does not hold the preset the user saved fails, and
// says why: the unit made another preset current during it
// (kChainPresetChanged), or edited its edit buffer (kChainEditedOnUnit),
// or else stored an edit buffer the editor did not know
// (kChainNotAsShown).
// The save's state goes from storing to stored (the fourth part), read back
// (the slot's MERGE data, where they are not known; its record too where a
// repeat of part 1 did not go and no part came) and judged; it ends in
// SaveSucceeded or SaveFailed. A save that succeeded while the user had
// picked another preset in the list goes on with that selection; one that
// failed does not, and the main window's end of a failed save shows the
// list on the preset that is loaded.

#include "link/save_preset.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <mutex>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "link/chain_flags.h"
#include "link/edit_buffer_read.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/preset_changes.h"
#include "link/preset_parts.h"
#include "link/preset_selection.h"
#include "link/record_writes.h"
#include "link/request_answers.h"
#include "link/request_builders.h"
#include "link/slot_read.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/unit_picture.h"

namespace {

constexpr int kSaveDoneRegister = 22;
constexpr int kSaveRequestLength = 19;
constexpr int kSaveReplyLength = 520;
constexpr int kSaveReplyData = 8;  // payload offset of the 512 data bytes
constexpr int kVolumeWriteCode = 0x9D;
constexpr int kCtrlSwitchWriteCode = 0xA3;

enum class SaveStage { None, Storing, Stored, ReadBack, Judged };

// The save that runs, under g_StateMutex.
struct SaveState {
  SaveStage stage = SaveStage::None;
  int slot = 0;
  // What the user saved: the edit copy and the current MERGE data when the
  // save started, and from part 1 on what the user's writes carried since.
  PresetRecord saved;
  MergeRecord savedMerge;
  // The writes that had an edit to send when the save started (by their
  // place in kPresetWriteCodes), the device copy and the MERGE shadow then.
  bool pendingWrites[std::size(kPresetWriteCodes)] = {};
  PresetRecord deviceAtStart;
  MergeRecord shadowAtStart;
  // The VOL position then (the VOL write carries it as word 0), as shown
  // and as last sent.
  uint8_t positionAtStart = 0;
  uint8_t devicePositionAtStart = 0;
  // The save's moment, when the user saved (the writes built since went
  // out after it; the unit's own acts counted then: preset_changes.h), and
  // the moment the unit stored: part 1 going out, where the picture of the
  // stored preset begins; whether the edit buffer was known then.
  JobMoment begun;
  PictureMoment unitStored;
  // The unit's own acts counted as its answer to part 1 (the last one, where
  // part 1 went again) came: what it did after that did not change the slot.
  JobMoment storeAnswered;
  bool storeAnsweredSeen = false;
  bool editBufferKnown = true;
  // The edit buffer's MERGE data were unread then and no pedal of what the
  // user saved is in MERGE mode: they were not shown, and the slot holds
  // them unread.
  bool mergeUnread = false;
  // The stored record is the one the user saved (from the fourth part).
  bool recordHeld = false;
  // The preset the list picked while the current one was modified, to be
  // selected once the save has succeeded; -1 none.
  int thenSelect = -1;
  // The preset the editor named as the one the unit plays (the loaded
  // one) when the save began.
  int named = -1;
};
SaveState g_Save;

// Caller holds g_StateMutex.
bool UnitActedDuringSave() { return UnitLoadedSince(g_Save.begun) || UnitEditedSince(g_Save.begun); }

// Why a save whose slot does not hold the preset the user saved failed: the
// unit made another preset current, or edited its edit buffer, between the
// save's moment and its answer to part 1 (its store); else it stored an
// edit buffer the editor did not know. What the unit did after it stored
// is not the cause. Caller holds g_StateMutex.
intptr_t SaveFailureCause() {
  const JobMoment until = g_Save.storeAnsweredSeen ? g_Save.storeAnswered : JobMomentNow();
  if (until.changes != g_Save.begun.changes) return kChainPresetChanged;
  if (until.edits != g_Save.begun.edits) return kChainEditedOnUnit;
  return kChainNotAsShown;
}

// A field of the record (offset, size) that differed between the edit copy
// and the device copy when the save started has gone out: the device copy
// took a new value of it since (the write that copied it has gone), or
// nothing of it is left to send. Caller holds g_StateMutex.
bool FieldGoneOut(size_t offset, size_t size) {
  const auto at = [offset](const PresetRecord& r) { return reinterpret_cast<const uint8_t*>(&r) + offset; };
  if (std::memcmp(at(g_Save.saved), at(g_Save.deviceAtStart), size) == 0) return true;
  return std::memcmp(at(g_DevicePreset), at(g_Save.deviceAtStart), size) != 0 ||
         std::memcmp(at(g_EditPreset), at(g_DevicePreset), size) == 0;
}

// The writes that send one field a write (the VOL write one word, the CTRL
// switch write one byte): every field of the start has gone out.
bool VolumeFieldsGoneOut() {
  if (g_Save.positionAtStart != g_Save.devicePositionAtStart &&
      g_DeviceCtrlSettings.volPosition == g_Save.devicePositionAtStart &&
      g_CtrlSettings.volPosition != g_DeviceCtrlSettings.volPosition) {
    return false;
  }
  const size_t vol = offsetof(PresetRecord, modules) + (ModuleVol - 1) * sizeof(ModuleRecord);
  if (!FieldGoneOut(vol + offsetof(ModuleRecord, enabled), 1)) return false;
  for (size_t w = 1; w <= 3; ++w) {
    if (!FieldGoneOut(vol + offsetof(ModuleRecord, words) + 2 * w, 2)) return false;
  }
  return true;
}
bool CtrlFieldsGoneOut() {
  const size_t ctrl = offsetof(PresetRecord, ctrl);
  for (size_t field : {offsetof(PresetCtrlBlock, switchOption), offsetof(PresetCtrlBlock, switchColour),
                       offsetof(PresetCtrlBlock, switchFunction)}) {
    for (size_t i = 0; i < kCtrlSwitchCount; ++i) {
      if (!FieldGoneOut(ctrl + field + i, 1)) return false;
    }
  }
  return true;
}

// Every edit still to be written when the save started has gone out: each
// write that had one then has gone out since (for the writes of one field
// a time, each field of the start), or has nothing to send now; each MERGE
// cell then unlike its shadow went out since or is no longer to be sent.
// Edits made since may go before or after part 1. Caller holds
// g_StateMutex.
bool EditsOfTheStartGoneOut() {
  for (size_t k = 0; k < std::size(kPresetWriteCodes); ++k) {
    const int code = kPresetWriteCodes[k];
    if (!g_Save.pendingWrites[k] || !PresetWritePending(code)) continue;
    const bool gone = code == kVolumeWriteCode ? VolumeFieldsGoneOut()
                      : code == kCtrlSwitchWriteCode ? CtrlFieldsGoneOut()
                                                     : WriteSentSince(code, g_Save.begun.picture);
    if (!gone) return false;
  }
  for (int c = 0; c < kMergeCellCount; ++c) {
    const MergeCell& then = g_Save.shadowAtStart.cells[c];
    if (std::memcmp(&g_Save.savedMerge.cells[c], &then, sizeof then) != 0 &&
        std::memcmp(&g_MergeStore.current.cells[c], &g_MergeStore.shadow.cells[c], sizeof then) != 0 &&
        !MergeCellWrittenSince(c, g_Save.begun.picture)) {
      return false;
    }
  }
  return true;
}

// Part 1 goes out now: what the user saved takes what the user's writes
// carried since the start (the unit holds it, and will store it), and the
// slot is not known until the stored preset has come. Caller holds
// g_StateMutex.
void StoreBegins() {
  uint8_t* saved = reinterpret_cast<uint8_t*>(&g_Save.saved);
  const uint8_t* device = reinterpret_cast<const uint8_t*>(&g_DevicePreset);
  for (size_t i = 0; i < sizeof(PresetRecord); ++i) {
    if (RecordByteWrittenSince(i, g_Save.begun.picture)) saved[i] = device[i];
  }
  for (int c = 0; c < kMergeCellCount; ++c) {
    if (MergeCellWrittenSince(c, g_Save.begun.picture)) g_Save.savedMerge.cells[c] = g_MergeStore.shadow.cells[c];
  }
  g_Save.unitStored = MomentOfRequest();
  g_Save.mergeUnread = EditBufferMergeUnread() && !PedalInMergeMode(g_Save.saved);
  g_Save.editBufferKnown = EditBufferKnown(kPictureWhole) || (EditBufferKnown(kPictureRecord) && g_Save.mergeUnread);
  g_Save.stage = SaveStage::Storing;
  MarkSlotUnknown(g_Save.slot, kPictureWhole);
}

// The save succeeded; chain runs it (the save, or the read of the slot it
// handed on to). Where the unit did nothing and its edit buffer was known,
// the edit copy takes the stored preset as the unit's edit buffer, with the
// user's edits since the store; otherwise the edit buffer is read, unless
// the list goes on to the preset it picked, whose selection loads it anew.
void SaveSucceeded(int chain) {
  bool plain;
  bool select = false;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_Save.stage = SaveStage::Judged;
    plain = !UnitActedDuringSave() && g_Save.editBufferKnown;
    if (plain) TakeEditBufferRecord(g_PresetBank[g_Save.slot], g_Save.unitStored, 1, PictureLoad::Same);
    SettleModifiedMark(g_Save.slot);
    // On to the preset the list picked, unless the unit made a preset of
    // its own current meanwhile, which is then the current one.
    if (g_Save.thenSelect >= 0 && !UnitLoadedSince(g_Save.begun)) {
      select = true;
      RequestPresetSelection(g_Save.thenSelect);
    }
  }
  if (plain || select) {
    EndChainDone(chain);
  } else {
    HandOverToEditBufferRead(chain, 0, 0, 0);
  }
}

// The save failed (cause as the chain's message says it); chain runs it.
// Where the unit stored something, its edit buffer is read, and the
// failure is said when that read ends.
void SaveFailed(int chain, intptr_t cause) {
  bool stored;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    stored = g_Save.stage == SaveStage::Stored || g_Save.stage == SaveStage::ReadBack;
    g_Save.stage = SaveStage::Judged;
  }
  if (!stored || !HandOverToEditBufferRead(chain, LinkMsgChainFailed, ChainSave, cause)) {
    EndChainFailed(chain, cause);
  }
}

// The read of the unit's edit buffer has come, while the save's part 1
// waits (which preset the unit has current was in doubt): whether the unit
// held what the editor showed when the save began, as far as the user's
// writes since did not change it. MERGE data no pedal of the preset saved
// uses were not shown: the unit's are saved. Caller holds g_StateMutex.
bool UnitHeldWhatWasShown() {
  PresetRecord expected = g_Save.deviceAtStart;
  uint8_t* e = reinterpret_cast<uint8_t*>(&expected);
  const uint8_t* device = reinterpret_cast<const uint8_t*>(&g_DevicePreset);
  for (size_t i = 0; i < sizeof expected; ++i) {
    if (RecordByteWrittenSince(i, g_Save.begun.picture)) e[i] = device[i];
  }
  if (!SamePresetInCopies(expected, g_DevicePreset)) return false;
  if (!PedalInMergeMode(g_Save.saved)) {
    g_StoreMergeRowFlagsHook();
    g_Save.savedMerge = g_MergeStore.current;
    g_Save.shadowAtStart = g_MergeStore.shadow;
    return true;
  }
  for (int c = 0; c < kMergeCellCount; ++c) {
    const MergeCell& then = g_Save.shadowAtStart.cells[c];
    if (!MergeCellWrittenSince(c, g_Save.begun.picture) &&
        std::memcmp(&g_MergeStore.shadow.cells[c], &then, sizeof then) != 0) {
      return false;
    }
  }
  return true;
}

// What follows that read (ChainEditRead runs): the link back to the save,
// and part 1 asked for again, where the read named the preset the editor
// named when the save began as the one the unit plays (it named the one it
// plays: current_preset_read.cpp) and the unit held what the editor
// showed; otherwise the save ends, and the editor names and shows what
// the read brought.
void SaveAfterDoubtRead() {
  if (!HandOverChain(ChainEditRead, ChainSave, 0, 0, 0)) return;
  ForgetHandedMessage(ChainSave);  // the save's own ends say what happened
  bool shown;
  int slot;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    shown = g_LoadedPresetIndex.load() == g_Save.named && UnitHeldWhatWasShown();
    slot = g_Save.slot;
  }
  if (!shown) {
    SaveFailed(ChainSave, kChainNotAsShown);
    return;
  }
  BeginTransferChain(kSaveFlag, slot, 1, 1);
}

// The slot has been read back (its MERGE data, and its record where
// recordRead: the stored preset's parts never came): the verdict, a failure
// with its cause.
void JudgeReadBack(int slot, bool recordRead) {
  bool saved;
  intptr_t cause;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    if (recordRead) g_Save.recordHeld = SamePresetAsEditCopy(g_PresetBank[slot], g_Save.saved);
    // MERGE data the editor did not show do not count.
    saved = g_Save.recordHeld &&
            (g_Save.mergeUnread ||
             std::memcmp(&g_MergeStore.stored[slot], &g_Save.savedMerge, sizeof(MergeRecord)) == 0);
    cause = SaveFailureCause();
  }
  if (saved) {
    SaveSucceeded(ChainSlotRead);
  } else {
    SaveFailed(ChainSlotRead, cause);
  }
}
void SavedMergeReadBack(int slot) { JudgeReadBack(slot, false); }
void SavedSlotReadBack(int slot) { JudgeReadBack(slot, true); }

// All four parts of the stored preset have arrived: the bank slot becomes
// the record the unit stored. Returns whether its MERGE data must be read
// back; where not, they are what the user saved. Caller holds g_StateMutex.
bool TakeStoredPreset(int slot) {
  PresetRecord stored = g_SavePresetParts.record;
  ClearPresetParts(&g_SavePresetParts);
  stored.name[15] = 0;
  TakeSlotRecord(slot, stored);
  g_Save.recordHeld = SamePresetAsEditCopy(stored, g_Save.saved);
  g_Save.stage = SaveStage::Stored;
  if (!g_Save.recordHeld || UnitActedDuringSave() || !g_Save.editBufferKnown) {
    g_Save.stage = SaveStage::ReadBack;
    return true;
  }
  if (g_Save.mergeUnread) {
    LeaveSlotMergeUnread(slot, g_Save.savedMerge);
  } else {
    TakeSlotMerge(slot, g_Save.savedMerge);
  }
  return false;
}

// A part before the last has come (got, while part was asked for).
void AskForTheNextPart(int got, int part) {
  if (got == 1 && part > 2) {
    // A repeated part 1 came after later parts were asked for: those are
    // asked for again, of the new store.
    g_TransferCursor[1].store(2);
  } else if (got == part) {
    g_TransferCursor[1].store(static_cast<uint16_t>(part + 1));
  } else {
    // A repeated part 1 while part 2 is asked for: the request for part 2
    // is on its way or about to go, and its reply is of the new store.
    return;
  }
  RaisePendingRequest(kSaveFlag, 1);
  EndReplyWait();
}

// The stored preset has come whole: the verdict, or first the read-back of
// what the unit stored with the record (a read-back the unit does not
// answer ends the save as unanswered).
void StoredPresetCame(int slot, bool readBack) {
  SetTransferCursor(0, 1);
  SetPageRegister(kSaveDoneRegister, 0);
  EndReplyWait();
  if (!readBack) {
    SaveSucceeded(ChainSave);
  } else {
    HandOverToSlotRead(ChainSave, slot, SavedMergeReadBack, LinkMsgChainFailed, ChainSave, kChainTimedOut);
  }
}

}  // namespace

bool BeginPresetSave(int slot) {
  if (slot < 0 || slot >= kPresetSlotCount) return false;
  if (!ChainStart(ChainSave)) return false;
  g_LinkHooks.setWaitCursor(1);
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_Save = SaveState();
    g_Save.slot = slot;
    std::memcpy(g_SavePresetName, g_EditPreset.name, kSaveNameSize);
    g_Save.saved = g_EditPreset;
    for (size_t k = 0; k < std::size(kPresetWriteCodes); ++k) {
      g_Save.pendingWrites[k] = PresetWritePending(kPresetWriteCodes[k]);
    }
    // With the EXP page's MERGE flags, as the MERGE cell write sends them.
    g_StoreMergeRowFlagsHook();
    g_Save.savedMerge = g_MergeStore.current;
    g_Save.deviceAtStart = g_DevicePreset;
    g_Save.positionAtStart = g_CtrlSettings.volPosition;
    g_Save.devicePositionAtStart = g_DeviceCtrlSettings.volPosition;
    g_Save.shadowAtStart = g_MergeStore.shadow;
    g_Save.begun = JobMomentNow();
    const int listed = g_CurrentPresetIndex.load();
    g_Save.named = g_LoadedPresetIndex.load();
    g_Save.thenSelect = listed != g_Save.named ? listed : -1;
  }
  BeginTransferChain(kSaveFlag, slot, 1, 1);
  return true;
}

void ResetPresetSave() {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  g_Save = SaveState();
}

void SavePresetToSlot(int) {
  if (GetPendingRequest(kSaveFlag) != 0 && g_TransferCursor[1].load() == 1 && ChainWaiting(ChainSave)) {
    // The unit stores its edit buffer as it is when part 1 comes: not
    // another preset it made current since the save began, nor while which
    // preset it has current is in doubt (unit_picture.h: the save reads it
    // first), and only once the edits still to be written when the save
    // started have gone out.
    bool overtaken;
    bool doubt = false;
    bool gone = false;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      overtaken = UnitLoadedSince(g_Save.begun);
      if (!overtaken) doubt = UnitPresetInDoubt();
      if (!overtaken && !doubt) gone = EditsOfTheStartGoneOut();
      if (gone) StoreBegins();
    }
    if (overtaken) {
      if (TakePendingRequest(kSaveFlag)) SaveFailed(ChainSave, kChainPresetChanged);
      return;
    }
    if (doubt) {
      if (TakePendingRequest(kSaveFlag)) {
        HandOverToEditBufferRead(ChainSave, LinkMsgChainFailed, ChainSave, kChainTimedOut, SaveAfterDoubtRead);
      }
      return;
    }
    if (!gone) {
      ChainCheckTimeout(ChainSave);
      return;
    }
  }
  if (!TakePendingRequest(kSaveFlag)) {
    ChainCheckTimeout(ChainSave);
    return;
  }
  // Only a save its starter began goes out.
  if (!ChainWaiting(ChainSave)) return;
  const int slot = g_TransferCursor[0].load();
  const int part = g_TransferCursor[1].load();
  if (slot >= kPresetSlotCount || part < 1 || part > kPresetPartCount) {
    EndChainFailed(ChainSave);
    return;
  }
  uint8_t* p = g_SendFrame + kFrameHeaderSize;
  p[1] = static_cast<uint8_t>(slot);
  p[2] = 0;
  p[3] = static_cast<uint8_t>(part);
  std::memcpy(p + 4, g_SavePresetName, kSaveNameSize);
  ChainChunkSent(ChainSave);
  SetSendPayloadLength(kSaveRequestLength);
}

bool SavePartMayGoAgain() {
  if (!ChainWaiting(ChainSave) || g_TransferCursor[1].load() != 1) return true;
  bool overtaken;
  bool doubt;
  int slot;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    overtaken = UnitLoadedSince(g_Save.begun);
    doubt = UnitPresetInDoubt();
    if (overtaken || doubt) g_Save.stage = SaveStage::ReadBack;
    slot = g_Save.slot;
  }
  if (!overtaken && !doubt) return true;
  // Part 1 went out and its answer did not come: the unit may have stored
  // it, or not, and with the current preset in doubt, stored which preset
  // it held. What the slot holds is read, and decides as on every road.
  if (!HandOverToSlotRead(ChainSave, slot, SavedSlotReadBack, LinkMsgChainFailed, ChainSave, kChainTimedOut)) {
    SaveFailed(ChainSave, overtaken ? kChainPresetChanged : kChainNotAsShown);
  }
  return false;
}

void OnSavePresetReply(const uint8_t* frame, int) {
  const uint8_t* p = frame + kFrameHeaderSize;
  const int slot = g_TransferCursor[0].load();
  const int part = g_TransferCursor[1].load();
  if (!ChainWaiting(ChainSave) || FramePayloadLength(frame) != kSaveReplyLength ||
      p[1] != StatusAck || p[2] != slot || slot >= kPresetSlotCount || part < 1 ||
      part > kPresetPartCount) {
    return;
  }
  // The part asked for, or part 1 again: the unit stores its edit buffer
  // for every first request it gets, so a reply to a repeat of it (the
  // sender sent it again because the first reply came late) means the slot
  // holds that store now, and the parts that follow are of it.
  const int got = p[4];
  if (got != part && got != 1) return;
  bool taken;
  bool readBack = false;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    taken = TakePresetPart(&g_SavePresetParts, slot, got, p + kSaveReplyData);
    if (taken && got == 1) {
      g_Save.storeAnswered = JobMomentNow();
      g_Save.storeAnsweredSeen = true;
    }
    if (taken && got == kPresetPartCount) readBack = TakeStoredPreset(slot);
  }
  if (!taken) {
    // The unit stored another preset in the slot after this save's first
    // part (its report dropped the parts read so far, and brought that
    // preset to the bank and the edit copy): the parts still to come are
    // that preset's. The save failed, the bank slot holding what the unit
    // holds.
    EndReplyWait();
    SaveFailed(ChainSave, kChainPresetChanged);
  } else if (got != kPresetPartCount) {
    AskForTheNextPart(got, part);
  } else {
    StoredPresetCame(slot, readBack);
  }
}
