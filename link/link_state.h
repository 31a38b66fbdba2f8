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
// The code of the frame the receiver thread is handing to its handler (0
// outside DispatchFrame, and on every other thread).
extern thread_local uint8_t g_DispatchingCode;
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
// 1 when the start-up reads have ended.
extern std::atomic<int> g_SyncComplete;
// The slot list of request 0xB2.
extern std::vector<uint8_t> g_SlotFlagList;

// Every value above back to its state at program start, and with them the
// running chain (transfer_chain.h), the preset assemblies (preset_parts.h),
// the selection's note (preset_selection.h) and the link's own reads
// (own_reads.h).
void ResetLinkState();

// Stores value (1 raise, 0 lower) in flag index (0 .. 24; others ignored),
// with release order; a raise gives the work signal. Returns index.
int RaisePendingRequest(int index, int value);
// Flag index with acquire order (0 for other indexes).
int GetPendingRequest(int index);
// For a flag-driven builder: when flag index is raised, lowers it and
// returns true.
bool TakePendingRequest(int index);
// Ends the sender's wait for a reply (clears g_AwaitingReply). From a reply
// handler it ends only the wait for that reply's request: a reply to
// another request (one the unit answers late, or twice) leaves the wait
// running, so a request whose own reply is lost is still sent again. Called
// elsewhere (a builder) it ends the wait whatever it is.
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
// Sets the cursor to (slot, part, subPart), then raises flag. Every starter
// below goes through here, so no chain starts from where an earlier chain
// the unit stopped answering left the cursor.
void BeginTransferChain(int flag, int slot, int part, int subPart);

// The starters of the chains the user starts (transfer_chain.h), one per
// chain: each claims the link for its chain, raises the wait cursor, sets
// the cursor to the chain's first part and raises the chain's flag. Called
// while another chain runs, a starter returns false and changes nothing.
//
// Sending presets to the unit: cursor (0, 1, 1), flag 15.
bool BeginBulkTransfer();
// The export's read of the unit's current preset: the preset list's
// selection kept in g_ExportSelection, g_ExportRequested set, cursor
// (0, 1, 1), flag 8. The wait cursor stays up after the read: the
// export that goes on in the main window gives it back when it ends.
bool BeginPresetExport();
// The export's fetch of tone-capture slot slotNumber (1 .. 50):
// g_CaptureFetchBusy set, cursor (8, slotNumber, 1), flag 11. It runs inside
// an export, which gives the wait cursor back when it ends. A part that
// does not come within the chain's limit ends the fetch as every chain
// ends (EndChainFailed), g_CaptureFetchBusy kCaptureFetchUnfinished.
bool BeginCaptureFetch(int slotNumber);
// The export stopped waiting for its capture: the fetch ends as failed
// (when the chain's own time-out has not ended it already) and
// g_CaptureFetchBusy is cleared.
void AbandonCaptureFetch();
// The upload batch the user-file lists prepared: cursor (0, 1, 1), flag 18.
bool BeginUserFileUpload();
// Saving the edit preset into slot (0 .. 254; another slot is refused)
// under the edit preset's name as it is now, noting the edit preset, the
// unit's own preset changes and edits so far and the current MERGE data
// (g_SaveStartPreset, g_SaveStartChanges, g_SaveStartEdits,
// g_SaveStartMerge): cursor (slot, 1, 1), flag 16.
bool BeginPresetSave(int slot);
// Clearing user slot slotNumber (1-based model number) of module (DS/OD,
// AMP or CAB; another module is refused): cursor (module - 1, slotNumber,
// 1), flag 17.
bool BeginClearUserSlot(int module, int slotNumber);
// The factory reset: flag 23.
// (The link's own reads, which the user does not start, begin in
// own_reads.h.)
bool BeginFactoryReset();
// The looper upload of the converted file (g_LooperUploadSize set, the
// file open for reading): its announcement, flag 20.
bool BeginLooperUpload();
// The looper download into the file the user chose: its request, flag 21.
bool BeginLooperDownload();

// For builders: writes the payload length into g_SendFrame bytes 2 and 3
// and into g_SendLength.
void SetSendPayloadLength(int length);
