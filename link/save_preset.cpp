// The save exchange: the unit stores its edit buffer in a slot, for every
// request of part 1 it gets, and returns the stored preset in four 512-byte
// parts, one part per request. The parts are assembled in the save's own
// record (g_SavePresetParts); a part 1 that comes again (the reply to a
// repeat of its request) starts the assembly afresh, because the slot holds
// that later store. Part 1 goes out only once every edit of the current
// preset has been written, so that the unit stores what the user saved.
// The bank slot changes only when the fourth part has arrived, and then
// holds what the unit stored. A save the unit stops answering ends through
// EndChainFailed (kChainTimedOut) and leaves the slot as it was; one whose
// slot the unit stores another preset in between two parts ends there too,
// for that preset (kChainPresetChanged; the bank slot then holds that
// preset, which the unit's report brought).
//
// What the slot holds decides. The save succeeded when the slot holds the
// preset the user saved: the record (the edit copy when the save started,
// the name and the bytes the editor derives aside) and the MERGE data
// (current when it started). The replies carry the record; the MERGE data
// the unit stored are:
// - when the unit did nothing between the save's start and its fourth
//   part (no preset loaded, no edit of its edit buffer: preset_changes.h)
//   and stored the record the user saved, its edit buffer's as the editor
//   wrote them, which are the user's;
// - when it loaded or edited its preset meanwhile, not known, since the
//   store may have come before or after that act; nor when it stored
//   another record, since its edit buffer then was not what the editor
//   held (a transfer it stopped answering left it so), and a write of the
//   user's after the store put a whole block of the editor's into it. They
//   are read back from the slot (slot_merge_read.h) before the verdict. The
//   edit copy is then not assumed either but read from the unit's edit
//   buffer (edit_buffer_read.h), and the save's end comes when that read
//   ends.
// A save that succeeded while the user had picked another preset in the
// list goes on with that selection; one that failed does not, and the list
// shows the preset that is loaded. BeginPresetSave (link_state.h) starts it.

#include <atomic>
#include <cstring>
#include <mutex>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "link/chain_flags.h"
#include "link/device_rules.h"
#include "link/edit_buffer_read.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_state.h"
#include "link/link_hooks.h"
#include "link/link_ui_state.h"
#include "link/preset_changes.h"
#include "link/own_reads.h"
#include "link/preset_parts.h"
#include "link/preset_selection.h"
#include "link/record_writes.h"
#include "link/slot_merge_read.h"
#include "link/request_builders.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"

