#include "link/slot_read.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "link/chain_flags.h"
#include "link/frame.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/preset_parts.h"
#include "link/request_answers.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"

namespace {

constexpr int kFirstMergePart = 5;
constexpr int kLastPart = 8;
constexpr int kPartData = 8;  // payload offset of a part's 512 bytes
constexpr uint8_t kAllSegments = (1u << kMergeSegmentCount) - 1;

// The slot being read, whether its record is read too, and what follows.
std::atomic<int> g_ReadSlot{-1};
std::atomic<bool> g_ReadsRecord{false};
std::atomic<SlotReadEnd> g_Then{nullptr};
// The record and the MERGE segments assembled so far (receiver thread,
// under g_StateMutex), and which segments have come.
PresetParts g_RecordParts;
uint8_t g_Segments[kMergeFlatSize];
std::atomic<uint8_t> g_SegmentsTaken{0};

// The record is read where it is not known; the MERGE data always.
void FirstPart(int slot) {
  const bool record = !SlotKnown(slot, kPictureRecord);
  g_ReadsRecord.store(record);
  g_SegmentsTaken.store(0);
  // Part 1, when it comes, starts the record afresh (preset_parts.h).
  BeginTransferChain(kBankReadFlag, slot, record ? 1 : kFirstMergePart, 1);
}

void Arm(int slot, SlotReadEnd then) {
  g_ReadSlot.store(slot);
  g_Then.store(then);
}

// Every part has come: the slot is what the unit sent. Caller holds
// g_StateMutex.
void TakeSlot(int slot) {
  if (g_ReadsRecord.load()) TakeSlotRecord(slot, g_RecordParts.record);
  TakeSlotMerge(slot, MergeStore::FromFlat(g_Segments));
  ClearPresetParts(&g_RecordParts);
  if (slot == g_LoadedPresetIndex.load()) SettleModifiedMark(slot);
}

}  // namespace

bool BeginSlotRead(int slot) {
  if (slot < 0 || slot >= kPresetSlotCount || g_SyncComplete.load() == 0) return false;
  if (!ChainStart(ChainSlotRead)) return false;
  NoteSlotReadBegun(slot);
  Arm(slot, nullptr);
  g_LinkHooks.setWaitCursor(1);
  FirstPart(slot);
  return true;
}

bool HandOverToSlotRead(int from, int slot, SlotReadEnd then, uint32_t message, uintptr_t w, intptr_t l) {
  if (slot < 0 || slot >= kPresetSlotCount) return false;
  if (!HandOverChain(from, ChainSlotRead, message, w, l)) return false;
  NoteSlotReadBegun(slot);
  Arm(slot, then);
  FirstPart(slot);
  return true;
}

int SlotReadSlot() { return ChainWaiting(ChainSlotRead) ? g_ReadSlot.load() : -1; }

void RestartSlotRead() {
  const int slot = SlotReadSlot();
  if (slot >= 0) FirstPart(slot);
}

void OnSlotReadPart(const uint8_t* frame) {
  const uint8_t* p = frame + kFrameHeaderSize;
  if (p[1] != StatusAck || !ChainWaiting(ChainSlotRead)) return;
  const int slot = p[2];
  const int part = p[4];
  if (slot != g_ReadSlot.load() || slot != g_TransferCursor[0].load() ||
      part != g_TransferCursor[1].load() || part < 1 || part > kLastPart) {
    return;
  }
  const uint8_t* data = p + kPartData;
  if (part < kFirstMergePart) {
    bool taken;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      taken = g_ReadsRecord.load() && TakePresetPart(&g_RecordParts, slot, part, data);
    }
    if (!taken) {
      FirstPart(slot);
      EndReplyWait();
      return;
    }
  } else {
    const int segment = part - kFirstMergePart;
    std::memcpy(g_Segments + segment * kMergeSegmentSize, data, kMergeSegmentSize);
    g_SegmentsTaken.fetch_or(static_cast<uint8_t>(1u << segment));
  }
  if (part < kLastPart) {
    g_TransferCursor[1].store(static_cast<uint16_t>(part + 1));
    RaisePendingRequest(kBankReadFlag, 1);
    EndReplyWait();
    return;
  }
  bool whole;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    whole = g_SegmentsTaken.load() == kAllSegments &&
            (!g_ReadsRecord.load() || PresetPartsComplete(g_RecordParts));
    if (whole) TakeSlot(slot);
  }
  if (!whole) {
    FirstPart(slot);
    EndReplyWait();
    return;
  }
  // The slot has come: the message of the chain that handed over, for a
  // read that would not come, is not said; what follows decides.
  ForgetHandedMessage(ChainSlotRead);
  const SlotReadEnd then = g_Then.exchange(nullptr);
  g_ReadSlot.store(-1);
  SetTransferCursor(0, 1);
  EndReplyWait();
  if (then != nullptr) {
    then(slot);
  } else {
    EndChainDone(ChainSlotRead);
  }
}

void ResetSlotRead() {
  g_ReadSlot.store(-1);
  g_ReadsRecord.store(false);
  g_Then.store(nullptr);
  g_SegmentsTaken.store(0);
  ClearPresetParts(&g_RecordParts);
}
