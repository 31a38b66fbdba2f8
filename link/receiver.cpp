#include "link/receiver.h"

#include "link/acknowledge.h"
#include "link/device_link.h"
#include "link/dispatch_table.h"
#include "link/frame.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/request_answers.h"
#include "link/unit_picture.h"

uint8_t g_ReceiveBuffer[63];
std::vector<uint8_t> g_ReceiveQueue;

namespace {

void OnGoodFrame(const uint8_t* frame, void*) { DispatchFrame(frame); }
void OnBadFrame(const uint8_t* frame, void*) { SendNakChecksum(frame); }

constexpr FrameSink kReceiverSink = {OnGoodFrame, OnBadFrame, nullptr};

}  // namespace

int ReceiverThreadProc() {
  // A new connection: nothing of an earlier one (a frame cut off when its
  // link stopped) is taken for the start of its first frame.
  g_ReceiveQueue.clear();
  g_ReceiveQueue.reserve(600);
  while (g_LinkRunning.load() != 0) {
    int n = g_DeviceLink.Read(g_ReceiveBuffer);
    if (n < 0) {
      g_LinkRunning.store(0);
      g_LinkHooks.deviceGone();
      break;
    }
    if (n > 0) ParseReceivedBytes(g_ReceiveBuffer, n);
  }
  return 0;
}

void ParseReceivedBytes(const uint8_t* bytes, int count) {
  if (count > 0) g_ReceiveQueue.insert(g_ReceiveQueue.end(), bytes, bytes + count);
  ScanFrames(g_ReceiveQueue, kMaxReplyPayload, kReceiverSink);
}

void DispatchFrame(const uint8_t* frame) {
  uint8_t code = FrameCode(frame);
  int n = FramePayloadLength(frame);
  const DispatchEntry& entry = g_DispatchTable[code];
  bool notification = code < 0x80;
  // The unit's word that a frame of a request failed its checksum there (a
  // frame a failed write cut short, which went again whole, or one damaged
  // on the way): it acted on nothing, and this answers no frame of the
  // request; the answer to the whole frame follows, or the reply wait runs
  // out.
  if (!notification && n == 2 && frame[kFrameHeaderSize + 1] == StatusCrcError) return;
  // An answer to a frame of a request, whatever the handler makes of it:
  // which request it answers is decided here, for the handler.
  NoteAnswerArrived(code);
  // The unit sends again: a read it left unanswered is wanted once more.
  NoteUnitHeard();
  if (entry.handler == nullptr) {
    SendNakUnknown(frame);
  } else if ((entry.flags & DispatchChecksOwnLength) != 0 || DispatchLengthAccepted(entry, n)) {
    entry.handler(frame, entry.arg);
  } else if (notification) {
    if (code == 0x25) {
      SendPresetPartAnswer(frame, StatusBadLength);
    } else {
      SendNakLength(frame);
    }
  }
  // A reply of another length is ignored: the sender's wait runs out.
  NoteAnswerHandled();
  if (notification) CloseOpenFileDialogs();
}

void CloseOpenFileDialogs() { g_LinkHooks.closeOwnFileDialogs(); }
