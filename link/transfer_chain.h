#pragma once
// The chains of the sender's cycle that wait for nothing: the bulk preset
// transfer (0xB0) and the user-file upload (0xB1) send one chunk per
// request, and the chunk's acknowledgement raises the request of the next.
// A chain whose acknowledgement does not come within kChainReplyLimitMs
// ends: the wait cursor goes and the main window is told that the transfer
// to the unit failed. Nothing the editor holds is changed by the end.
//
// The builders call ChainCheckTimeout on every visit of their code while
// their flag is down, so the check runs on the sender thread once per turn
// of the cycle.

#include <atomic>
#include <cstdint>

constexpr uint32_t kChainReplyLimitMs = 5000;

enum TransferChainKind : uint8_t {
  ChainNone = 0,
  ChainBulk = 1,
  ChainUpload = 2,
};

// The chain that is waiting for an acknowledgement (ChainNone when idle).
extern std::atomic<uint8_t> g_ActiveChain;
// How long a chain waits for its acknowledgement; tests may shorten it.
extern std::atomic<uint32_t> g_ChainReplyLimitMs;

// A chunk of chain kind has just been prepared: the wait starts now.
void ChainChunkSent(int kind);
// The chain ended (finished or abandoned): nothing waits any more.
void ChainEnded();
// True when kind is the chain waiting for an acknowledgement.
bool ChainWaiting(int kind);
// Sender thread: ends chain kind when it has waited longer than the limit.
// Returns true when it ended it now.
bool ChainCheckTimeout(int kind);

// lParam of MsgBulkDone (wParam 0) and MsgUserFileResult for a chain that
// ended because the unit stopped answering: the main window restores the
// arrow and says that the transfer to the unit failed.
constexpr intptr_t kChainTimedOut = 1;
