// Handlers whose records and effects are not built yet: a notification is
// acknowledged, a reply with status 0x80 ends the sender's wait. Each moves
// out of this file when its real handler is written.

#include "link/acknowledge.h"
#include "link/dispatch_table.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_state.h"

namespace {

// Answers a notification without storing anything from it, so the frame's values reach no record
// through this path.
void AckOnly(const uint8_t* frame) { SendAck(frame); }

// Byte 5 is the first byte after the code: in the reply AA 55 02 00 FD 80 plus CRC, byte 4 is the
// code FD and byte 5 the status 80. With another status nothing happens here and the sender's wait
// keeps running.
void EndWaitOnAck(const uint8_t* frame) {
  if (frame[5] == StatusAck) EndReplyWait();
}

}  // namespace

// The notification handlers leave their second parameter unnamed because they do not read it; the
// answer depends on the frame alone.
void OnPresetChanged(const uint8_t* frame, int) { AckOnly(frame); }
void OnPageChanged(const uint8_t* frame, int) { AckOnly(frame); }
void OnModuleRecord(const uint8_t* frame, int) { AckOnly(frame); }
void OnToneCapRecord(const uint8_t* frame, int) { AckOnly(frame); }
void OnVolumeValues(const uint8_t* frame, int) {
  // A frame that fails the length check gets no acknowledgement from here.
  if (NotificationLengthOk(frame)) AckOnly(frame);
}
void OnFxLoopRecord(const uint8_t* frame, int) { AckOnly(frame); }
void OnToneCapSlotKinds(const uint8_t* frame, int) { AckOnly(frame); }
void OnTempoChanged(const uint8_t* frame, int) { AckOnly(frame); }
void OnChainOrder(const uint8_t* frame, int) { AckOnly(frame); }
void OnOutputEqBlock(const uint8_t* frame, int) { AckOnly(frame); }
void OnCtrlSwitchBlock(const uint8_t* frame, int) { AckOnly(frame); }
void OnSystemSettings(const uint8_t* frame, int) { AckOnly(frame); }
// Answered through SendPresetPartAnswer, which is given the status explicitly, and not through
// SendAck like the other notifications.
void OnPresetPart(const uint8_t* frame, int) { SendPresetPartAnswer(frame, StatusAck); }
void OnAssignTargets(const uint8_t* frame, int) { AckOnly(frame); }
void OnPresetTable(const uint8_t* frame, int) { AckOnly(frame); }
void OnSettingsTables(const uint8_t* frame, int) { AckOnly(frame); }
void OnMergeCell(const uint8_t* frame, int) { AckOnly(frame); }
void OnKeepAlive(const uint8_t* frame, int) { AckOnly(frame); }
void OnToneCapWords(const uint8_t* frame, int) { AckOnly(frame); }
void OnLooperImportAborted(const uint8_t* frame, int) { AckOnly(frame); }

// From here on the handlers take replies to the editor's own requests, so they send nothing back
// and just release the sender. They do not call MarkReplyReceived, so during start-up they raise
// no flag for a following read.
void OnIdentificationReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnPageStateReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnOutputEqReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnCtrlSwitchReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnSystemSettingsReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnSettingsTablesReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnTempoReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnEditPresetReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnBankPartReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnUserSlotNamesReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnToneCapDataReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnToneCapWordsReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnCurrentPresetReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnSavePresetReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
// Ends the wait for the acknowledged chunk but leaves g_TransferCursor and the pending flags as
// they are, so this handler does not move a transfer on to its next part.
void OnBulkChunkAck(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnUploadAck(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnSlotFlagsReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnClearUserSlotReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnLooperUploadReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnLooperDownloadReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
void OnPrepareLooperDownloadReply(const uint8_t* frame, int) { EndWaitOnAck(frame); }
