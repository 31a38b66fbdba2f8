// Requests that carry their code alone.

#include "link/link_state.h"
#include "link/request_builders.h"

void RequestIdentification(int) {
  // The length is set only when flag 1 was pending; otherwise the call leaves it alone.
  if (TakePendingRequest(1)) SetSendPayloadLength(1);
}

void RequestFactoryReset(int) {
  // Flag 23 is kFactoryResetFlag, raised by BeginFactoryReset.
  if (TakePendingRequest(23)) SetSendPayloadLength(1);
}

void StartLooperDownload(int) {
  if (TakePendingRequest(21)) SetSendPayloadLength(1);
}

void PrepareLooperDownload(int) {
  if (TakePendingRequest(22)) SetSendPayloadLength(1);
}
