#include "link/edit_buffer_read.h"

#include <atomic>

#include "link/chain_flags.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/transfer_chain.h"

namespace {

std::atomic<bool> g_ReadRequested{false};
// The main window has been asked to begin it and has not taken that yet.
std::atomic<bool> g_ReadAsked{false};

void FirstPart() { BeginTransferChain(kExportReadFlag, 0, 1, 1); }

void AskTheWindow() {
  if (!g_ReadAsked.exchange(true)) g_LinkHooks.postToMainWindow(LinkMsgReadEditBuffer, 0, 0);
}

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
  if (g_ActiveChain.load() == ChainNone) AskTheWindow();
}

void StartPendingEditBufferRead() {
  if (g_ReadRequested.load() && g_ActiveChain.load() == ChainNone && g_SyncComplete.load() != 0) AskTheWindow();
}

void OnEditBufferReadAsked() {
  g_ReadAsked.store(false);
  if (g_ReadRequested.load()) BeginEditBufferRead();
}

bool HandOverToEditBufferRead(int from, uint32_t message, uintptr_t w, intptr_t l) {
  if (!HandOverChain(from, ChainEditRead, message, w, l)) return false;
  g_ReadRequested.store(false);
  FirstPart();
  return true;
}

void ResetEditBufferRead() {
  g_ReadRequested.store(false);
  g_ReadAsked.store(false);
}
