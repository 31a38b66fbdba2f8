#include "link/own_reads.h"

#include <atomic>

#include "catalogue/preset_record.h"
#include "link/edit_buffer_read.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/slot_merge_read.h"
#include "link/transfer_chain.h"

namespace {

std::atomic<bool> g_EditBufferWanted{false};
// Per slot: its MERGE data are not known (from the unit's report of a
// store until a read-back of them has come), and a read-back of them is
// wanted and has not begun (one that ends unfinished is not tried again by
// itself: the slot stays not known).
std::atomic<bool> g_SlotMergeUnknown[kPresetSlotCount];
std::atomic<bool> g_SlotMergeWanted[kPresetSlotCount];
// The window has been asked and has not taken the ask yet.
std::atomic<bool> g_WindowAsked{false};

bool ValidSlot(int slot) { return slot >= 0 && slot < kPresetSlotCount; }

int FirstWantedSlot() {
  for (int s = 0; s < kPresetSlotCount; ++s) {
    if (g_SlotMergeWanted[s].load()) return s;
  }
  return -1;
}

}  // namespace

void RequestEditBufferRead() {
  if (ChainWaiting(ChainEditRead)) {
    RestartEditBufferRead();
    return;
  }
  g_EditBufferWanted.store(true);
  AskForWantedOwnReads();
}

void RequestSlotMergeRead(int slot) {
  if (!ValidSlot(slot)) return;
  g_SlotMergeUnknown[slot].store(true);
  if (ChainWaiting(ChainMergeRead) && SlotMergeReadSlot() == slot) {
    RestartSlotMergeRead();
    return;
  }
  g_SlotMergeWanted[slot].store(true);
  AskForWantedOwnReads();
}

bool SlotMergeKnown(int slot) { return !ValidSlot(slot) || !g_SlotMergeUnknown[slot].load(); }

void NoteSlotMergeKnown(int slot) {
  if (!ValidSlot(slot)) return;
  g_SlotMergeUnknown[slot].store(false);
  g_SlotMergeWanted[slot].store(false);
}

void NoteSlotMergeReadBegun(int slot) {
  if (ValidSlot(slot)) g_SlotMergeWanted[slot].store(false);
}

bool OwnReadWanted() { return g_EditBufferWanted.load() || FirstWantedSlot() >= 0; }

bool BeginWantedOwnRead() {
  if (g_SyncComplete.load() == 0 || g_ActiveChain.load() != ChainNone) return false;
  if (g_EditBufferWanted.load()) return BeginEditBufferRead();
  const int slot = FirstWantedSlot();
  return slot >= 0 && BeginSlotMergeRead(slot);
}

void NoteEditBufferReadBegun() { g_EditBufferWanted.store(false); }

void TakeOwnReadAsk() { g_WindowAsked.store(false); }

void AskForWantedOwnReads() {
  if (g_SyncComplete.load() == 0 || g_ActiveChain.load() != ChainNone || !OwnReadWanted()) return;
  if (!g_WindowAsked.exchange(true)) g_LinkHooks.postToMainWindow(LinkMsgOwnReadWanted, 0, 0);
}

void ResetOwnReads() {
  g_EditBufferWanted.store(false);
  for (auto& wanted : g_SlotMergeWanted) wanted.store(false);
  for (auto& unknown : g_SlotMergeUnknown) unknown.store(false);
  g_WindowAsked.store(false);
}
