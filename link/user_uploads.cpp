// User-file uploads (0xB1): batches of DS, NR and impulse-response files
// into the unit's user slots, one part per request, each acknowledged part
// raising the request of the next; the clearing of a user slot (0xC1); and
// the slot-flag list (0xB2), which nothing fills.

#include <cstring>
#include <mutex>
#include <string>

#include "catalogue/model_catalogue.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "link/chain_flags.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/request_answers.h"
#include "link/request_builders.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/user_file_services.h"

namespace {

constexpr int kSlotFlagsFlag = 24;
constexpr int kUploadHeader = 31;  // payload offset of a part's data
constexpr int kIrSamplesPerPart = 128;

#ifdef _WIN32
constexpr char16_t kPathSeparator = u'\\';
#else
constexpr char16_t kPathSeparator = u'/';
#endif

// Loads file i of a batch into the upload buffers; false when it fails.
bool LoadBatchFile(int kind, int i) {
  if (i + 1 >= kUploadNameCount) return false;
  std::memset(g_UploadFileTitle, 0, sizeof g_UploadFileTitle);
  std::u16string path = g_UploadNames[0];
  path += kPathSeparator;
  path += g_UploadNames[i + 1];
  switch (kind) {
    case UploadDs: return g_UserFileServices.loadDsFile(g_DsUploadData, path, g_UploadFileTitle);
    case UploadNr: return g_UserFileServices.loadNrFile(path, g_UploadFileTitle);
    case UploadIr: return g_UserFileServices.loadIrWavFile(g_UploadFileData, path, g_UploadFileTitle) != 0;
    default: return false;
  }
}

// The upload stops: the cursor back to idle and the main window told; its
// handling of MsgUserFileResult gives the wait cursor back.
void EndUpload(const UploadKindInfo& info, intptr_t result) {
  if (!ChainEnded(ChainUpload)) return;  // its time-out ended it and said so
  g_TransferCursor[0].store(0);
  g_TransferCursor[1].store(1);
  g_LinkHooks.postToMainWindow(LinkMsgUserFileResult, static_cast<uintptr_t>(info.resultCode), result);
}

}  // namespace

void UploadUserFile(int) {
  if (!TakePendingRequest(kUploadFlag)) {
    ChainCheckTimeout(ChainUpload);
    return;
  }
  // Only a batch its starter began goes out.
  if (!ChainWaiting(ChainUpload)) return;
  const int kind = g_UploadKind.load();
  UploadKindInfo info{};
  const int i = g_TransferCursor[0].load();
  const int p = g_TransferCursor[1].load();
  const int count = g_UploadFileCount.load();
  // A part that cannot be built ends the batch as a time-out does.
  if (!GetUploadKindInfo(kind, &info) || p < 1 || p > info.parts) {
    EndChainFailed(ChainUpload);
    return;
  }
  if (count != 1 && p == 1 && !LoadBatchFile(kind, i)) {
    EndUpload(info, i + 2);
    EndReplyWait();
    return;
  }
  uint8_t* d = g_SendFrame + kFrameHeaderSize;
  d[1] = static_cast<uint8_t>(kind);
  d[2] = static_cast<uint8_t>(count);
  d[3] = static_cast<uint8_t>((i + g_UserSlotNumber.load()) & 0xFF);
  d[4] = static_cast<uint8_t>(info.parts);
  d[5] = static_cast<uint8_t>(p);
  std::memcpy(d + 6, g_UploadFileTitle, kUploadTitleSize);
  uint8_t* data = d + kUploadHeader;
  if (kind == UploadDs) {
    std::memcpy(data, g_DsUploadData + (p - 1) * info.partBytes, info.partBytes);
  } else if (kind == UploadNr) {
    std::memcpy(data, reinterpret_cast<const uint8_t*>(g_NrUploadWords) + (p - 1) * info.partBytes,
                info.partBytes);
  } else {
    for (int k = 0; k < kIrSamplesPerPart; ++k) {
      const uint32_t sample = static_cast<uint32_t>(g_UploadFileData[(p - 1) * kIrSamplesPerPart + k]);
      data[3 * k] = static_cast<uint8_t>(sample & 0xFF);
      data[3 * k + 1] = static_cast<uint8_t>((sample >> 8) & 0xFF);
      data[3 * k + 2] = static_cast<uint8_t>((sample >> 16) & 0xFF);
    }
  }
  ChainChunkSent(ChainUpload);
  SetSendPayloadLength(kUploadHeader + info.partBytes);
}

