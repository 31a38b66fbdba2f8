#include "link/transfer_chain.h"

#include "link/link_hooks.h"
#include "link/link_state.h"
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
  g_TransferCursor[0].store(0);
  g_TransferCursor[1].store(1);
  g_TransferPercent.store(0);
  g_LinkHooks.setWaitCursor(0);
  if (kind == ChainBulk) {
    g_LinkHooks.postToMainWindow(LinkMsgBulkDone, 0, kChainTimedOut);
  } else {
    UploadKindInfo info{};
    int w = GetUploadKindInfo(g_UploadKind.load(), &info) ? info.resultCode : 0;
    g_LinkHooks.postToMainWindow(LinkMsgUserFileResult, static_cast<uintptr_t>(w), kChainTimedOut);
  }
  return true;
}
