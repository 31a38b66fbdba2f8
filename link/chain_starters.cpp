/*
 * Puts a chain on the link in two steps: claim the link, then leave a pending request for the
 * chain's builder to take. A refused claim returns before the cursor, a flag or the export's state
 * is touched, so the running chain keeps its own. The request goes up last, after the state its
 * replies depend on. The looper pair raise their flag and leave the cursor as it was.
 */
#include "link/chain_starters.h"

#include <cstring>
#include <mutex>

#include "catalogue/module_ids.h"
#include "catalogue/state_mutex.h"
#include "catalogue/tone_capture.h"
#include "link/chain_flags.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"

namespace {

constexpr int kCaptureList = 8;

// Claims the link for chain kind and raises the wait cursor; false when
// another chain runs. The wait cursor goes up before the chain's flag, so a
// chain that ends at once restores the arrow after it.
bool Claim(int kind) {
  if (!ChainStart(kind)) return false;
  g_LinkHooks.setWaitCursor(1);
  return true;
}

}  // namespace

bool BeginBulkTransfer() {
  if (!Claim(ChainBulk)) return false;
  BeginTransferChain(kBulkFlag, 0, 1, 1);
  return true;
}

bool BeginPresetExport() {
  if (!Claim(ChainExport)) return false;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    // Copied before the request is raised, because the export's replies choose the slots to read
    // from this copy.
    std::memcpy(g_ExportSelection, g_LinkUiRefs.presetSelectionFlags, sizeof g_ExportSelection);
  }
  g_ExportRequested.store(1);
  BeginTransferChain(kCurrentPresetReadFlag, 0, 1, 1);
  return true;
}

bool BeginCaptureFetch(int slotNumber) {
  // Checked before the claim, so a number out of range never holds the link.
  if (slotNumber < 1 || slotNumber > kToneCaptureSlots) return false;
  if (!Claim(ChainCaptureFetch)) return false;
  g_CaptureFetchBusy.store(kCaptureFetching);
  BeginTransferChain(kCaptureFetchFlag, kCaptureList, slotNumber, 1);
  return true;
}

void AbandonCaptureFetch() {
  // Withdraws a request its builder has not taken yet, so none goes out once the chain has ended.
  RaisePendingRequest(kCaptureFetchFlag, 0);
  EndChainFailed(ChainCaptureFetch);
  // Cleared last, since a failed end can leave kCaptureFetchUnfinished here.
  g_CaptureFetchBusy.store(0);
}

bool BeginUserFileUpload() {
  if (!Claim(ChainUpload)) return false;
  BeginTransferChain(kUploadFlag, 0, 1, 1);
  return true;
}

bool BeginClearUserSlot(int module, int slotNumber) {
  if (module != ModuleDsOd && module != ModuleAmp && module != ModuleCab) return false;
  if (!Claim(ChainClearSlot)) return false;
  BeginTransferChain(kClearSlotFlag, module - 1, slotNumber, 1);
  return true;
}

bool BeginFactoryReset() {
  if (!Claim(ChainFactoryReset)) return false;
  BeginTransferChain(kFactoryResetFlag, 0, 1, 1);
  return true;
}

bool BeginLooperUpload() {
  if (!Claim(ChainLooperUpload)) return false;
  RaisePendingRequest(kLooperUploadFlag, 1);
  return true;
}

bool BeginLooperDownload() {
  if (!Claim(ChainLooperDownload)) return false;
  RaisePendingRequest(kLooperDownloadFlag, 1);
  return true;
}
