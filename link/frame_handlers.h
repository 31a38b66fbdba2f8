#pragma once
// Handlers of the frames the unit sends, called by DispatchFrame on the
// receiver thread with a pointer to the frame's 0xAA (valid during the
// call; payload byte k at frame byte 4 + k) and the table's argument (the
// module index for OnModuleRecord, else 0).
//
// Notifications (codes below 0x80) reach their handler only with the
// payload length of the dispatch table (OnVolumeValues, OnModuleRecord and
// OnToneCapRecord check their own); the handler answers with SendAck. Replies reach their handler only with an
// accepted length; the handler checks the status byte.

#include <cstdint>

#include "catalogue/preset_record.h"
#include "link/unit_picture.h"

// Notifications.
void OnPresetChanged(const uint8_t* frame, int arg);        // 0x0E
void OnPageChanged(const uint8_t* frame, int arg);          // 0x0F
void OnModuleRecord(const uint8_t* frame, int moduleIndex); // 0x10..0x17, 0x19..0x1C
void OnToneCapRecord(const uint8_t* frame, int arg);        // 0x18
void OnVolumeValues(const uint8_t* frame, int arg);         // 0x1D
void OnFxLoopRecord(const uint8_t* frame, int arg);         // 0x1E
void OnToneCapSlotKinds(const uint8_t* frame, int arg);     // 0x1F
void OnTempoChanged(const uint8_t* frame, int arg);         // 0x20
void OnChainOrder(const uint8_t* frame, int arg);           // 0x21
void OnOutputEqBlock(const uint8_t* frame, int arg);        // 0x22
void OnCtrlSwitchBlock(const uint8_t* frame, int arg);      // 0x23
void OnSystemSettings(const uint8_t* frame, int arg);       // 0x24
void OnPresetPart(const uint8_t* frame, int arg);           // 0x25
void OnAssignTargets(const uint8_t* frame, int arg);        // 0x26
void OnPresetTable(const uint8_t* frame, int arg);          // 0x27
void OnSettingsTables(const uint8_t* frame, int arg);       // 0x28
void OnMergeCell(const uint8_t* frame, int arg);            // 0x29
void OnKeepAlive(const uint8_t* frame, int arg);            // 0x2F
void OnToneCapWords(const uint8_t* frame, int arg);         // 0x30
void OnLooperImportAborted(const uint8_t* frame, int arg);  // 0x72

// Replies.
void OnIdentificationReply(const uint8_t* frame, int arg);  // 0x80
void OnPageStateReply(const uint8_t* frame, int arg);       // 0x81
void OnOutputEqReply(const uint8_t* frame, int arg);        // 0x82
void OnCtrlSwitchReply(const uint8_t* frame, int arg);      // 0x83
void OnSystemSettingsReply(const uint8_t* frame, int arg);  // 0x84
void OnSettingsTablesReply(const uint8_t* frame, int arg);  // 0x85
void OnTempoReply(const uint8_t* frame, int arg);           // 0x86
void OnEditPresetReply(const uint8_t* frame, int arg);      // 0x87
void OnBankPartReply(const uint8_t* frame, int arg);        // 0x88
void OnUserSlotNamesReply(const uint8_t* frame, int arg);   // 0x89
void OnToneCapDataReply(const uint8_t* frame, int arg);     // 0x8A
void OnToneCapWordsReply(const uint8_t* frame, int arg);    // 0x8B
void OnCurrentPresetReply(const uint8_t* frame, int arg);   // 0x8E
void OnWriteReply(const uint8_t* frame, int arg);           // 0x8F..0x9E, 0xA0..0xA4, 0xA6..0xA9
void OnSavePresetReply(const uint8_t* frame, int arg);      // 0xA5
void OnFactoryResetReply(const uint8_t* frame, int arg);    // 0xAF
void OnBulkChunkAck(const uint8_t* frame, int arg);         // 0xB0
void OnUploadAck(const uint8_t* frame, int arg);            // 0xB1
void OnSlotFlagsReply(const uint8_t* frame, int arg);       // 0xB2
void OnClearUserSlotReply(const uint8_t* frame, int arg);   // 0xC1
void OnLooperUploadReply(const uint8_t* frame, int arg);    // 0xFD
void OnLooperDownloadReply(const uint8_t* frame, int arg);  // 0xFE
void OnPrepareLooperDownloadReply(const uint8_t* frame, int arg);  // 0xFF

// The unit reported (0x25) that it stored its edit buffer, whose record is
// record, in slot, at moment (its report's first part; receiver thread,
// g_StateMutex held): a transfer of several presets that is writing that
// slot writes it again from its first chunk, unless the unit surely stored
// the whole preset being sent, record and MERGE data: its next chunk is
// chunk 1 (the chunk under way is acknowledged first). (A one-preset
// transfer writes the edit buffer: the stored preset, now current, reaches
// it as a preset change of the unit, preset_changes.h.)
void NoteSlotStoredByUnit(int slot, const PresetRecord& record, const PictureMoment& moment);
// The unit loaded a preset from its slot into its edit buffer for the
// editor's selection (its reply 0x8E; receiver thread): a one-preset
// transfer under way, which writes that buffer, writes it again from its
// first chunk: its next chunk is chunk 1.
void NoteEditBufferLoaded();

// Notification handlers whose length check is their own:
// true when the payload length is the table's; otherwise answers with
// SendNakLength and returns false.
bool NotificationLengthOk(const uint8_t* frame);
