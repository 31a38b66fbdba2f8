// The save exchange: the unit stores the edit preset in a slot and returns
// the stored preset in four 512-byte parts, one part per request. The parts
// are assembled in the save's own record (g_SavePresetParts); the bank slot,
// the edit preset and the device copy change only when the fourth part has
// arrived. A save the unit stops answering ends through EndChainFailed and
// leaves them as they were; so does one whose slot the unit stores another
// preset in between two parts (the bank slot then holds that preset, which
// the unit's report brought). BeginPresetSave (link_state.h) starts it.

#include <cstring>
#include <mutex>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "link/device_rules.h"
#include "link/chain_flags.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/preset_parts.h"
#include "link/request_builders.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"

namespace {
constexpr int kSaveDoneRegister = 22;
constexpr int kReadCurrentPresetFlag = 13;
constexpr int kSaveRequestLength = 19;
constexpr int kSaveReplyLength = 520;
constexpr int kSaveReplyData = 8;  // payload offset of the 512 data bytes
}  // namespace

void SavePresetToSlot(int) {
  if (!TakePendingRequest(kSaveFlag)) {
    ChainCheckTimeout(ChainSave);
    return;
  }
  // Only a save its starter began goes out.
  if (!ChainWaiting(ChainSave)) return;
  const int slot = g_TransferCursor[0].load();
  const int part = g_TransferCursor[1].load();
  if (slot >= kPresetSlotCount || part < 1 || part > kPresetPartCount) {
    EndChainFailed(ChainSave);
    return;
  }
  uint8_t* p = g_SendFrame + kFrameHeaderSize;
  p[1] = static_cast<uint8_t>(slot);
  p[2] = 0;
  p[3] = static_cast<uint8_t>(part);
  std::memcpy(p + 4, g_SavePresetName, kSaveNameSize);
  ChainChunkSent(ChainSave);
  SetSendPayloadLength(kSaveRequestLength);
}

void OnSavePresetReply(const uint8_t* frame, int) {
  const uint8_t* p = frame + kFrameHeaderSize;
  const int slot = g_TransferCursor[0].load();
  const int part = g_TransferCursor[1].load();
  if (!ChainWaiting(ChainSave) || FramePayloadLength(frame) != kSaveReplyLength ||
      p[1] != StatusAck || p[2] != slot || p[4] != part || slot >= kPresetSlotCount || part < 1 ||
      part > kPresetPartCount) {
    return;
  }
  bool taken;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    taken = TakePresetPart(&g_SavePresetParts, slot, part, p + kSaveReplyData);
    if (taken && part == kPresetPartCount) {
      PresetRecord& stored = g_PresetBank[slot];
      stored = g_SavePresetParts.record;
      ClearPresetParts(&g_SavePresetParts);
      stored.name[15] = 0;
      g_EditPreset = stored;
      g_DevicePreset = g_EditPreset;
      g_MergeStore.SaveStored(static_cast<uint16_t>(slot));
      RefreshDerivedState(1);
      if (g_LoadedPresetIndex != g_CurrentPresetIndex) {
        g_LoadedPresetIndex = g_CurrentPresetIndex.load();
        RaisePendingRequest(kReadCurrentPresetFlag, 1);
      }
      g_PresetModified = 0;
    }
  }
  if (!taken) {
    // The unit stored another preset in the slot after this save's first
    // part (its report dropped the parts read so far, and brought that
    // preset to the bank): the parts still to come are that preset's. The
    // save ends as failed, the bank slot holding what the unit holds.
    EndChainFailed(ChainSave);
    EndReplyWait();
    return;
  }
  if (part < kPresetPartCount) {
    g_TransferCursor[1].store(static_cast<uint16_t>(part + 1));
    RaisePendingRequest(kSaveFlag, 1);
    EndReplyWait();
    return;
  }
  g_TransferCursor[0].store(0);
  g_TransferCursor[1].store(1);
  SetPageRegister(kSaveDoneRegister, 0);
  EndChainDone(ChainSave);
  EndReplyWait();
}
