#pragma once
// State of the save exchange, the bulk preset transfer, the user-file
// upload batches and the looper transfers: set by the user interface that
// starts them, read by the builders on the sender thread and advanced by
// the reply handlers on the receiver thread. Only one of them runs at a
// time (transfer_chain.h: a starter called while another chain runs is
// refused, and the wait cursor blocks further clicks).

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/change_signals.h"
#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"

constexpr int kUploadNameCount = 21;       // [0] folder, [1 .. 20] file names
constexpr int kUploadTitleSize = 25;
constexpr int kDsUploadBytes = 1296;       // four parts of 324
constexpr int kNrUploadBytes = 1584;       // four parts of 396
constexpr int kIrSampleCount = 2048;       // sixteen parts of 128 samples
constexpr int kTransferSlotListSize = 255;
constexpr uint32_t kLooperChunkBytes = 24576;

// Upload kinds (g_UploadKind).
enum UploadKind : uint8_t {
  UploadDs = 4,
  UploadNr = 5,
  UploadIr = 6,
};

// The slot the user chose for a save, 0 .. 254 (255: none chosen); the
// save's starter takes it over into the cursor.
extern std::atomic<int> g_SaveTargetSlot;
// The name every part of the running save carries: the edit preset's, as
// the save's starter found it (a preset the unit reports meanwhile changes
// the edit preset, not the save). The rest of the save's state is its own
// (save_preset.cpp).
constexpr int kSaveNameSize = 15;
extern char g_SavePresetName[kSaveNameSize];
// Bulk transfer: the slots to write and how many. A count of 1 sends the
// preset of a one-file import, g_StagingPreset, with the MERGE data the
// import left in g_MergeStore's flat buffer; more send g_ImportedPresets.
extern int g_TransferSlotList[kTransferSlotListSize];
extern std::atomic<int> g_TransferSlotCount;
// A preset of a several-file import as the import made it, with its MERGE
// data in flat form.
struct ImportedPreset {
  PresetRecord record;  // model and page from 1
  uint8_t merge[kMergeFlatSize];
};
// Entry l is what the bulk transfer sends to slot g_TransferSlotList[l].
// Written by the import (UI thread, under g_StateMutex) before the transfer
// starts; nothing else writes them, so a preset the unit reports meanwhile
// (which changes the bank) never reaches the unit's slots through them.
extern ImportedPreset g_ImportedPresets[kTransferSlotListSize];
// Progress 0 .. 100 of the running transfer.
extern ShownValue<uint8_t> g_TransferPercent;

// User-file upload batch.
extern std::atomic<uint8_t> g_UploadKind;       // UploadKind
extern std::atomic<uint8_t> g_UploadFileCount;  // 1: the one file is loaded already
extern std::atomic<int> g_UserSlotNumber;       // 1-based model number of the first slot
extern std::u16string g_UploadNames[kUploadNameCount];
extern char g_UploadFileTitle[kUploadTitleSize];
extern uint8_t g_DsUploadData[kDsUploadBytes];
extern uint16_t g_NrUploadWords[kNrUploadBytes / 2];
extern int32_t g_UploadFileData[kIrSampleCount];

// Looper transfers.
extern std::atomic<uint32_t> g_LooperUploadSize;
extern std::atomic<uint8_t> g_LooperUploadSequence;  // 1 at start
// Audio of the download chunk being received (receiver thread; emptied when
// a download is abandoned).
extern std::vector<uint8_t> g_LooperDataBuffer;

// Everything above back to its state at program start.
void ResetTransferState();

// Model-list facts of an upload kind: the module whose list holds the
// slots, the first and last slot (1-based model numbers), the parts per
// file, and the wParam of MsgUserFileResult (2 DS, 1 NR, 0 IR). False for
// any other kind.
struct UploadKindInfo {
  int moduleId;
  int firstSlot;
  int lastSlot;
  int parts;
  int partBytes;
  int resultCode;
};
bool GetUploadKindInfo(int kind, UploadKindInfo* info);
