#include "link/transfer_chain.h"

#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/sync_state.h"
#include "link/tick.h"
#include "link/transfer_state.h"

std::atomic<uint8_t> g_ActiveChain{ChainNone};
std::atomic<uint32_t> g_ChainReplyLimitMs{kChainReplyLimitMs};

namespace {
std::atomic<uint32_t> g_ChainSentTick{0};
}  // namespace

void ChainChunkSent(int kind) {
  g_ChainSentTick.store(TickCountMs());
  g_ActiveChain.store(static_cast<uint8_t>(kind));
}

void ChainEnded() { g_ActiveChain.store(ChainNone); }

bool ChainWaiting(int kind) { return kind != ChainNone && g_ActiveChain.load() == kind; }

bool ChainCheckTimeout(int kind) {
  if (!ChainWaiting(kind)) return false;
  if (static_cast<uint32_t>(TickCountMs() - g_ChainSentTick.load()) <= g_ChainReplyLimitMs.load()) {
    return false;
  }
  uint8_t expected = static_cast<uint8_t>(kind);
  if (!g_ActiveChain.compare_exchange_strong(expected, ChainNone)) return false;
  EndChainFailed(kind);
  return true;
}

void EndChainFailed(int kind) {
  ChainEnded();
  if (kind == ChainExport) g_ExportRequested.store(0);
  g_TransferCursor[0].store(0);
  g_TransferCursor[1].store(1);
  g_TransferCursor[2].store(1);
  g_TransferPercent.store(0);
  g_LinkHooks.setWaitCursor(0);
  switch (kind) {
    case ChainBulk:
      g_LinkHooks.postToMainWindow(LinkMsgBulkDone, 0, kChainTimedOut);
      break;
    case ChainUpload: {
      UploadKindInfo info{};
      const int w = GetUploadKindInfo(g_UploadKind.load(), &info) ? info.resultCode : 0;
      g_LinkHooks.postToMainWindow(LinkMsgUserFileResult, static_cast<uintptr_t>(w), kChainTimedOut);
      break;
    }
    case ChainExport:
      g_LinkHooks.postToMainWindow(LinkMsgExportPresets, 0, kChainTimedOut);
      break;
    default:
      break;
  }
}
