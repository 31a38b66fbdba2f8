#pragma once
// The chains of the sender's cycle that wait for nothing: the bulk preset
// transfer (0xB0) and the user-file upload (0xB1) send one chunk per
// request, and the chunk's acknowledgement raises the request of the next;
// the export's read of the current preset (0x87) asks for one part per
// request the same way. A chain whose reply does not come within
// kChainReplyLimitMs ends: the wait cursor goes and the main window is told
// that the chain failed. Nothing the editor holds is changed by the end.
//
// The builders call ChainCheckTimeout on every visit of their code while
// their flag is down, so the check runs on the sender thread once per turn
// of the cycle. A builder that takes its flag and cannot build the next
// chunk ends its chain through EndChainFailed, the same end as a time-out.

#include <atomic>
#include <cstdint>

constexpr uint32_t kChainReplyLimitMs = 5000;

enum TransferChainKind : uint8_t {
  ChainNone = 0,
  ChainBulk = 1,
  ChainUpload = 2,
  ChainExport = 3,
};

// The chain that is waiting for a reply (ChainNone when idle).
extern std::atomic<uint8_t> g_ActiveChain;
// How long a chain waits for its reply; tests may shorten it.
extern std::atomic<uint32_t> g_ChainReplyLimitMs;

// A chunk of chain kind has just been prepared: the wait starts now.
void ChainChunkSent(int kind);
// The chain ended (finished or abandoned): nothing waits any more.
void ChainEnded();
// True when kind is the chain waiting for a reply.
bool ChainWaiting(int kind);
// Sender thread: ends chain kind through EndChainFailed when it has waited
// longer than the limit. Returns true when it ended it now.
bool ChainCheckTimeout(int kind);
// Sender thread: the one end of a chain that does not finish. Nothing waits
// any more, the cursor goes back to (0, 1, 1), the progress to 0 and the
// wait cursor to the arrow; the export's flag g_ExportRequested is cleared;
// the main window gets the chain's message with lParam kChainTimedOut
// (MsgBulkDone wParam 0, MsgUserFileResult with the kind's wParam,
// MsgExportPresets wParam 0).
void EndChainFailed(int kind);

// lParam of the messages above for a chain that ended unfinished: the main
// window restores the arrow and says that the transfer failed.
constexpr intptr_t kChainTimedOut = 1;
