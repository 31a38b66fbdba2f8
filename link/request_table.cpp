/*
 * Holds the sender's request cycle as one table in ascending code order and answers lookups by
 * code. Each row ties a code to its builder, the builder's argument, a flag number and whether the
 * sender waits for the reply. The order is checked at compile time, because stepping to the next
 * code relies on it. The table is constant, so the lookups take no lock; request_answers.cpp uses
 * the awaited mark to decide which codes keep frames.
 */
#include "link/request_table.h"

#include "link/request_builders.h"

namespace {

// The flag and awaited mark come before arg here so that most rows can leave arg out; the
// initialiser puts them back in the entry's field order.
constexpr RequestEntry R(int code, RequestBuilder b, int flag, int awaited, int arg = 0) {
  return RequestEntry{static_cast<uint8_t>(code), b, static_cast<int8_t>(arg),
                      static_cast<int8_t>(flag), static_cast<uint8_t>(awaited)};
}

}  // namespace

// A flag of -1 stands for no flag. For WriteModuleRecord the argument is the code less 0x90, so
// 0x9A passes 10; index 8 is skipped because 0x98 has its own builder.
constexpr std::array<RequestEntry, kRequestCount> kRequestCycle = {{
    R(0x80, RequestIdentification, 1, 0),
    R(0x81, RequestPageState, 2, 0),
    R(0x82, RequestOutputEqBlock, 3, 0),
    R(0x83, RequestCtrlSwitchBlock, 4, 0),
    R(0x84, RequestSystemSettings, 5, 0),
    R(0x85, RequestSettingsTables, 6, 0),
    R(0x86, RequestTempo, 7, 0),
    R(0x87, RequestEditPreset, 8, 0),
    R(0x88, RequestBankPart, 9, 0),
    R(0x89, RequestUserSlotNames, 10, 0),
    R(0x8A, RequestToneCapData, 11, 0),
    R(0x8B, RequestToneCapWords, 12, 1),
    R(0x8E, RequestCurrentPreset, 13, 1),
    R(0x8F, WritePageChange, -1, 1),
    R(0x90, WriteModuleRecord, -1, 1, 0),
    R(0x91, WriteModuleRecord, -1, 1, 1),
    R(0x92, WriteModuleRecord, -1, 1, 2),
    R(0x93, WriteModuleRecord, -1, 1, 3),
    R(0x94, WriteModuleRecord, -1, 1, 4),
    R(0x95, WriteModuleRecord, -1, 1, 5),
    R(0x96, WriteModuleRecord, -1, 1, 6),
    R(0x97, WriteModuleRecord, -1, 1, 7),
    R(0x98, WriteToneCapRecord, 19, 1),
    R(0x99, WriteModuleRecord, -1, 1, 9),
    R(0x9A, WriteModuleRecord, -1, 1, 10),
    R(0x9B, WriteModuleRecord, -1, 1, 11),
    R(0x9C, WriteModuleRecord, -1, 1, 12),
    R(0x9D, WriteVolumeValues, -1, 1),
    R(0x9E, WriteFxLoopRecord, -1, 1),
    R(0xA0, WriteTempo, -1, 1),
    R(0xA1, WriteChainOrder, -1, 1),
    R(0xA2, WriteOutputEqBlock, -1, 1),
    R(0xA3, WriteCtrlSwitchBlock, -1, 1),
    R(0xA4, WriteSystemSettings, -1, 1),
    R(0xA5, SavePresetToSlot, 16, 1),
    R(0xA6, WriteAssignTargets, -1, 1),
    R(0xA7, WritePresetTable, -1, 1),
    R(0xA8, WriteSettingsTables, -1, 1),
    R(0xA9, WriteMergeCell, -1, 1),
    R(0xAF, RequestFactoryReset, 23, 1),
    R(0xB0, WriteBulkChunk, 15, 0),
    R(0xB1, UploadUserFile, 18, 0),
    R(0xB2, WriteSlotFlags, 24, 1),
    R(0xC1, ClearUserSlot, 17, 1),
    R(0xFD, StartLooperUpload, 20, 0),
    R(0xFE, StartLooperDownload, 21, 0),
    R(0xFF, PrepareLooperDownload, 22, 0),
}};

const std::array<RequestEntry, kRequestCount> g_RequestTable = kRequestCycle;

namespace {

// A list shorter than kRequestCount fails here as well: the rows left over are zero-filled, and
// code 0 is not above the one before it.
constexpr bool TableInCodeOrder() {
  for (int i = 1; i < kRequestCount; ++i) {
    if (kRequestCycle[i].code <= kRequestCycle[i - 1].code) return false;
  }
  return kRequestCycle[0].code == 0x80 && kRequestCycle[kRequestCount - 1].code == 0xFF;
}
static_assert(TableInCodeOrder(), "the cycle visits the codes in ascending order");

int IndexOfCode(int code) {
  for (int i = 0; i < kRequestCount; ++i) {
    if (g_RequestTable[i].code == code) return i;
  }
  return -1;
}

}  // namespace

// Null for a code outside the cycle, such as 0x9F; otherwise the pointer stays valid for the whole
// run.
const RequestEntry* FindRequestEntry(int code) {
  int i = IndexOfCode(code);
  return i < 0 ? nullptr : &g_RequestTable[i];
}

// The first row above code wins, so code need not be in the table: 0x8B gives 0x8E, 0x9F gives
// 0xA0, and 0xFF wraps to 0x80.
int NextRequestCode(int code) {
  for (int i = 0; i < kRequestCount; ++i) {
    if (g_RequestTable[i].code > code) return g_RequestTable[i].code;
  }
  return g_RequestTable[0].code;
}

// A code with no row counts as not awaited.
bool RequestAwaitsReply(int code) {
  const RequestEntry* e = FindRequestEntry(code);
  return e != nullptr && e->awaited != 0;
}
