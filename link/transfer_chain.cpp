#include "link/transfer_chain.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "catalogue/change_signals.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/sync_state.h"
#include "link/tick.h"
#include "link/transfer_state.h"
#include "link/unit_picture.h"

std::atomic<uint32_t> g_ChainReplyLimitMs{kChainReplyLimitMs};
std::atomic<uint8_t> g_EndAsked{0};

namespace {
std::atomic<uint32_t> g_ChainSentTick{0};
// The chain whose part the last builder prepared (sender thread), and the
// chain whose last part could not be written: its wait is over.
std::atomic<uint8_t> g_ChainPartBuilt{ChainNone};
std::atomic<uint8_t> g_ChainPartUnwritten{ChainNone};
// The chain whose part's last frame could not be written: its failure is
// told as such (kChainNotSent).
std::atomic<uint8_t> g_ChainPartUnsent{ChainNone};

// Chain kind's part is no longer one the editor could not send.
void ForgetUnsentPart(int kind) {
  uint8_t unsent = static_cast<uint8_t>(kind);
  g_ChainPartUnsent.compare_exchange_strong(unsent, ChainNone);
}

// The end message a chain handed over to the running one (HandOverChain),
// kept for the end that frees that chain.
struct HandedMessage {
  uint8_t to = ChainNone;
  uint32_t message = 0;
  uintptr_t w = 0;
  intptr_t l = 0;
};
std::mutex g_HandedMutex;
HandedMessage g_Handed;  // guarded by g_HandedMutex

// Taken by the end of chain kind: the message handed to it, if any.
bool TakeHanded(int kind, HandedMessage* out) {
  std::lock_guard<std::mutex> lock(g_HandedMutex);
  if (kind == ChainNone || g_Handed.to != kind) return false;
  *out = g_Handed;
  g_Handed = HandedMessage{};
  return true;
}

// Every end that frees the link ends here, last: a read of the link's own
// that is wanted may begin now, and the window is asked for it.
void LinkFreed() { AskForWantedOwnReads(); }

// Wakes the program's end waiting for the running chain (WaitForWholeWrites)
// whenever the chain that runs changes.
std::mutex g_ChainChangeMutex;
std::condition_variable g_ChainChanged;
void NoteChainChanged() {
  { std::lock_guard<std::mutex> lock(g_ChainChangeMutex); }
  g_ChainChanged.notify_all();
}

// The part of kind that could not be written is forgotten: its chain
// ended, or prepared its next part.
void ForgetUnwrittenPart(int kind) {
  uint8_t unwritten = static_cast<uint8_t>(kind);
  g_ChainPartUnwritten.compare_exchange_strong(unwritten, ChainNone);
}

// Frees the link when kind is the chain that runs; false when it is not.
bool Release(int kind) {
  if (kind == ChainNone) return false;
  uint8_t expected = static_cast<uint8_t>(kind);
  if (!g_ActiveChain.compare_exchange_strong(expected, ChainNone)) return false;
  ForgetUnwrittenPart(kind);
  ForgetUnsentPart(kind);
  NoteChainChanged();
  return true;
}
}  // namespace

bool ChainStart(int kind) {
  // Once the program's end has been asked, nothing begins.
  if (kind == ChainNone || g_EndAsked.load() != 0) return false;
  uint8_t expected = ChainNone;
  // The wait starts before the claim is seen, so no check measures from an
  // earlier chain's tick.
  g_ChainSentTick.store(TickCountMs());
  return g_ActiveChain.compare_exchange_strong(expected, static_cast<uint8_t>(kind));
}

void ChainChunkSent(int kind) {
  if (!ChainWaiting(kind)) return;
  g_ChainSentTick.store(TickCountMs());
  ForgetUnwrittenPart(kind);
  ForgetUnsentPart(kind);
  g_ChainPartBuilt.store(static_cast<uint8_t>(kind));
}

int TakeChainPartBuilt() { return g_ChainPartBuilt.exchange(ChainNone); }

void ChainPartNotWritten(int kind) {
  if (!ChainWaiting(kind)) return;
  NoteChainPartWritten(kind, false);
  g_ChainPartUnwritten.store(static_cast<uint8_t>(kind));
  // It ended meanwhile: nothing of it is left for the next chain.
  if (!ChainWaiting(kind)) ForgetUnwrittenPart(kind);
}

void NoteChainPartWritten(int kind, bool written) {
  if (!ChainWaiting(kind)) return;
  if (written) {
    ForgetUnsentPart(kind);
    return;
  }
  g_ChainPartUnsent.store(static_cast<uint8_t>(kind));
  if (!ChainWaiting(kind)) ForgetUnsentPart(kind);
}

bool ChainEnded(int kind) {
  if (!Release(kind)) return false;
  LinkFreed();
  return true;
}

void ResetTransferChain() {
  g_ActiveChain.store(ChainNone);
  g_ChainPartBuilt.store(ChainNone);
  g_ChainPartUnwritten.store(ChainNone);
  g_ChainPartUnsent.store(ChainNone);
  g_EndAsked.store(0);
  NoteChainChanged();
  std::lock_guard<std::mutex> lock(g_HandedMutex);
  g_Handed = HandedMessage{};
}

