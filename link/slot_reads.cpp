// Replies that read the unit's user slots: their names (0x89, the end of
// the start-up), one tone capture's data (0x8A, for the export) and the
// CRCs of all tone captures (0x8B); after the start-up the capture list
// and the CRCs read again (capture_list_read.h).

#include <cstring>
#include <mutex>
#include <string>

#include "catalogue/model_catalogue.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "link/capture_list_read.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/request_answers.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"

namespace {

constexpr int kSlotNameSize = 25;
constexpr int kToneCapDataParts = 8;

const uint8_t* Payload(const uint8_t* frame) { return frame + kFrameHeaderSize; }
bool StatusOk(const uint8_t* frame) { return Payload(frame)[1] == StatusAck; }

// Names of a DS, NR or IR list: count entries of 25 bytes from firstModel.
void StoreSlotNames(const uint8_t* entries, int moduleId, int firstModel, int count) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  for (int k = 0; k < count; ++k) {
    SetUserSlotLabel(moduleId, firstModel + k,
                     ReadFixedName(entries + k * kSlotNameSize, kSlotNameSize));
  }
}

}  // namespace

void OnUserSlotNamesReply(const uint8_t* frame, int) {
  if (!StatusOk(frame)) return;
  // After the start-up: the capture list read again.
  if (g_SyncComplete.load() != 0) {
    OnCaptureListPart(frame);
    return;
  }
  const uint8_t* p = Payload(frame);
  int list = p[2];
  int part = p[3];
  if (list != g_TransferCursor[0].load() || part != g_TransferCursor[1].load()) return;
  const uint8_t* entries = p + 4;
  switch (list) {
    case 4:
      StoreSlotNames(entries, ModuleDsOd, kDriveFactoryModelCount, 11);
      SetTransferCursor(5, 1);
      break;
    case 5:
      StoreSlotNames(entries, ModuleAmp, kAmpFactoryModelCount, 20);
      SetTransferCursor(6, 1);
      break;
    case 6:
      StoreSlotNames(entries, ModuleCab, kCabFactoryModelCount, 20);
      SetTransferCursor(8, 1);
      break;
    case 8:
      if (part == 1) {
        StoreCaptureListPart(entries, 1);
        SetTransferCursor(8, 2);
        break;
      }
      if (part == 2) {
        StoreCaptureListPart(entries, 2);
        SetTransferCursor(0, 1);
        RaisePendingRequest(12, 1);
        g_SyncComplete.store(1);
        EndReplyWait();
        g_LinkHooks.stepLoadingProgress();
        // A store the unit reported during the start-up is read back now.
        AskForWantedOwnReads();
        return;
      }
      [[fallthrough]];
    default:
      // List 0 (the first request) and anything unknown: start at list 4.
      SetTransferCursor(4, 1);
      RaisePendingRequest(10, 1);
      EndReplyWait();
      return;
  }
  RaisePendingRequest(10, 1);
  EndReplyWait();
  g_LinkHooks.stepLoadingProgress();
}

void OnToneCapDataReply(const uint8_t* frame, int) {
  if (!StatusOk(frame)) return;
  const uint8_t* p = Payload(frame);
  int list = p[2];
  int slotNumber = p[3];
  int part = p[4];
  if (list != g_TransferCursor[0].load() || slotNumber != g_TransferCursor[1].load() ||
      part != g_TransferCursor[2].load()) {
    return;
  }
  if (list == 4 || list == 5 || list == 6) {
    EndReplyWait();
    return;
  }
  if (list != 8) {
    SetTransferCursor(0, 1);
    return;
  }
  // Only the export's fetch reads a capture; a reply after it ended (a late
  // one) changes nothing.
  if (!ChainWaiting(ChainCaptureFetch)) return;
  int s = slotNumber - 1;
  // Slot numbers run from 1 to 50 and parts from 1 to 8.
  if (s < 0 || s >= kToneCaptureSlots || part < 1 || part > kToneCapDataParts) return;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    ToneCaptureRecord& record = g_ToneCaptureRecords[s];
    std::memcpy(record.data + (part - 1) * kToneCapturePartSize, p + 5, kToneCapturePartSize);
    if (part == kToneCapDataParts) {
      record.state = ToneCapturePending;
      SetToneCaptureNameFromLabel(&record, g_ToneCapSlotNames[s]);
    }
  }
  if (part < kToneCapDataParts) {
    g_TransferCursor[2].store(static_cast<uint16_t>(part + 1));
    RaisePendingRequest(11, 1);
    return;
  }
  // The wait cursor stays with the export that waits for the capture.
  ChainEnded(ChainCaptureFetch);
  SetTransferCursor(0, 1);
  g_TransferCursor[2].store(1);
  g_CaptureFetchBusy.store(0);
}

void OnToneCapWordsReply(const uint8_t* frame, int) {
  if (!StatusOk(frame)) return;
  // The capture list read again, or the start-up's last request.
  if (ChainWaiting(ChainCaptureListRead)) {
    OnCaptureChecksums(frame);
    return;
  }
  EndReplyWait();
  std::lock_guard<StateMutex> lock(g_StateMutex);
  std::memcpy(g_ToneCaptureCrcs, Payload(frame) + 2, sizeof g_ToneCaptureCrcs);
}
