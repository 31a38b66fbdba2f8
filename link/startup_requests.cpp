// The read requests of the start-up and of the reads that reuse them
// (export, the link's own reads, tone-capture fetch, preset selection, the
// reads of settings the editor does not know: settings_reads.h). Each
// lowers its flag and fills g_SendFrame from byte 5 on; the sender puts the
// code in byte 4.

#include "link/chain_flags.h"
#include "link/current_preset_read.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/preset_selection.h"
#include "link/request_builders.h"
#include "link/settings_reads.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"

namespace {

uint8_t CursorByte(int i) { return static_cast<uint8_t>(g_TransferCursor[i].load() & 0xFF); }

void CodeOnlyOnFlag(int flag) {
  if (TakePendingRequest(flag)) SetSendPayloadLength(1);
}

// The start-up's read of a settings block, and after the start-up its read
// where the block is not known.
void SettingsReadOnFlag(int flag, int code) {
  if (TakePendingRequest(flag) || TakeSettingsRead(code)) SetSendPayloadLength(1);
}

}  // namespace

void RequestIdentification(int) { CodeOnlyOnFlag(1); }
void RequestPageState(int) { CodeOnlyOnFlag(2); }
void RequestOutputEqBlock(int) { SettingsReadOnFlag(3, 0x82); }
void RequestCtrlSwitchBlock(int) { SettingsReadOnFlag(4, 0x83); }
void RequestSystemSettings(int) { SettingsReadOnFlag(5, 0x84); }
void RequestSettingsTables(int) { SettingsReadOnFlag(6, 0x85); }
void RequestTempo(int) { SettingsReadOnFlag(7, 0x86); }

// During start-up a part that never comes stops the start-up (the main
// window's time-out ends it); the parts of the export's read and of the
// read of the edit buffer wait as a chain does.
void RequestEditPreset(int) {
  if (!TakePendingRequest(kCurrentPresetReadFlag)) {
    if (!ChainCheckTimeout(ChainExport)) ChainCheckTimeout(ChainEditRead);
    return;
  }
  g_SendFrame[5] = CursorByte(1);
  SetSendPayloadLength(2);
  NoteCurrentPresetPartAsked(g_SendFrame[5]);
  ChainChunkSent(ChainWaiting(ChainExport) ? ChainExport : ChainEditRead);
}

// The start-up's bank read, and after it the read of a slot, whose parts
// wait as a chain's do.
void RequestBankPart(int) {
  if (!TakePendingRequest(kBankReadFlag)) {
    ChainCheckTimeout(ChainSlotRead);
    return;
  }
  g_SendFrame[5] = CursorByte(0);
  g_SendFrame[6] = 0;
  g_SendFrame[7] = CursorByte(1);
  SetSendPayloadLength(4);
  ChainChunkSent(ChainSlotRead);
}

// The start-up's lists, and after it the capture list read again, whose
// parts wait as a chain's do; so do the checksums read with it.
void RequestUserSlotNames(int) {
  if (!TakePendingRequest(kSlotNamesFlag)) {
    ChainCheckTimeout(ChainCaptureListRead);
    return;
  }
  g_SendFrame[5] = CursorByte(0);
  g_SendFrame[6] = CursorByte(1);
  SetSendPayloadLength(3);
  ChainChunkSent(ChainCaptureListRead);
}

// The export's capture fetch waits for each part as a chain does: a part
// that does not come within the chain's limit ends the fetch unfinished.
void RequestToneCapData(int) {
  if (!TakePendingRequest(11)) {
    ChainCheckTimeout(ChainCaptureFetch);
    return;
  }
  g_SendFrame[5] = CursorByte(0);
  g_SendFrame[6] = CursorByte(1);
  g_SendFrame[7] = CursorByte(2);
  SetSendPayloadLength(4);
  ChainChunkSent(ChainCaptureFetch);
}

void RequestToneCapWords(int) {
  if (!TakePendingRequest(kCaptureChecksumsFlag)) {
    ChainCheckTimeout(ChainCaptureListRead);
    return;
  }
  SetSendPayloadLength(1);
  ChainChunkSent(ChainCaptureListRead);
}

// The selection: the unit loads the preset the user picked from its slot
// into its edit buffer (not whatever became the loaded one since the pick).
// Its reply carries no index: the reply handler takes the one noted here.
void RequestCurrentPreset(int) {
  if (!TakePendingRequest(kSelectPresetFlag)) return;
  const int wanted = TakeWantedSelection();
  const int index = wanted >= 0 ? wanted : g_LoadedPresetIndex.load();
  g_SendFrame[5] = static_cast<uint8_t>(index & 0xFF);
  g_SendFrame[6] = 0;
  g_LoadedPresetIndex = index;
  g_CurrentPresetIndex = index;
  NoteSelectionSent(index);
  SetSendPayloadLength(3);
}