void OnUploadAck(const uint8_t* frame, int) {
  const uint8_t* r = frame + kFrameHeaderSize;
  const int kind = g_UploadKind.load();
  UploadKindInfo info{};
  const int i = g_TransferCursor[0].load();
  const int p = g_TransferCursor[1].load();
  const int count = g_UploadFileCount.load();
  const int s = i + g_UserSlotNumber.load();
  if (!ChainWaiting(ChainUpload) || !GetUploadKindInfo(kind, &info) ||
      FramePayloadLength(frame) != 7 || r[1] != StatusAck || r[2] != kind || r[3] != count ||
      r[4] != (s & 0xFF) || r[6] != p || r[5] != info.parts) {
    return;
  }
  if (r[5] == p) {  // the file's last part
    g_TransferCursor[1].store(1);
    g_TransferPercent.store(static_cast<uint8_t>(count > 0 ? (i + 1) * 100 / count : 100));
    g_UploadFileTitle[15] = 0;
    if (s >= info.firstSlot && s <= info.lastSlot) {
      std::u16string title = AnsiToWide(std::string_view(g_UploadFileTitle, std::strlen(g_UploadFileTitle)));
      std::lock_guard<StateMutex> lock(g_StateMutex);
      SetUserSlotLabel(info.moduleId, s - 1, title);
    }
    if (i + 1 == count || s >= info.lastSlot || (kind == UploadIr && s < info.firstSlot)) {
      EndUpload(info, 0);
    } else if (EndChainAtProgramEnd(ChainUpload)) {
      // The program ends: the file is whole in its slot, and no further
      // file begins.
    } else {
      g_TransferCursor[0].store(static_cast<uint16_t>(i + 1));
      RaisePendingRequest(kUploadFlag, 1);
    }
  } else {
    g_TransferCursor[1].store(static_cast<uint16_t>(p + 1));
    RaisePendingRequest(kUploadFlag, 1);
  }
  EndReplyWait();
}

// The clear names the module's list (4 DS/OD, 5 AMP, 6 CAB) and the slot
// its starter took into the cursor; the reply must name the same, whatever
// module is shown when it arrives.
void ClearUserSlot(int) {
  if (!TakePendingRequest(kClearSlotFlag)) {
    ChainCheckTimeout(ChainClearSlot);
    return;
  }
  if (!ChainWaiting(ChainClearSlot)) return;
  uint8_t* d = g_SendFrame + kFrameHeaderSize;
  d[1] = static_cast<uint8_t>(g_TransferCursor[0].load() & 0xFF);
  d[2] = static_cast<uint8_t>(g_TransferCursor[1].load() & 0xFF);
  ChainChunkSent(ChainClearSlot);
  SetSendPayloadLength(3);
}

void OnClearUserSlotReply(const uint8_t* frame, int) {
  const uint8_t* r = frame + kFrameHeaderSize;
  const int list = g_TransferCursor[0].load();
  const int slot = g_TransferCursor[1].load();
  if (!ChainWaiting(ChainClearSlot) || FramePayloadLength(frame) != 4 || r[1] != StatusAck ||
      r[2] != list || r[3] != slot) {
    return;
  }
  const int module = list + 1;
  if (module == ModuleDsOd || module == ModuleAmp || module == ModuleCab) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    ClearUserSlotLabel(module, slot - 1);  // only the module's user slots change
  }
  g_TransferCursor[0].store(0);
  g_TransferCursor[1].store(1);
  EndChainDone(ChainClearSlot);
  EndReplyWait();
}

void WriteSlotFlags(int) {
  if (!TakePendingRequest(kSlotFlagsFlag)) return;
  uint8_t* d = g_SendFrame + kFrameHeaderSize;
  const size_t room = (kSendFrameSize - kFrameOverhead - 1) / 2;
  std::lock_guard<StateMutex> lock(g_StateMutex);
  size_t k = 0;
  for (uint8_t slot : g_SlotFlagList) {
    if (k >= room) break;
    if (slot >= kPresetSlotCount) continue;  // 255 names no preset of the bank
    d[1 + 2 * k] = slot;
    d[2 + 2 * k] = static_cast<uint8_t>(
        g_PresetBank[slot].modules[ModuleToneCap - 1].words[5] & 0xFF);
    ++k;
  }
  g_SlotFlagList.clear();  // nothing is sent
}

void OnSlotFlagsReply(const uint8_t* frame, int) {
  if (frame[kFrameHeaderSize + 1] == StatusAck) EndReplyWait();
}
