/*
 * Holds the values through which other threads steer the sender, and the means to put it to sleep
 * and wake it. A thread stores its data, then raises a flag, and the raise gives the work signal;
 * a builder on the sender's thread takes the flag and finds the data in place. A wait for a reply
 * uses the separate wake signal below.
 */
#include "link/link_state.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

std::atomic<int> g_LinkRunning{1};
uint8_t g_SendFrame[kSendFrameSize];
int g_SendLength = 0;
int g_NextRequestCode = 0x80;
std::atomic<uint8_t> g_AwaitingReply{0};
uint8_t g_SendRetries = 1;
ShownValue<uint8_t> g_SendPaused{0};
uint32_t g_LastSendTick = 0;
std::atomic<uint8_t> g_PendingRequests[kPendingRequestCount];
ShownValue<int> g_PageRegister{-1};
std::atomic<int> g_PageRegisterSent{-1};
std::atomic<uint16_t> g_TransferCursor[3] = {0, 1, 1};
std::atomic<uint8_t> g_ActiveChain{0};
std::atomic<int> g_SyncComplete{0};
std::vector<uint8_t> g_SlotFlagList;

namespace {
// What the sender sleeps on, and what wakes it.
std::mutex g_WakeMutex;
// A notification is not remembered: with nobody asleep it is lost, so what it announces must also
// be stored where the sleeper's done test can see it.
std::condition_variable g_WakeSignal;
}  // namespace

void ResetLinkFlags() {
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
}

void WakeSender() {
  // Taking the mutex keeps the notification from falling between a sleeper's done test and the
  // start of its wait.
  std::lock_guard<std::mutex> lock(g_WakeMutex);
  g_WakeSignal.notify_all();
}

void SleepUntilWoken(int ms, bool (*done)()) {
  std::unique_lock<std::mutex> lock(g_WakeMutex);
  if (done != nullptr) {
    // The test is looked at before sleeping too, so a condition that already holds returns at
    // once. Without a test, the sleep may also end early on a spurious wake.
    g_WakeSignal.wait_for(lock, std::chrono::milliseconds(ms), done);
  } else {
    g_WakeSignal.wait_for(lock, std::chrono::milliseconds(ms));
  }
}

int RaisePendingRequest(int index, int value) {
  if (index >= 0 && index < kPendingRequestCount) {
    // Release order makes data stored before the raise visible to the thread that reads the flag
    // with acquire order.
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
  // Reading and clearing are one step, so a raise that comes in between cannot be wiped out
  // unseen.
  return g_PendingRequests[index].exchange(0, std::memory_order_acq_rel) != 0;
}

void SetPageRegister(int value, int markSent) {
  g_PageRegister.store(value);
  if (markSent != 0) g_PageRegisterSent.store(value);
  SignalWork();  // the register moved: request 0x8F may be due
}

int GetPageRegister() { return g_PageRegister.load(); }

// Both values start at -1, so nothing is due until the register moves.
bool PageRegisterChanged() { return g_PageRegister.load() != g_PageRegisterSent.load(); }

void SetTransferCursor(int slot, int part) {
  g_TransferCursor[0].store(static_cast<uint16_t>(slot));
  g_TransferCursor[1].store(static_cast<uint16_t>(part));
}

void BeginTransferChain(int flag, int slot, int part, int subPart) {
  SetTransferCursor(slot, part);
  g_TransferCursor[2].store(static_cast<uint16_t>(subPart));
  // Raised last, so a sender that sees the flag also sees the new cursor.
  RaisePendingRequest(flag, 1);
}

void SetSendPayloadLength(int length) {
  // Low byte first: 0x0208 is stored as 08 02.
  g_SendFrame[2] = static_cast<uint8_t>(length & 0xFF);
  g_SendFrame[3] = static_cast<uint8_t>((length >> 8) & 0xFF);
  g_SendLength = length;
}
