#pragma once
// The update link: frames to the unit through SendUpdateFrame, and the
// unit's replies on the receive thread: reports are queued in the receive
// ring, frames cut out by the table-driven reply parser, checked by their
// CRC and handed to HandleReply, which raises the flags that the update
// sequence polls. The receive side never answers a frame.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "launcher/firmware_file.h"

constexpr int kReceiveFifoSize = 10240;
constexpr int kReplyFrameBufferSize = 1024;
constexpr int kMaxUpdateReplyPayload = 1018;
constexpr int kUpdateFrameSize = 600;
constexpr uint8_t kIdentityReplyCode = 1;
constexpr uint8_t kReplyAccepted = 1;
constexpr int kReceiveThreadDone = 170;

class ReceiveFifo {
 public:
  // Appends n bytes; false, storing nothing, when fewer than n are free.
  bool Push(const uint8_t* bytes, uint32_t n);
  // Removes the n oldest bytes into destination; false, removing nothing,
  // when fewer than n are held.
  bool Pop(uint32_t n, uint8_t* destination);
  void Reset();
  uint32_t Count() const { return count_; }

 private:
  uint8_t ring_[kReceiveFifoSize] = {};
  uint32_t count_ = 0;
  uint32_t writePos_ = 0;
  uint32_t readPos_ = 0;
};

// The reply parser's state: 0 wait for AA, 1 wait for 55, 2 length, 3 body,
// 4 check CRC, 5 deliver, 6 resync.
struct ReplyParser {
  uint8_t state = 0;
  uint16_t fill = 0;
  uint16_t resyncFrom = 1;  // where the next resync search begins
  uint8_t frame[kReplyFrameBufferSize] = {};
};

extern ReceiveFifo g_ReceiveFifo;
extern ReplyParser g_ReplyParser;

// The update state shared by the update thread and the receive thread.
extern FirmwareHeader g_FirmwareHeader;
extern std::vector<SectionHeader> g_SectionHeaders;
extern std::unique_ptr<std::atomic<int>[]> g_SectionAcks;
// How many entries of g_SectionHeaders the update thread has filled; the
// reply handler reads only those.
extern std::atomic<int> g_SectionsReached;
// The apply reply code of the loaded header; -1 before a file is loaded.
extern std::atomic<int> g_ApplyReplyCode;
extern std::atomic<int> g_IdentityReceived;
extern std::atomic<int> g_ApplyAccepted;
extern std::atomic<uint8_t> g_ApplyStatus;
// Frames the reply parser has delivered to HandleReply (for diagnostics).
extern std::atomic<int> g_RepliesDelivered;
// 1 while ReceiveThread runs.
extern std::atomic<int> g_ReceiveThreadRunning;

// The send buffer of the update sequence: AA 55 at bytes 0 and 1, the
// payload length at 2 and 3, the payload from 4.
extern uint8_t g_UpdateFrame[kUpdateFrameSize];

void ResetReplyParser();
// Runs the handler of the current state until one leaves the state as it is.
void RunReplyParser();
// Acts on one good frame (from its AA byte on).
void HandleReply(const uint8_t* frame);
// Completes the frame with its CRC and sends it; false when a report was
// not written.
bool SendUpdateFrame(uint8_t* frame);
// The receive thread; 0 when the device never got connected, 170 after its
// receive loop.
int ReceiveThread();
// Busy wait until more than ms milliseconds of the tick count have passed.
void DelayMs(uint32_t ms);
