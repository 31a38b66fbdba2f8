#include "link/capture_list_read.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "link/chain_flags.h"
#include "link/device_rules.h"
#include "link/frame.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/request_answers.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"

namespace {

constexpr int kCaptureList = 8;
constexpr int kListParts = 2;
constexpr int kEntriesPerPart = 25;
constexpr int kEntrySize = 20;
constexpr int kEntryName = 16;  // the name's bytes; the kind follows
constexpr int kEntriesAt = 4;   // payload offset of a list part's entries
constexpr int kChecksumsAt = 2;  // payload offset of the checksums
// The step the read waits for: the list's parts 1 and 2, then the
// checksums.
constexpr int kChecksumsStep = kListParts + 1;

std::atomic<int> g_Step{0};
std::atomic<CaptureListReadEnd> g_Then{nullptr};
// The moment the read began (NoteCaptureListReadBegun).
std::atomic<uint64_t> g_Reading{0};

const uint8_t* Payload(const uint8_t* frame) { return frame + kFrameHeaderSize; }

void AskForStep(int step) {
  g_Step.store(step);
  if (step <= kListParts) {
    BeginTransferChain(kSlotNamesFlag, kCaptureList, step, 1);
  } else {
    RaisePendingRequest(kCaptureChecksumsFlag, 1);
  }
}

void FirstStep(CaptureListReadEnd then) {
  g_Then.store(then);
  g_Reading.store(NoteCaptureListReadBegun());
  AskForStep(1);
}

}  // namespace

bool BeginCaptureListRead() {
  if (g_SyncComplete.load() == 0 || !ChainStart(ChainCaptureListRead)) return false;
  g_LinkHooks.setWaitCursor(1);
  FirstStep(nullptr);
  return true;
}

bool HandOverToCaptureListRead(int from, CaptureListReadEnd then, uint32_t message, uintptr_t w, intptr_t l) {
  if (!HandOverChain(from, ChainCaptureListRead, message, w, l)) return false;
  FirstStep(then);
  return true;
}

void StoreCaptureListPart(const uint8_t* entries, int part) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  for (int k = 0; k < kEntriesPerPart; ++k) {
    const uint8_t* e = entries + k * kEntrySize;
    const int slot = (part - 1) * kEntriesPerPart + k;
    SetUserSlotLabel(ModuleToneCap, slot, ReadFixedName(e, kEntryName));
    const int kind = e[kEntryName];
    SetToneCapSlotKind(slot, kind < kToneCaptureKinds ? kind : -1);
  }
}

void OnCaptureListPart(const uint8_t* frame) {
  const uint8_t* p = Payload(frame);
  const int step = g_Step.load();
  if (p[1] != StatusAck || !ChainWaiting(ChainCaptureListRead) || step > kListParts || p[2] != kCaptureList ||
      p[3] != step || g_TransferCursor[1].load() != step) {
    return;
  }
  StoreCaptureListPart(p + kEntriesAt, step);
  AskForStep(step + 1);
  EndReplyWait();
}

void OnCaptureChecksums(const uint8_t* frame) {
  const uint8_t* p = Payload(frame);
  if (p[1] != StatusAck || !ChainWaiting(ChainCaptureListRead) || g_Step.load() != kChecksumsStep) return;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    std::memcpy(g_ToneCaptureCrcs, p + kChecksumsAt, sizeof g_ToneCaptureCrcs);
    NoteCaptureSlotsRead(g_Reading.exchange(0));
    // The TONE CAP of the edit copy takes the kind of the slot it uses.
    RefreshToneCapStates(0);
  }
  g_Step.store(0);
  // The message of the chain that handed over, for a read that would not
  // come, is not said; what follows decides.
  ForgetHandedMessage(ChainCaptureListRead);
  SetTransferCursor(0, 1);
  EndReplyWait();
  const CaptureListReadEnd then = g_Then.exchange(nullptr);
  if (then != nullptr) {
    then();
  } else {
    EndChainDone(ChainCaptureListRead);
  }
}

void ResetCaptureListRead() {
  g_Step.store(0);
  g_Then.store(nullptr);
  g_Reading.store(0);
}
