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
// unit's report brought).
//
// What the slot holds decides: the save succeeded when the stored preset
// is the one the user saved (the edit copy when the save started, the name
// aside), else it fails for a preset changed on the unit
// (kChainPresetChanged). A preset the unit made current or an edit on the
// unit during the save (preset_changes.h) does not decide it; after one,
// the edit copy is not assumed but read from the unit's edit buffer
// (edit_buffer_read.h), and the save's end comes when that read ends.
// BeginPresetSave (link_state.h) starts it.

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
#include "link/preset_parts.h"
#include "link/request_builders.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"

namespace {
constexpr int kSaveDoneRegister = 22;
constexpr int kSaveRequestLength = 19;
constexpr int kSaveReplyLength = 520;
constexpr int kSaveReplyData = 8;  // payload offset of the 512 data bytes

enum class SaveEnd { Done, Failed, ReadDone, ReadFailed };

// Receiver thread, under g_StateMutex: when the part 1 that was taken
// arrived, the unit's own preset changes counted and the MERGE data current
// then.
uint32_t g_SaveStoreChanges = 0;
MergeRecord g_SaveStoreMerge;

// A preset as the edit copy holds it once loaded, for comparison: model and
// page bytes from 0, and the bytes the editor derives for itself in both
// copies and never writes to the unit set alike (the name, the TONE CAP
// kind word, with the capture switch off its on byte and its chain
// position's state, pedal targets beyond VOL, CTRL functions above the
// last).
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

// All four parts of the stored preset have arrived: the bank slot and its
// MERGE data become what the unit stored, and the save succeeded when that
// is the preset the user saved. The MERGE data the unit stored with it are
// its edit buffer's when it stored part 1, as the editor knew them when
// that answer came; but when a preset change of the unit's reached the
// editor before that answer and the slot holds the saved preset, the unit
// stored before it changed: with the MERGE data of the save's start. When
// the unit changed its preset or its edit buffer during the save, the edit
// copy is read from the unit; else it becomes the stored preset, as the
// unit's edit buffer now is. Caller holds g_StateMutex.
SaveEnd TakeSavedPreset(int slot) {
  const PresetRecord& record = g_SavePresetParts.record;
  const uint32_t start = g_SaveStartChanges.load();
  const bool saved = HoldsTheSavedPreset(record, g_SaveStartPreset);
  const MergeRecord& merge = saved && g_SaveStoreChanges != start ? g_SaveStartMerge : g_SaveStoreMerge;
  PresetRecord& stored = g_PresetBank[slot];
  stored = record;
  ClearPresetParts(&g_SavePresetParts);
  stored.name[15] = 0;
  g_MergeStore.stored[slot] = merge;
  if (UnitPresetChanges() != start || UnitBufferEdits() != g_SaveStartEdits.load()) {
    return saved ? SaveEnd::ReadDone : SaveEnd::ReadFailed;
  }
  g_EditPreset = stored;
  g_DevicePreset = g_EditPreset;
  RefreshDerivedState(1);
  // Back to the preset the list shows as current (a save asked for before
  // another preset was picked).
  if (g_LoadedPresetIndex != g_CurrentPresetIndex) RequestPresetSelection(g_CurrentPresetIndex.load());
  g_PresetModified = 0;
  return saved ? SaveEnd::Done : SaveEnd::Failed;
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
  bool last = false;
  SaveEnd end = SaveEnd::Done;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    taken = TakePresetPart(&g_SavePresetParts, slot, got, p + kSaveReplyData);
    if (taken && got == 1) {
      // The unit has stored its edit buffer with its MERGE data.
      g_SaveStoreChanges = UnitPresetChanges();
      g_SaveStoreMerge = g_MergeStore.current;
    }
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
    // The slot holds another preset than the one saved.
    case SaveEnd::Failed: EndChainFailed(ChainSave, kChainPresetChanged); break;
    // The unit changed its preset or its edit buffer meanwhile: the save
    // ends once the edit copy has been read from it.
    case SaveEnd::ReadDone: HandOverToEditBufferRead(ChainSave, 0, 0, 0); break;
    case SaveEnd::ReadFailed:
      HandOverToEditBufferRead(ChainSave, LinkMsgChainFailed, ChainSave, kChainPresetChanged);
      break;
  }
}
