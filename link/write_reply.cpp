// The reply to a record write or a command: payload code and status.

#include "link/dispatch_table.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/acknowledge.h"
#include "link/link_state.h"

void OnWriteReply(const uint8_t* frame, int) {
  if (FramePayloadLength(frame) == 2 && frame[5] == StatusAck) EndReplyWait();
}

bool NotificationLengthOk(const uint8_t* frame) {
  if (DispatchLengthAccepted(g_DispatchTable[FrameCode(frame)], FramePayloadLength(frame))) {
    return true;
  }
  SendNakLength(frame);
  return false;
}
