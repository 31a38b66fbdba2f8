#pragma once
// The builders of the sender's request cycle. Each runs on the sender
// thread; when it has something to send it fills g_SendFrame from byte 5 on
// and calls SetSendPayloadLength (a flag-driven builder first lowers its
// flag with TakePendingRequest). The argument is the module index for
// WriteModuleRecord, else 0.

void RequestIdentification(int arg);   // 0x80, flag 1
void RequestPageState(int arg);        // 0x81, flag 2
void RequestOutputEqBlock(int arg);    // 0x82, flag 3
void RequestCtrlSwitchBlock(int arg);  // 0x83, flag 4
void RequestSystemSettings(int arg);   // 0x84, flag 5
void RequestSettingsTables(int arg);   // 0x85, flag 6
void RequestTempo(int arg);            // 0x86, flag 7
void RequestEditPreset(int arg);       // 0x87, flag 8
void RequestBankPart(int arg);         // 0x88, flag 9
void RequestUserSlotNames(int arg);    // 0x89, flag 10
void RequestToneCapData(int arg);      // 0x8A, flag 11
void RequestToneCapWords(int arg);     // 0x8B, flag 12
void RequestCurrentPreset(int arg);    // 0x8E, flag 13
void WritePageChange(int arg);         // 0x8F, PageRegisterChanged
void WriteModuleRecord(int moduleIndex);  // 0x90..0x97, 0x99..0x9C
void WriteToneCapRecord(int arg);      // 0x98, flag 19 or the record differs
void WriteVolumeValues(int arg);       // 0x9D
void WriteFxLoopRecord(int arg);       // 0x9E
void WriteTempo(int arg);              // 0xA0
void WriteChainOrder(int arg);         // 0xA1
void WriteOutputEqBlock(int arg);      // 0xA2
void WriteCtrlSwitchBlock(int arg);    // 0xA3
void WriteSystemSettings(int arg);     // 0xA4
void SavePresetToSlot(int arg);        // 0xA5, flag 16
void WriteAssignTargets(int arg);      // 0xA6
void WritePresetTable(int arg);        // 0xA7
void WriteSettingsTables(int arg);     // 0xA8
void WriteMergeCell(int arg);          // 0xA9
void RequestFactoryReset(int arg);     // 0xAF, flag 23
void WriteBulkChunk(int arg);          // 0xB0, flag 15
void UploadUserFile(int arg);          // 0xB1, flag 18
void WriteSlotFlags(int arg);          // 0xB2, flag 24
void ClearUserSlot(int arg);           // 0xC1, flag 17
void StartLooperUpload(int arg);       // 0xFD, flag 20
void StartLooperDownload(int arg);     // 0xFE, flag 21
void PrepareLooperDownload(int arg);   // 0xFF, flag 22
