// Notifications whose records and effects are not built yet: each is
// acknowledged. Each moves out of this file when its real code is written.

#include "link/acknowledge.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_state.h"

namespace {

// The answer repeats the notification's code and adds the status, so a 0x0F notification is
// answered with the payload 0F 80. Nothing else in the frame is used here, and no record changes.
void AckOnly(const uint8_t* frame) { SendAck(frame); }

}  // namespace


// The int stays unnamed because none of these handlers uses it; it keeps their signature the same
// as the other frame handlers'.
void OnPresetChanged(const uint8_t* frame, int) { AckOnly(frame); }
void OnPageChanged(const uint8_t* frame, int) { AckOnly(frame); }
void OnModuleRecord(const uint8_t* frame, int) { AckOnly(frame); }
void OnToneCapRecord(const uint8_t* frame, int) { AckOnly(frame); }
void OnVolumeValues(const uint8_t* frame, int) {
  // The acknowledgement depends on the length check: when that fails, this handler sends no
  // StatusAck.
  if (NotificationLengthOk(frame)) AckOnly(frame);
}
void OnFxLoopRecord(const uint8_t* frame, int) { AckOnly(frame); }
void OnToneCapSlotKinds(const uint8_t* frame, int) { AckOnly(frame); }
void OnTempoChanged(const uint8_t* frame, int) { AckOnly(frame); }
void OnChainOrder(const uint8_t* frame, int) { AckOnly(frame); }
void OnOutputEqBlock(const uint8_t* frame, int) { AckOnly(frame); }
void OnCtrlSwitchBlock(const uint8_t* frame, int) { AckOnly(frame); }
void OnSystemSettings(const uint8_t* frame, int) { AckOnly(frame); }
// A part's answer also names its slot and part, which a plain acknowledgement lacks: part 4 of
// slot 255 gives 25 80 FF 00 04.
void OnPresetPart(const uint8_t* frame, int) { SendPresetPartAnswer(frame, StatusAck); }
void OnAssignTargets(const uint8_t* frame, int) { AckOnly(frame); }
void OnPresetTable(const uint8_t* frame, int) { AckOnly(frame); }
void OnSettingsTables(const uint8_t* frame, int) { AckOnly(frame); }
void OnMergeCell(const uint8_t* frame, int) { AckOnly(frame); }
void OnKeepAlive(const uint8_t* frame, int) { AckOnly(frame); }
void OnToneCapWords(const uint8_t* frame, int) { AckOnly(frame); }
void OnLooperImportAborted(const uint8_t* frame, int) { AckOnly(frame); }
