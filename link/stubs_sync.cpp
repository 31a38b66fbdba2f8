// Start-up reads and notifications whose records and effects are not built
// yet. A notification is acknowledged; a reply with status 0x80 ends the
// sender's wait; a read request lowers its flag and sends its code alone.
// Each moves out of this file when its real code is written.

#include "link/acknowledge.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_state.h"
#include "link/request_builders.h"

namespace {

void AckOnly(const uint8_t* frame) { SendAck(frame); }

void EndWaitOnAck(const uint8_t* frame) {
  if (frame[5] == StatusAck) EndReplyWait();
}

void CodeOnlyOnFlag(int flag) {
  if (TakePendingRequest(flag)) SetSendPayloadLength(1);
}

}  // namespace

// The identification request is the code alone.
void RequestIdentification(int) { CodeOnlyOnFlag(1); }
void RequestPageState(int) { CodeOnlyOnFlag(2); }
void RequestOutputEqBlock(int) { CodeOnlyOnFlag(3); }
void RequestCtrlSwitchBlock(int) { CodeOnlyOnFlag(4); }
void RequestSystemSettings(int) { CodeOnlyOnFlag(5); }
void RequestSettingsTables(int) { CodeOnlyOnFlag(6); }
void RequestTempo(int) { CodeOnlyOnFlag(7); }
void RequestEditPreset(int) { CodeOnlyOnFlag(8); }
void RequestBankPart(int) { CodeOnlyOnFlag(9); }
void RequestUserSlotNames(int) { CodeOnlyOnFlag(10); }
void RequestToneCapData(int) { CodeOnlyOnFlag(11); }
void RequestToneCapWords(int) { CodeOnlyOnFlag(12); }
void RequestCurrentPreset(int) { CodeOnlyOnFlag(13); }

void OnPresetChanged(const uint8_t* frame, int) { AckOnly(frame); }
void OnPageChanged(const uint8_t* frame, int) { AckOnly(frame); }
void OnModuleRecord(const uint8_t* frame, int) { AckOnly(frame); }
void OnToneCapRecord(const uint8_t* frame, int) { AckOnly(frame); }
void OnVolumeValues(const uint8_t* frame, int) {
  if (NotificationLengthOk(frame)) AckOnly(frame);
}
void OnFxLoopRecord(const uint8_t* frame, int) { AckOnly(frame); }
void OnToneCapSlotKinds(const uint8_t* frame, int) { AckOnly(frame); }
void OnTempoChanged(const uint8_t* frame, int) { AckOnly(frame); }
void OnChainOrder(const uint8_t* frame, int) { AckOnly(frame); }
void OnOutputEqBlock(const uint8_t* frame, int) { AckOnly(frame); }
void OnCtrlSwitchBlock(const uint8_t* frame, int) { AckOnly(frame); }
void OnSystemSettings(const uint8_t* frame, int) { AckOnly(frame); }
void OnPresetPart(const uint8_t* frame, int) { SendPresetPartAnswer(frame, StatusAck); }
void OnAssignTargets(const uint8_t* frame, int) { AckOnly(frame); }
void OnPresetTable(const uint8_t* frame, int) { AckOnly(frame); }
void OnSettingsTables(const uint8_t* frame, int) { AckOnly(frame); }
void OnMergeCell(const uint8_t* frame, int) { AckOnly(frame); }
void OnKeepAlive(const uint8_t* frame, int) { AckOnly(frame); }
void OnToneCapWords(const uint8_t* frame, int) { AckOnly(frame); }
void OnLooperImportAborted(const uint8_t* frame, int) { AckOnly(frame); }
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
