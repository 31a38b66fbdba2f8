/*
 * Fills a 256-entry table that gives each command code its handler, the handler's argument and the
 * payload lengths it takes. MakeDispatchTable first marks every code as unhandled, then enters the
 * known ones through Set, where a later entry for the same code would replace an earlier one.
 * DispatchLengthAccepted compares a payload length with an entry but ignores its flags, so the
 * caller has to test DispatchChecksOwnLength itself.
 */
#include "link/dispatch_table.h"

#include "link/frame_handlers.h"
#include "link/looper_transfer.h"

namespace {

constexpr int kWriteReplyLength = 2;  // code and status

// Lengths count the code byte, so a notification that is nothing but its code has length 1. The
// code must lie in 0 .. 255, since the index is not checked.
constexpr void Set(std::array<DispatchEntry, 256>& t, int code, FrameHandler h, int length,
                   int arg = 0, int altLength = kNoLength, uint8_t flags = 0) {
  t[code] = DispatchEntry{h, static_cast<int16_t>(arg), static_cast<int16_t>(length),
                          static_cast<int16_t>(altLength), flags};
}

constexpr std::array<DispatchEntry, 256> MakeDispatchTable() {
  std::array<DispatchEntry, 256> t{};
  // A zeroed entry would accept a payload of length 0; kNoLength is negative and matches no real
  // length.
  for (DispatchEntry& e : t) e = DispatchEntry{nullptr, 0, kNoLength, kNoLength, 0};

  // Notifications.
  Set(t, 0x0E, OnPresetChanged, 3);
  Set(t, 0x0F, OnPageChanged, 6);
  // The module and TONE CAP records hide the value edit box before they
  // check the length.
  constexpr uint8_t kOwn = DispatchChecksOwnLength;
  for (int m = 0; m <= 7; ++m) Set(t, 0x10 + m, OnModuleRecord, 85, m, kNoLength, kOwn);
  Set(t, 0x18, OnToneCapRecord, 58, 0, kNoLength, kOwn);
  // Index 8 is skipped because its code, 0x18, is the TONE CAP record; module 12 arrives as 0x1C.
  for (int m = 9; m <= 12; ++m) Set(t, 0x10 + m, OnModuleRecord, 85, m, kNoLength, kOwn);
  Set(t, 0x1D, OnVolumeValues, 6, 0, kNoLength, DispatchChecksOwnLength);
  Set(t, 0x1E, OnFxLoopRecord, 13);
  Set(t, 0x1F, OnToneCapSlotKinds, 51);
  Set(t, 0x20, OnTempoChanged, 5);
  Set(t, 0x21, OnChainOrder, 33);
  // The code and 54 value bytes; the reply 0x82 adds a status byte, hence 56.
  Set(t, 0x22, OnOutputEqBlock, 55);
  Set(t, 0x23, OnCtrlSwitchBlock, 41);
  Set(t, 0x24, OnSystemSettings, 37);
  Set(t, 0x25, OnPresetPart, 516);
  Set(t, 0x26, OnAssignTargets, 11);
  Set(t, 0x27, OnPresetTable, 33);
  Set(t, 0x28, OnSettingsTables, 4);
  Set(t, 0x29, OnMergeCell, 13);
  Set(t, 0x2F, OnKeepAlive, 1);
  Set(t, 0x30, OnToneCapWords, 101);
  Set(t, 0x72, OnLooperImportAborted, 1);

  // Replies to the start-up reads.
  Set(t, 0x80, OnIdentificationReply, 57);
  Set(t, 0x81, OnPageStateReply, 7);
  Set(t, 0x82, OnOutputEqReply, 56);
  Set(t, 0x83, OnCtrlSwitchReply, 34);
  Set(t, 0x84, OnSystemSettingsReply, 38);
  Set(t, 0x85, OnSettingsTablesReply, 514);
  Set(t, 0x86, OnTempoReply, 7);
  Set(t, 0x87, OnEditPresetReply, 517);
  Set(t, 0x88, OnBankPartReply, 520);
  Set(t, 0x89, OnUserSlotNamesReply, 504);
  Set(t, 0x8A, OnToneCapDataReply, 517);
  Set(t, 0x8B, OnToneCapWordsReply, 102);
  Set(t, 0x8E, OnCurrentPresetReply, 2);

  // Replies to writes and commands.
  for (int c = 0x8F; c <= 0x9E; ++c) Set(t, c, OnWriteReply, kWriteReplyLength);
  // 0x9F stays unhandled, and 0xA5 is kept out of the ranges because its reply is 520 bytes long.
  for (int c = 0xA0; c <= 0xA4; ++c) Set(t, c, OnWriteReply, kWriteReplyLength);
  Set(t, 0xA5, OnSavePresetReply, 520);
  for (int c = 0xA6; c <= 0xA9; ++c) Set(t, c, OnWriteReply, kWriteReplyLength);
  Set(t, 0xAF, OnFactoryResetReply, kWriteReplyLength);
  Set(t, 0xB0, OnBulkChunkAck, 5);
  Set(t, 0xB1, OnUploadAck, 7);
  Set(t, 0xB2, OnSlotFlagsReply, kAnyReply);
  Set(t, 0xC1, OnClearUserSlotReply, 4);
  Set(t, 0xFD, OnLooperUploadReply, 2);
  Set(t, 0xFE, OnLooperDownloadReply, 13, 0, 2);
  Set(t, 0xFF, OnPrepareLooperDownloadReply, 2);

  // The looper data phase: the unit's chunk acknowledgements of an upload,
  // the data frames of a download (their length is checked by the handler).
  Set(t, kLooperUploadDataCode, OnLooperChunkAck, kLooperChunkAckLength);
  Set(t, kLooperDownloadDataCode, OnLooperDataFrame, kAnyReply);
  return t;
}

}  // namespace

std::array<DispatchEntry, 256> g_DispatchTable = MakeDispatchTable();

// For 0xFE both 13 and 2 pass and 7 fails. An unhandled code refuses every length, so only its
// null handler tells it from a wrong length.
bool DispatchLengthAccepted(const DispatchEntry& entry, int n) {
  if (entry.length == kAnyReply) return n >= 2;
  return n == entry.length || n == entry.altLength;
}
