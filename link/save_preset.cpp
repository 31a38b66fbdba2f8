// The save exchange: the unit stores its edit buffer in a slot, for every
// request of part 1 it gets, and returns the stored preset in four 512-byte
// parts, one part per request. The parts are assembled in the save's own
// record (g_SavePresetParts); a part 1 that comes again (the reply to a
// repeat of its request) starts the assembly afresh, because the slot holds
// that later store. The bank slot and its MERGE data change only when the
// fourth part has arrived, and then hold what the unit stored. A save the
// unit stops answering ends through EndChainFailed (kChainTimedOut) and
// leaves them as they were; one whose slot the unit stores another preset
// in between two parts ends there too, for that preset
// (kChainPresetChanged; the bank slot then holds that preset, which the
// unit's report brought). When the unit makes another preset current on
// its own during the save (preset_changes.h), the edit copy ends as that
// preset, read again; a change before the unit stored the slot means the
// slot holds that preset, and the save ends as failed for it
// (kChainPresetChanged). BeginPresetSave (link_state.h) starts it.

#include <cstring>
#include <mutex>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "link/device_rules.h"
#include "link/chain_flags.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/preset_changes.h"
#include "link/preset_parts.h"
#include "link/request_builders.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"

namespace {
constexpr int kSaveDoneRegister = 22;
constexpr int kSaveRequestLength = 19;
constexpr int kSaveReplyLength = 520;
constexpr int kSaveReplyData = 8;  // payload offset of the 512 data bytes

enum class SaveEnd { NextPart, Done, Failed };

// Receiver thread, under g_StateMutex: when the part 1 that was taken
// arrived, the unit's own preset changes counted, the preset it reported
// current and the MERGE data current then.
uint32_t g_SaveStoreChanges = 0;
int g_SaveStoreIndex = 0;
MergeRecord g_SaveStoreMerge;

// The same preset but for the name (the unit stores under the save's).
bool SameBesidesName(const PresetRecord& a, const PresetRecord& b) {
  return std::memcmp(reinterpret_cast<const uint8_t*>(&a) + kPresetNameSize,
                     reinterpret_cast<const uint8_t*>(&b) + kPresetNameSize, sizeof a - kPresetNameSize) == 0;
}

// The unit made another preset current during the save: the edit copy
// becomes that preset from the bank (which now holds what the save
// brought), with its MERGE data, as a preset change outside a chain does,
// and the unit is asked for it again, so that its edit buffer holds it
// whole too. Caller holds g_StateMutex.
void ReloadCurrentPreset() {
  const int index = g_CurrentPresetIndex.load();
  if (index >= 0 && index < kPresetSlotCount) LoadPresetFromBank(index);
  g_PresetModified = 0;
  ReadCurrentPresetAgain();
}

// All four parts of the stored preset have arrived: the bank slot and its
// MERGE data become what the unit stored, and the save succeeded when that
// is the preset the user saved. With no preset change of the unit's own
// before its answer to part 1, it is, with the MERGE data current then.
// After one change, the unit stored either before it (the saved preset and
// the MERGE data of the save's start) or after it (the preset it changed
// to, under the save's name, with that preset's MERGE data, current when
// part 1 came): the stored preset tells which. After more, only that other
// preset is known. After any change the edit copy ends as the unit's new
// preset. Caller holds g_StateMutex.
SaveEnd TakeSavedPreset(int slot) {
  const PresetRecord& record = g_SavePresetParts.record;
  const uint32_t start = g_SaveStartChanges.load();
  bool saved = g_SaveStoreChanges == start;
  const MergeRecord* merge = &g_SaveStoreMerge;
  if (!saved && g_SaveStoreChanges - start == 1 && g_SaveStoreIndex >= 0 &&
      g_SaveStoreIndex < kPresetSlotCount && !SameBesidesName(record, g_PresetBank[g_SaveStoreIndex])) {
    saved = true;
    merge = &g_SaveStartMerge;
  }
  PresetRecord& stored = g_PresetBank[slot];
  stored = record;
  ClearPresetParts(&g_SavePresetParts);
  stored.name[15] = 0;
  g_MergeStore.stored[slot] = *merge;
  if (UnitPresetChanges() != start) {
    ReloadCurrentPreset();
    return saved ? SaveEnd::Done : SaveEnd::Failed;
  }
  g_EditPreset = stored;
  g_DevicePreset = g_EditPreset;
  RefreshDerivedState(1);
  if (g_LoadedPresetIndex != g_CurrentPresetIndex) ReadCurrentPresetAgain();
  g_PresetModified = 0;
  return SaveEnd::Done;
}

}  // namespace

void SavePresetToSlot(int) {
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
  SaveEnd end = SaveEnd::NextPart;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    taken = TakePresetPart(&g_SavePresetParts, slot, got, p + kSaveReplyData);
    if (taken && got == 1) {
      // The unit has stored its edit buffer with its MERGE data: as the
      // editor knew them at the save's start, or as it knows them now.
      g_SaveStoreChanges = UnitPresetChanges();
      g_SaveStoreIndex = g_CurrentPresetIndex.load();
      g_SaveStoreMerge = g_MergeStore.current;
    }
    if (taken && got == kPresetPartCount) {
      end = TakeSavedPreset(slot);
    } else if (!taken && UnitPresetChanges() != g_SaveStartChanges.load()) {
      ReloadCurrentPreset();
    }
  }
  if (!taken) {
    // The unit stored another preset in the slot after this save's first
    // part (its report dropped the parts read so far, and brought that
    // preset to the bank): the parts still to come are that preset's. The
    // save ends as failed, the bank slot holding what the unit holds.
    EndChainFailed(ChainSave, kChainPresetChanged);
    EndReplyWait();
    return;
  }
  if (got < kPresetPartCount) {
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
  if (end == SaveEnd::Failed) {
    // The unit changed its preset before it stored the save: the slot
    // holds that preset.
    EndChainFailed(ChainSave, kChainPresetChanged);
  } else {
    EndChainDone(ChainSave);
  }
  EndReplyWait();
}