namespace {
constexpr int kSaveDoneRegister = 22;
constexpr int kSaveRequestLength = 19;
constexpr int kSaveReplyLength = 520;
constexpr int kSaveReplyData = 8;  // payload offset of the 512 data bytes

enum class SaveEnd { Done, AskTheUnit };

// Receiver thread: whether the record the unit stored is the one the user
// saved, from the fourth part until the verdict.
std::atomic<bool> g_SavedRecordHeld{false};

PresetRecord ComparedForm(const PresetRecord& preset, bool unitForm) {
  PresetRecord r = preset;
  if (unitForm) LowerModelPageBytes(&r);
  std::memset(r.name, 0, sizeof r.name);
  ModuleRecord& tc = r.modules[ModuleToneCap - 1];
  tc.words[5] = 0;
  if (tc.words[6] == 0) {
    tc.enabled = 0;
    for (int i = 0; i < kChainPositions; ++i) {
      if (r.chain.moduleAt[i] == ModuleToneCap) r.chain.positionState[i] = 0;
    }
  }
  for (uint8_t& target : r.expAssign.target) {
    if (target > kMaxAssignTarget) target = 0;
  }
  for (uint8_t& function : r.ctrl.switchFunction) {
    if (function > kMaxSwitchFunction) function = kMaxSwitchFunction;
  }
  return r;
}

// The slot the unit sent back (stored, as the unit holds it) holds the
// preset the user saved (saved, the edit copy at the save's start).
bool HoldsTheSavedPreset(const PresetRecord& stored, const PresetRecord& saved) {
  const PresetRecord a = ComparedForm(stored, true);
  const PresetRecord b = ComparedForm(saved, false);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool HoldsTheSavedMerge(const MergeRecord& stored) {
  return std::memcmp(&stored, &g_SaveStartMerge, sizeof stored) == 0;
}

bool UnitActedDuringSave() {
  return UnitPresetChanges() != g_SaveStartChanges.load() || UnitBufferEdits() != g_SaveStartEdits.load();
}

// The edit copy and the device copy have become the stored preset: the
// user's edits made while the save ran (a byte of the edit copy unlike the
// copy the save started from; of the device copy, those the sender wrote,
// which the unit took after it stored) stay, so that the copies are the
// unit's edit buffer and what is still to be written. The name is the one
// stored. Returns whether one was kept (the preset is modified then).
// Caller holds g_StateMutex.
bool KeepEditsMadeDuringTheSave(const PresetRecord& edit, const PresetRecord& device) {
  bool kept = false;
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&g_SaveStartPreset);
  const uint8_t* e = reinterpret_cast<const uint8_t*>(&edit);
  const uint8_t* d = reinterpret_cast<const uint8_t*>(&device);
  uint8_t* nowEdit = reinterpret_cast<uint8_t*>(&g_EditPreset);
  uint8_t* nowDevice = reinterpret_cast<uint8_t*>(&g_DevicePreset);
  for (size_t i = sizeof g_SaveStartPreset.name; i < sizeof g_SaveStartPreset; ++i) {
    if (e[i] != base[i]) {
      nowEdit[i] = e[i];
      kept = true;
    }
    if (d[i] != base[i]) nowDevice[i] = d[i];
  }
  return kept;
}

// All four parts of the stored preset have arrived: the bank slot becomes
// the record the unit stored. When the unit did nothing meanwhile and
// stored the record the user saved, its MERGE data are the user's and the
// edit copy is the stored preset, as the unit's edit buffer now is, with
// the user's edits made since; else the unit is asked. Caller holds
// g_StateMutex.
SaveEnd TakeSavedPreset(int slot) {
  const PresetRecord& record = g_SavePresetParts.record;
  const bool held = HoldsTheSavedPreset(record, g_SaveStartPreset);
  g_SavedRecordHeld.store(held);
  PresetRecord& stored = g_PresetBank[slot];
  stored = record;
  ClearPresetParts(&g_SavePresetParts);
  stored.name[15] = 0;
  if (!held || UnitActedDuringSave()) return SaveEnd::AskTheUnit;
  g_MergeStore.stored[slot] = g_SaveStartMerge;
  NoteSlotMergeKnown(slot);
  const PresetRecord edit = g_EditPreset;
  const PresetRecord device = g_DevicePreset;
  g_EditPreset = stored;
  g_DevicePreset = g_EditPreset;
  RefreshDerivedState(1);
  g_PresetModified = KeepEditsMadeDuringTheSave(edit, device) ? 1 : 0;
  // On to the preset the list picked (a save asked for before another
  // preset was picked).
  if (g_SaveThenSelect.load() >= 0) RequestPresetSelection(g_SaveThenSelect.load());
  return SaveEnd::Done;
}

// The MERGE data the unit stored in the slot have been read back (the unit
// loaded or edited its preset during the save): the verdict. A save that
// succeeded while another preset was picked in the list goes on with that
// selection, whose reply accounts for the unit's edits, unless the unit
// loaded a preset of its own meanwhile, which is then the current one;
// otherwise the edit copy is read from the unit's edit buffer and the save
// ends with that read.
void SavedMergeReadBack(int slot) {
  bool saved;
  bool select = false;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    saved = g_SavedRecordHeld.load() && HoldsTheSavedMerge(g_MergeStore.stored[slot]);
    const int then = g_SaveThenSelect.load();
    if (!saved) {
      ListShowsTheLoadedPreset();
    } else if (then >= 0 && UnitPresetChanges() == g_SaveStartChanges.load()) {
      select = true;
      RequestPresetSelection(then);
    }
  }
  if (select) {
    EndChainDone(ChainMergeRead);
  } else if (saved) {
    HandOverToEditBufferRead(ChainMergeRead, 0, 0, 0);
  } else {
    HandOverToEditBufferRead(ChainMergeRead, LinkMsgChainFailed, ChainSave, kChainPresetChanged);
  }
}

}  // namespace

void SavePresetToSlot(int) {
  if (GetPendingRequest(kSaveFlag) != 0 && g_TransferCursor[1].load() == 1) {
    // The unit stores its edit buffer as it is when part 1 comes: the
    // user's edits go out first.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    if (PresetWritesPending()) return;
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
  bool last = false;
  SaveEnd end = SaveEnd::Done;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    taken = TakePresetPart(&g_SavePresetParts, slot, got, p + kSaveReplyData);
    if (taken && got == kPresetPartCount) {
      last = true;
      end = TakeSavedPreset(slot);
    }
  }
  if (!taken) {
    // The unit stored another preset in the slot after this save's first
    // part (its report dropped the parts read so far, and brought that
    // preset to the bank and the edit copy): the parts still to come are
    // that preset's. The save ends as failed, the bank slot holding what
    // the unit holds.
    EndChainFailed(ChainSave, kChainPresetChanged);
    EndReplyWait();
    return;
  }
  if (!last) {
    if (got == 1 && part > 2) {
      // A repeated part 1 came after later parts were asked for: those are
      // asked for again, of the new store.
      g_TransferCursor[1].store(2);
      RaisePendingRequest(kSaveFlag, 1);
      EndReplyWait();
    } else if (got == part) {
      g_TransferCursor[1].store(static_cast<uint16_t>(part + 1));
      RaisePendingRequest(kSaveFlag, 1);
      EndReplyWait();
    }
    // A repeated part 1 while part 2 is asked for: the request for part 2
    // is on its way or about to go, and its reply is of the new store.
    return;
  }
  g_TransferCursor[0].store(0);
  g_TransferCursor[1].store(1);
  SetPageRegister(kSaveDoneRegister, 0);
  EndReplyWait();
  switch (end) {
    case SaveEnd::Done: EndChainDone(ChainSave); break;
    // The unit loaded or edited its preset meanwhile, or stored another
    // record: what it stored with the record is read back from the slot,
    // then the verdict. A read-back the unit does not answer ends the save
    // as unanswered.
    case SaveEnd::AskTheUnit:
      HandOverToSlotMergeRead(ChainSave, slot, SavedMergeReadBack, LinkMsgChainFailed, ChainSave,
                              kChainTimedOut);
      break;
  }
}
