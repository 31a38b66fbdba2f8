#include "link/link_state.h"

#include <cstring>
#include <mutex>

#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/tone_capture.h"
#include "link/chain_flags.h"
#include "link/link_hooks.h"
#include "link/link_ui_state.h"
#include "link/preset_changes.h"
#include "link/own_reads.h"
#include "link/preset_parts.h"
#include "link/preset_selection.h"
#include "link/record_writes.h"
#include "link/slot_merge_read.h"
#include "link/sender.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"

std::atomic<int> g_LinkRunning{1};
uint8_t g_SendFrame[kSendFrameSize];
int g_SendLength = 0;
int g_NextRequestCode = 0x80;
std::atomic<uint8_t> g_AwaitingReply{0};
thread_local uint8_t g_DispatchingCode = 0;
uint8_t g_SendRetries = 1;
ShownValue<uint8_t> g_SendPaused{0};
uint32_t g_LastSendTick = 0;
std::atomic<uint8_t> g_PendingRequests[kPendingRequestCount];
ShownValue<int> g_PageRegister{-1};
std::atomic<int> g_PageRegisterSent{-1};
std::atomic<uint16_t> g_TransferCursor[3] = {0, 1, 1};
std::atomic<int> g_SyncComplete{0};
std::vector<uint8_t> g_SlotFlagList;

void ResetLinkState() {
  g_LinkRunning.store(1);
  for (uint8_t& b : g_SendFrame) b = 0;
  g_SendLength = 0;
  g_NextRequestCode = 0x80;
  g_AwaitingReply.store(0);
  g_SendRetries = 1;
  g_SendPaused.store(0);
  g_LastSendTick = 0;
  for (auto& flag : g_PendingRequests) flag.store(0);
  g_PageRegister.store(-1);
  g_PageRegisterSent.store(-1);
  g_TransferCursor[0].store(0);
  g_TransferCursor[1].store(1);
  g_TransferCursor[2].store(1);
  g_SyncComplete.store(0);
  g_SlotFlagList.clear();
  ResetTransferChain();
  ResetPresetParts();
  ResetPresetSelection();
  ResetOwnReads();
  ResetSlotMergeRead();
  ResetPresetWrites();
}

int RaisePendingRequest(int index, int value) {
  if (index >= 0 && index < kPendingRequestCount) {
    g_PendingRequests[index].store(static_cast<uint8_t>(value), std::memory_order_release);
    if (value != 0) SignalWork();  // a raised flag is work for the sender
  }
  return index;
}

int GetPendingRequest(int index) {
  if (index < 0 || index >= kPendingRequestCount) return 0;
  return g_PendingRequests[index].load(std::memory_order_acquire);
}

bool TakePendingRequest(int index) {
  if (index < 0 || index >= kPendingRequestCount) return false;
  return g_PendingRequests[index].exchange(0, std::memory_order_acq_rel) != 0;
}

void EndReplyWait() {
  uint8_t awaited = g_DispatchingCode;
  if (awaited == 0) {
    g_AwaitingReply.store(0);
  } else if (!g_AwaitingReply.compare_exchange_strong(awaited, 0)) {
    return;  // not the reply the sender waits for
  }
  WakeSender();
}

void MarkReplyReceived(int next) {
  if (g_SyncComplete.load() == 0) RaisePendingRequest(next, 1);
  EndReplyWait();
}

void SetPageRegister(int value, int markSent) {
  g_PageRegister.store(value);
  if (markSent != 0) g_PageRegisterSent.store(value);
  SignalWork();  // the register moved: request 0x8F may be due
}

int GetPageRegister() { return g_PageRegister.load(); }

bool PageRegisterChanged() { return g_PageRegister.load() != g_PageRegisterSent.load(); }

void SetTransferCursor(int slot, int part) {
  g_TransferCursor[0].store(static_cast<uint16_t>(slot));
  g_TransferCursor[1].store(static_cast<uint16_t>(part));
}

void BeginTransferChain(int flag, int slot, int part, int subPart) {
  SetTransferCursor(slot, part);
  g_TransferCursor[2].store(static_cast<uint16_t>(subPart));
  RaisePendingRequest(flag, 1);
}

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
    std::memcpy(g_ExportSelection, g_LinkUiRefs.presetSelectionFlags, sizeof g_ExportSelection);
  }
  g_ExportRequested.store(1);
  BeginTransferChain(kCurrentPresetReadFlag, 0, 1, 1);
  return true;
}

bool BeginCaptureFetch(int slotNumber) {
  if (slotNumber < 1 || slotNumber > kToneCaptureSlots) return false;
  if (!Claim(ChainCaptureFetch)) return false;
  g_CaptureFetchBusy.store(kCaptureFetching);
  BeginTransferChain(kCaptureFetchFlag, kCaptureList, slotNumber, 1);
  return true;
}

void AbandonCaptureFetch() {
  RaisePendingRequest(kCaptureFetchFlag, 0);
  EndChainFailed(ChainCaptureFetch);
  g_CaptureFetchBusy.store(0);
}

bool BeginUserFileUpload() {
  if (!Claim(ChainUpload)) return false;
  BeginTransferChain(kUploadFlag, 0, 1, 1);
  return true;
}

bool BeginPresetSave(int slot) {
  if (slot < 0 || slot >= kPresetSlotCount) return false;
  if (!Claim(ChainSave)) return false;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    std::memcpy(g_SavePresetName, g_EditPreset.name, kSaveNameSize);
    g_SaveStartPreset = g_EditPreset;
    g_SaveStartChanges.store(UnitPresetChanges());
    g_SaveStartEdits.store(UnitBufferEdits());
    // With the EXP page's MERGE flags, as the MERGE cell write sends them.
    g_StoreMergeRowFlagsHook();
    g_SaveStartMerge = g_MergeStore.current;
    const int listed = g_CurrentPresetIndex.load();
    g_SaveThenSelect.store(listed != g_LoadedPresetIndex.load() ? listed : -1);
  }
  BeginTransferChain(kSaveFlag, slot, 1, 1);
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

void SetSendPayloadLength(int length) {
  g_SendFrame[2] = static_cast<uint8_t>(length & 0xFF);
  g_SendFrame[3] = static_cast<uint8_t>((length >> 8) & 0xFF);
  g_SendLength = length;
}
