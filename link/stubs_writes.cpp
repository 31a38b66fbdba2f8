// Record writes, saves, transfers, uploads, slot and looper commands whose
// records are not built yet: a flag-driven request lowers its flag (the
// commands that are the code alone send it), a record write finds nothing
// to send, a reply with status 0x80 ends the sender's wait. Each moves out
// of this file when its real code is written.

#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_state.h"
#include "link/request_builders.h"

namespace {

void EndWaitOnAck(const uint8_t* frame) {
  if (frame[5] == StatusAck) EndReplyWait();
}

void CodeOnlyOnFlag(int flag) {
  if (TakePendingRequest(flag)) SetSendPayloadLength(1);
}

}  // namespace

// Commands that are the code alone.
void RequestFactoryReset(int) { CodeOnlyOnFlag(23); }
void StartLooperDownload(int) { CodeOnlyOnFlag(21); }
void PrepareLooperDownload(int) { CodeOnlyOnFlag(22); }

void WritePageChange(int) {}
void WriteModuleRecord(int) {}
void WriteToneCapRecord(int) { TakePendingRequest(19); }
void WriteVolumeValues(int) {}
void WriteFxLoopRecord(int) {}
void WriteTempo(int) {}
void WriteChainOrder(int) {}
void WriteOutputEqBlock(int) {}
void WriteCtrlSwitchBlock(int) {}
void WriteSystemSettings(int) {}
void SavePresetToSlot(int) { TakePendingRequest(16); }
void WriteAssignTargets(int) {}
void WritePresetTable(int) {}
void WriteSettingsTables(int) {}
void WriteMergeCell(int) {}
void WriteBulkChunk(int) { TakePendingRequest(15); }
void UploadUserFile(int) { TakePendingRequest(18); }
void WriteSlotFlags(int) { TakePendingRequest(24); }
void ClearUserSlot(int) { TakePendingRequest(17); }
void StartLooperUpload(int) { TakePendingRequest(20); }

// The reply to a record write or a command: payload code and status.
void OnWriteReply(const uint8_t* frame, int) {
  if (FramePayloadLength(frame) == 2 && frame[5] == StatusAck) EndReplyWait();
}
void OnSavePresetReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnBulkChunkAck(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnUploadAck(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnSlotFlagsReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnClearUserSlotReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnLooperUploadReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnLooperDownloadReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnPrepareLooperDownloadReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
