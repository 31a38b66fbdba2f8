#pragma once
// State of the save exchange, the bulk preset transfer, the user-file
// upload batches and the looper transfers: set by the user interface that
// starts them, read by the builders on the sender thread and advanced by
// the reply handlers on the receiver thread. Only one of them runs at a
// time (the wait cursor blocks further clicks).

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/change_signals.h"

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

// The slot of the save exchange, 0 .. 254 (255: none chosen).
extern std::atomic<int> g_SaveTargetSlot;
// Set by the save reply of parts 1 .. 3 when it asks for the next part; a
// raise of the save flag without it is a new save, which starts at part 1
// even when an earlier save stopped at a later part.
extern std::atomic<uint8_t> g_SaveContinues;

// Bulk transfer: the slots to write and how many; a count of 1 takes the
// preset from g_StagingPreset, more take them from g_PresetBank.
extern int g_TransferSlotList[kTransferSlotListSize];
extern std::atomic<int> g_TransferSlotCount;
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
