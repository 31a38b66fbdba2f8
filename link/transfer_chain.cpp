#include "link/transfer_chain.h"

#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/looper_transfer.h"
#include "link/sync_state.h"
#include "link/tick.h"
#include "link/transfer_state.h"

std::atomic<uint8_t> g_ActiveChain{ChainNone};
std::atomic<uint32_t> g_ChainReplyLimitMs{kChainReplyLimitMs};

namespace {
std::atomic<uint32_t> g_ChainSentTick{0};

// Frees the link when kind is the chain that runs; false when it is not.
bool Release(int kind) {
  if (kind == ChainNone) return false;
  uint8_t expected = static_cast<uint8_t>(kind);
  return g_ActiveChain.compare_exchange_strong(expected, ChainNone);
}
}  // namespace

bool ChainStart(int kind) {
  if (kind == ChainNone) return false;
  uint8_t expected = ChainNone;
  // The wait starts before the claim is seen, so no check measures from an
  // earlier chain's tick.
  g_ChainSentTick.store(TickCountMs());
  return g_ActiveChain.compare_exchange_strong(expected, static_cast<uint8_t>(kind));
}

void ChainChunkSent(int kind) {
  if (ChainWaiting(kind)) g_ChainSentTick.store(TickCountMs());
}

bool ChainEnded(int kind) { return Release(kind); }

void ResetTransferChain() { g_ActiveChain.store(ChainNone); }

bool ChainWaiting(int kind) { return kind != ChainNone && g_ActiveChain.load() == kind; }

bool ChainOverdue(int kind) {
  return ChainWaiting(kind) &&
         static_cast<uint32_t>(TickCountMs() - g_ChainSentTick.load()) > g_ChainReplyLimitMs.load();
}

bool ChainCheckTimeout(int kind) { return ChainOverdue(kind) && EndChainFailed(kind); }

bool EndChainFailed(int kind, intptr_t cause) {
  if (!Release(kind)) return false;
  if (kind == ChainExport) g_ExportRequested.store(0);
  g_TransferCursor[0].store(0);
  g_TransferCursor[1].store(1);
  g_TransferCursor[2].store(1);
  g_TransferPercent.store(0);
  // The capture fetch runs inside an export, which says that it failed and
  // gives the wait cursor back when it ends.
  if (kind == ChainCaptureFetch) {
    g_CaptureFetchBusy.store(kCaptureFetchUnfinished);
    return true;
  }
  g_LinkHooks.setWaitCursor(0);
  switch (kind) {
    case ChainBulk:
      g_LinkHooks.postToMainWindow(LinkMsgBulkDone, 0, cause);
      break;
    case ChainUpload: {
      UploadKindInfo info{};
      const int w = GetUploadKindInfo(g_UploadKind.load(), &info) ? info.resultCode : 0;
      g_LinkHooks.postToMainWindow(LinkMsgUserFileResult, static_cast<uintptr_t>(w), cause);
      break;
    }
    case ChainExport:
      g_LinkHooks.postToMainWindow(LinkMsgExportPresets, 0, cause);
      break;
    case ChainLooperUpload:
      g_LinkHooks.postToMainWindow(LinkMsgLooperNotice, 1, kLooperImportFailed);
      break;
    case ChainLooperDownload:
      g_LinkHooks.postToMainWindow(LinkMsgLooperNotice, 0, kLooperExportFailed);
      break;
    default:
      g_LinkHooks.postToMainWindow(LinkMsgChainFailed, static_cast<uintptr_t>(kind), cause);
      break;
  }
  return true;
}

void EndChainDone(int kind) {
  if (Release(kind)) g_LinkHooks.setWaitCursor(0);
}
