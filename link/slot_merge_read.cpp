/*
 * Fetches one slot's MERGE parts, one request at a time, and writes the stored rows only at the
 * end. Either entry point claims the chain, arms the slot and its follow-up and asks for part 5;
 * each accepted reply then copies its segment, advances the cursor and raises the next request. A
 * reply counts only if it matches both g_ReadSlot and the transfer cursor. The last part completes
 * the read or, with a segment missing, starts it over.
 */
#include "link/slot_merge_read.h"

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
#include "link/own_reads.h"
#include "link/transfer_chain.h"

namespace {

constexpr int kFirstMergePart = 5;
constexpr int kLastMergePart = 8;
constexpr int kPartData = 8;  // payload offset of a part's 512 bytes
constexpr uint8_t kAllSegments = (1u << kMergeSegmentCount) - 1;

// The slot being read and what follows its read-back.
std::atomic<int> g_ReadSlot{-1};
std::atomic<SlotMergeReadEnd> g_Then{nullptr};
// The segments assembled so far (receiver thread) and which have come.
uint8_t g_Segments[kMergeFlatSize];
std::atomic<uint8_t> g_SegmentsTaken{0};

void FirstPart(int slot) {
  // Clearing the mask is enough for a restart: old bytes stay in g_Segments but no longer count
  // until their part is copied again.
  g_SegmentsTaken.store(0);
  BeginTransferChain(kBankReadFlag, slot, kFirstMergePart, 1);
}

void Arm(int slot, SlotMergeReadEnd then) {
  g_ReadSlot.store(slot);
  g_Then.store(then);
}

}  // namespace

bool BeginSlotMergeRead(int slot) {
  if (slot < 0 || slot >= kPresetSlotCount || g_SyncComplete.load() == 0) return false;
  if (!ChainStart(ChainMergeRead)) return false;
  NoteSlotMergeReadBegun(slot);
  // Armed before the first request goes out, since a reply is checked against g_ReadSlot.
  Arm(slot, nullptr);
  g_LinkHooks.setWaitCursor(1);
  FirstPart(slot);
  return true;
}

bool HandOverToSlotMergeRead(int from, int slot, SlotMergeReadEnd then, uint32_t message, uintptr_t w,
                             intptr_t l) {
  if (slot < 0 || slot >= kPresetSlotCount) return false;
  if (!HandOverChain(from, ChainMergeRead, message, w, l)) return false;
  NoteSlotMergeReadBegun(slot);
  Arm(slot, then);
  FirstPart(slot);
  return true;
}

int SlotMergeReadSlot() { return ChainWaiting(ChainMergeRead) ? g_ReadSlot.load() : -1; }

void RestartSlotMergeRead() {
  const int slot = SlotMergeReadSlot();
  if (slot >= 0) FirstPart(slot);
}

void OnSlotMergePart(const uint8_t* frame) {
  const uint8_t* p = frame + kFrameHeaderSize;
  if (p[1] != StatusAck || !ChainWaiting(ChainMergeRead)) return;
  const int slot = p[2];
  const int part = p[4];
  // A repeated part stops here: once part 5 is taken the cursor holds 6, so a second part 5
  // changes nothing.
  if (slot != g_ReadSlot.load() || slot != g_TransferCursor[0].load() ||
      part != g_TransferCursor[1].load() || part < kFirstMergePart || part > kLastMergePart) {
    return;
  }
  // Part 7, for example, gives segment 2: it is copied to offset 2 * kMergeSegmentSize and sets
  // bit 0x04.
  const int segment = part - kFirstMergePart;
  std::memcpy(g_Segments + segment * kMergeSegmentSize, p + kPartData, kMergeSegmentSize);
  g_SegmentsTaken.fetch_or(static_cast<uint8_t>(1u << segment));
  if (part < kLastMergePart) {
    g_TransferCursor[1].store(static_cast<uint16_t>(part + 1));
    RaisePendingRequest(kBankReadFlag, 1);
    EndReplyWait();
    return;
  }
  if (g_SegmentsTaken.load() != kAllSegments) {
    FirstPart(slot);
    EndReplyWait();
    return;
  }
  {
    // One lock spans all segments, so no other holder of g_StateMutex sees the slot half replaced.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    for (int k = 0; k < kMergeSegmentCount; ++k) {
      g_MergeStore.ApplySegmentToStored(g_Segments + k * kMergeSegmentSize, static_cast<uint8_t>(k),
                                        static_cast<uint16_t>(slot));
    }
  }
  NoteSlotMergeKnown(slot);
  // The rows have come: the message of the chain that handed over, for a
  // read-back that would not come, is not said; what follows decides.
  ForgetHandedMessage(ChainMergeRead);
  // Taken and cleared before the call, so a follow-up that arms another read-back does not have
  // its new state wiped afterwards.
  const SlotMergeReadEnd then = g_Then.exchange(nullptr);
  g_ReadSlot.store(-1);
  SetTransferCursor(0, 1);
  EndReplyWait();
  if (then != nullptr) {
    then(slot);
  } else {
    EndChainDone(ChainMergeRead);
  }
}

void ResetSlotMergeRead() {
  g_ReadSlot.store(-1);
  g_Then.store(nullptr);
  g_SegmentsTaken.store(0);
}
