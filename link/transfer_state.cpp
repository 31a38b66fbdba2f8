/*
 * Holds the state the transfers share and gives two ways to work with it: a reset that returns
 * each variable to its starting value, and a lookup that turns an upload kind into its slot range
 * and part layout. The reset leaves the upload kind at 0, which the lookup refuses.
 */
#include "link/transfer_state.h"

#include <cstring>

#include "catalogue/module_ids.h"

std::atomic<int> g_SaveTargetSlot{255};
char g_SavePresetName[kSaveNameSize];
int g_TransferSlotList[kTransferSlotListSize];
std::atomic<int> g_TransferSlotCount{0};
ImportedPreset g_ImportedPresets[kTransferSlotListSize];
ShownValue<uint8_t> g_TransferPercent{0};
std::atomic<uint8_t> g_UploadKind{0};
std::atomic<uint8_t> g_UploadFileCount{0};
std::atomic<int> g_UserSlotNumber{0};
std::u16string g_UploadNames[kUploadNameCount];
char g_UploadFileTitle[kUploadTitleSize];
uint8_t g_DsUploadData[kDsUploadBytes];
uint16_t g_NrUploadWords[kNrUploadBytes / 2];
int32_t g_UploadFileData[kIrSampleCount];
std::atomic<uint32_t> g_LooperUploadSize{0};
std::atomic<uint8_t> g_LooperUploadSequence{1};
std::vector<uint8_t> g_LooperDataBuffer;

void ResetTransferState() {
  // 255 stands for no choice because 0 is itself a valid slot.
  g_SaveTargetSlot.store(255);
  std::memset(g_SavePresetName, 0, sizeof g_SavePresetName);
  std::memset(g_TransferSlotList, 0, sizeof g_TransferSlotList);
  g_TransferSlotCount.store(0);
  // These plain arrays are cleared without taking a lock here, so no transfer may be using them
  // meanwhile.
  for (ImportedPreset& p : g_ImportedPresets) {
    p.record = PresetRecord();
    std::memset(p.merge, 0, sizeof p.merge);
  }
  g_TransferPercent.store(0);
  g_UploadKind.store(0);
  g_UploadFileCount.store(0);
  g_UserSlotNumber.store(0);
  for (std::u16string& name : g_UploadNames) name.clear();
  std::memset(g_UploadFileTitle, 0, sizeof g_UploadFileTitle);
  std::memset(g_DsUploadData, 0, sizeof g_DsUploadData);
  std::memset(g_NrUploadWords, 0, sizeof g_NrUploadWords);
  std::memset(g_UploadFileData, 0, sizeof g_UploadFileData);
  g_LooperUploadSize.store(0);
  g_LooperUploadSequence.store(1);
  // Empties the vector but keeps its capacity.
  g_LooperDataBuffer.clear();
}

bool GetUploadKindInfo(int kind, UploadKindInfo* info) {
  switch (kind) {
    case UploadDs: *info = {ModuleDsOd, 32, 42, 4, 324, 2}; return true;
    case UploadNr: *info = {ModuleAmp, 109, 128, 4, 396, 1}; return true;
    // 16 parts of 384 bytes make 6144, three bytes for each of the 2048 samples, which
    // g_UploadFileData holds as 32-bit values.
    case UploadIr: *info = {ModuleCab, 44, 63, 16, 384, 0}; return true;
    // *info stays as the caller left it.
    default: return false;
  }
}
