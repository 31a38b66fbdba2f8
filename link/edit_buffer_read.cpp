#include "link/edit_buffer_read.h"

#include <atomic>

#include "link/chain_flags.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/transfer_chain.h"

namespace {

std::atomic<bool> g_ReadRequested{false};

void FirstPart() { BeginTransferChain(kExportReadFlag, 0, 1, 1); }

}  // namespace

bool BeginEditBufferRead() {
  if (g_SyncComplete.load() == 0 || !ChainStart(ChainEditRead)) return false;
  g_ReadRequested.store(false);
  g_LinkHooks.setWaitCursor(1);
  FirstPart();
  return true;
}

void RequestEditBufferRead() {
  if (ChainWaiting(ChainEditRead)) {
    // A read runs: it starts again from its first part, so that it reads
    // what the unit holds now, and no second read follows it.
    FirstPart();
    return;
  }
  g_ReadRequested.store(true);
  if (!BeginEditBufferRead()) SignalWork();
}

void StartPendingEditBufferRead() {
  if (g_ReadRequested.load() && g_ActiveChain.load() == ChainNone) BeginEditBufferRead();
}

bool HandOverToEditBufferRead(int from, uint32_t message, uintptr_t w, intptr_t l) {
  if (!HandOverChain(from, ChainEditRead, message, w, l)) return false;
  g_ReadRequested.store(false);
  FirstPart();
  return true;
}

void ResetEditBufferRead() { g_ReadRequested.store(false); }
