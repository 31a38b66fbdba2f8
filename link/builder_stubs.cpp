// Builders whose records are not built yet: a flag-driven request lowers its
// flag and sends its code alone; a record write finds nothing to send. Each
// moves out of this file when its real builder is written.

#include "link/link_state.h"
#include "link/request_builders.h"

namespace {

void CodeOnlyOnFlag(int flag) {
  if (TakePendingRequest(flag)) SetSendPayloadLength(1);
}

}  // namespace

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
