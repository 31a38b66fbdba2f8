// The length check of a notification handler that checks its own length.

#include "link/acknowledge.h"
#include "link/dispatch_table.h"
#include "link/frame.h"
#include "link/frame_handlers.h"

bool NotificationLengthOk(const uint8_t* frame) {
  if (DispatchLengthAccepted(g_DispatchTable[FrameCode(frame)], FramePayloadLength(frame))) {
    return true;
  }
  SendNakLength(frame);
  return false;
}