bool HandOverChain(int from, int to, uint32_t message, uintptr_t w, intptr_t l) {
  if (from == ChainNone || to == ChainNone) return false;
  std::lock_guard<std::mutex> lock(g_HandedMutex);
  g_ChainSentTick.store(TickCountMs());
  uint8_t expected = static_cast<uint8_t>(from);
  if (!g_ActiveChain.compare_exchange_strong(expected, static_cast<uint8_t>(to))) return false;
  ForgetUnwrittenPart(from);
  ForgetUnsentPart(from);
  g_Handed = HandedMessage{static_cast<uint8_t>(to), message, w, l};
  NoteChainChanged();
  return true;
}

void ForgetHandedMessage(int kind) {
  HandedMessage dropped;
  TakeHanded(kind, &dropped);
}

bool ChainWaiting(int kind) { return kind != ChainNone && g_ActiveChain.load() == kind; }

bool ChainOverdue(int kind) {
  return ChainWaiting(kind) && (g_ChainPartUnwritten.load() == kind ||
                                MsFrom(g_ChainSentTick.load(), TickCountMs()) > g_ChainReplyLimitMs.load());
}

bool ChainCheckTimeout(int kind) { return ChainOverdue(kind) && EndChainFailed(kind); }

namespace {

// A failed chain, once it has freed the link: the transfer cursor back to
// its start, the wait cursor down, and the message handed to it said, else
// its own (nothing for the link's own reads; a capture fetch leaves both to
// the export it runs in).
void WindUpFailedChain(int kind, intptr_t cause) {
  if (kind == ChainExport) g_ExportRequested.store(0);
  g_TransferCursor[0].store(0);
  g_TransferCursor[1].store(1);
  g_TransferCursor[2].store(1);
  g_TransferPercent.store(0);
  // The capture fetch runs inside an export, which says that it failed and
  // gives the wait cursor back when it ends.
  if (kind == ChainCaptureFetch) {
    g_CaptureFetchBusy.store(kCaptureFetchUnfinished);
    return;
  }
  // What a read of the link's own would have learnt stays unknown, until
  // the unit answers again; noted before the busy lock goes down, so that
  // the window begins none of the reads that now wait for the unit.
  if (kind == ChainEditRead || kind == ChainSlotRead || kind == ChainCaptureListRead) NoteOwnReadUnfinished();
  g_LinkHooks.setWaitCursor(0);
  HandedMessage handed;
  if (TakeHanded(kind, &handed)) {
    // The job that handed the chain its end failed for the cause it named,
    // unless the editor could not send this chain's part.
    const intptr_t l = handed.l == kChainTimedOut && cause == kChainNotSent ? kChainNotSent : handed.l;
    if (handed.message != 0) g_LinkHooks.postToMainWindow(handed.message, handed.w, l);
    return;
  }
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
    case ChainEditRead:
    case ChainSlotRead:
    case ChainCaptureListRead:
      // The link's own reads: the user asked for nothing, so nothing is said.
      break;
    default:
      g_LinkHooks.postToMainWindow(LinkMsgChainFailed, static_cast<uintptr_t>(kind), cause);
      break;
  }
}

}  // namespace

bool EndChainFailed(int kind, intptr_t cause) {
  // Read before the release forgets it.
  const bool unsent = kind != ChainNone && g_ChainPartUnsent.load() == kind;
  if (!Release(kind)) return false;
  if (cause == kChainTimedOut && unsent) cause = kChainNotSent;
  WindUpFailedChain(kind, cause);
  LinkFreed();
  return true;
}

void EndChainDone(int kind) {
  if (!Release(kind)) return;
  g_LinkHooks.setWaitCursor(0);
  HandedMessage handed;
  if (TakeHanded(kind, &handed) && handed.message != 0) {
    g_LinkHooks.postToMainWindow(handed.message, handed.w, handed.l);
  }
  LinkFreed();
}

namespace {

// A slot's chunks: its preset (4), its MERGE data (4), a capture (8) and
// its name (1); a user file has at most 16 parts.
constexpr uint32_t kLongestUnitChunks = 17;

// The chains that write a unit of data of the unit in several frames.
bool WritesInChunks(int kind) { return kind == ChainBulk || kind == ChainUpload; }

}  // namespace

bool EndChainAtProgramEnd(int kind) {
  // No read of the link's own is wanted any more: the link stops.
  if (g_EndAsked.load() == 0 || !Release(kind)) return false;
  g_TransferCursor[0].store(0);
  g_TransferCursor[1].store(1);
  g_TransferCursor[2].store(1);
  g_LinkHooks.setWaitCursor(0);
  ForgetHandedMessage(kind);
  return true;
}

bool WaitForWholeWrites() {
  const uint32_t start = TickCountMs();
  const uint32_t bound = kLongestUnitChunks * g_ChainReplyLimitMs.load();
  std::unique_lock<std::mutex> lock(g_ChainChangeMutex);
  for (;;) {
    const int kind = g_ActiveChain.load();
    if (!WritesInChunks(kind) || g_LinkRunning.load() == 0 || ChainOverdue(kind)) return true;
    if (MsFrom(start, TickCountMs()) > bound) return false;
    // The link's time-out and the unit's going change nothing this wakes
    // on: looked at again after a short while.
    g_ChainChanged.wait_for(lock, std::chrono::milliseconds(10));
  }
}
