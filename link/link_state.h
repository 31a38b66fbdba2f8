#pragma once
// The link's shared flags and registers. They are single atomic values, not
// guarded by g_StateMutex: a thread that fills data and then raises a flag
// stores it with release order, the sender reads it with acquire order.

#include <atomic>
#include <cstdint>
#include <vector>

#include "catalogue/change_signals.h"

constexpr int kPendingRequestCount = 25;
constexpr int kSendFrameSize = 2100;

// Both link threads run while it is nonzero.
extern std::atomic<int> g_LinkRunning;
// The outgoing frame: AA 55, the length (builder), the code (sender), the
// payload from byte 5 (builder). Sender thread only.
extern uint8_t g_SendFrame[kSendFrameSize];
// Nonzero when a builder has prepared g_SendFrame. Sender thread only.
extern int g_SendLength;
// The code whose builder runs next. Sender thread only.
extern int g_NextRequestCode;
// While a sent request waits for its reply, the request's code; else 0.
extern std::atomic<uint8_t> g_AwaitingReply;
// Sends of the current request. Sender thread only.
extern uint8_t g_SendRetries;
// While set the sender sends nothing.
extern ShownValue<uint8_t> g_SendPaused;
// Tick at the start of the current reply wait. Sender thread only.
extern uint32_t g_LastSendTick;
// One flag per request number 0 .. 24.
extern std::atomic<uint8_t> g_PendingRequests[kPendingRequestCount];
// The page the editor wants the unit to show, and the one last agreed.
extern ShownValue<int> g_PageRegister;
extern std::atomic<int> g_PageRegisterSent;
// Position of the running multi-part read or transfer: slot or list, part
// or chunk (from 1), sub-part.
extern std::atomic<uint16_t> g_TransferCursor[3];
// The cursor's slot or list and its part; the sub-part stays.
void SetTransferCursor(int slot, int part);
// The chain that runs (TransferChainKind of transfer_chain.h; 0 when
// none).
extern std::atomic<uint8_t> g_ActiveChain;
// 1 when the start-up reads have ended.
extern std::atomic<int> g_SyncComplete;
// The slot list of request 0xB2.
extern std::vector<uint8_t> g_SlotFlagList;

// Every value above back to its state at program start (link_reset.h puts
// the whole link back).
void ResetLinkFlags();

// Stores value (1 raise, 0 lower) in flag index (0 .. 24; others ignored),
// with release order; a raise gives the work signal. Returns index.
int RaisePendingRequest(int index, int value);
// Flag index with acquire order (0 for other indexes).
int GetPendingRequest(int index);
// For a flag-driven builder: when flag index is raised, lowers it and
// returns true.
bool TakePendingRequest(int index);
// Wakes a sender waiting for a reply or sleeping, so that it looks at the
// flags again (called by EndReplyWait and on stop; a sender waiting for
// work wakes on the work signal).
void WakeSender();
// The sender's sleep: until WakeSender, ms milliseconds, or, with a done
// test, until it holds (looked at on every wake).
void SleepUntilWoken(int ms, bool (*done)() = nullptr);
// Ends the sender's wait for a reply (clears g_AwaitingReply). From a reply
// handler it ends only the wait for that reply's request, as the dispatcher
// decided (TakeAwaitedAnswer, request_answers.h): a reply to another
// request (one the unit answers late, or twice, or an answer that took a
// kept frame of an earlier request of the same code) leaves the wait
// running, so a request whose own reply is lost is still sent again. (An
// answer taken for the awaited request's frame that may be another
// frame's ends the wait, and its handler asks the unit instead of taking
// it as confirmed.) Called elsewhere (a builder) it ends the wait whatever
// it is.
void EndReplyWait();
// Start-up reply handlers: while g_SyncComplete is 0 raises flag next; in
// every case ends the reply wait.
void MarkReplyReceived(int next);
// g_PageRegister = value; with markSent also g_PageRegisterSent. Gives the
// work signal.
void SetPageRegister(int value, int markSent);
int GetPageRegister();
// True when the register differs from the value last agreed (request 0x8F).
bool PageRegisterChanged();
// Sets the cursor to (slot, part, subPart), then raises flag. Every chain's
// starter (chain_starters.h) goes through here, so no chain starts from
// where an earlier chain the unit stopped answering left the cursor.
void BeginTransferChain(int flag, int slot, int part, int subPart);

// For builders: writes the payload length into g_SendFrame bytes 2 and 3
// and into g_SendLength.
void SetSendPayloadLength(int length);
