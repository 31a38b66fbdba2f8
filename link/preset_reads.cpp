// The start-up's read of the bank in 512-byte parts with its MERGE data
// (0x88), each slot assembled in the read's own record. After start-up the
// same request reads one slot (slot_read.h).

#include <cstring>
#include <mutex>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_state.h"
#include "link/preset_parts.h"
#include "link/link_hooks.h"
#include "link/request_answers.h"
#include "link/slot_read.h"
#include "link/unit_picture.h"

namespace {

constexpr int kPartsWithMerge = 8;
constexpr int kLastSlot = kPresetSlotCount - 1;

// The MERGE segments of the slot being read (receiver thread).
uint8_t g_Segments[kMergeFlatSize];

const uint8_t* Payload(const uint8_t* frame) { return frame + kFrameHeaderSize; }
bool StatusOk(const uint8_t* frame) { return Payload(frame)[1] == StatusAck; }

void Steps(int n) {
  for (int i = 0; i < n; ++i) g_LinkHooks.stepLoadingProgress();
}

// After the last part of a slot: the next slot at part 1, or after the last
// slot only the part back to 1. Returns the next flag.
int NextSlot(int slot) {
  if (slot >= kLastSlot) {
    g_TransferCursor[1].store(1);
    return 8;
  }
  SetTransferCursor(slot + 1, 1);
  return 9;
}

}  // namespace

void OnBankPartReply(const uint8_t* frame, int) {
  if (g_SyncComplete.load() != 0) {
    OnSlotReadPart(frame);
    return;
  }
  if (!StatusOk(frame)) return;
  const uint8_t* p = Payload(frame);
  int s = p[2];
  int part = p[4];
  if (s != g_TransferCursor[0].load() || part != g_TransferCursor[1].load()) return;
  if (s > kLastSlot || part < 1 || part > kPartsWithMerge) return;
  const uint8_t* data = p + 8;
  int next = 9;
  bool whole;
  bool withMerge = true;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    // The slot's preset is assembled in the read's own record and goes into
    // the bank whole; a report of this slot by the unit meanwhile (0x25)
    // drops the assembly, and the slot is read again.
    if (part <= kPresetPartCount) {
      whole = TakePresetPart(&g_BankPresetParts, s, part, data);
    } else {
      whole = g_BankPresetParts.index == s && PresetPartsComplete(g_BankPresetParts);
    }
    if (whole && part == kPresetPartCount) {
      TakeSlotRecord(s, g_BankPresetParts.record);
      withMerge = PedalInMergeMode(g_PresetBank[s]);
      // The MERGE data of a preset with no pedal in MERGE mode are not
      // read: the unit may hold some, which stay unread. Those a store the
      // unit reported meanwhile left unknown are read after the start-up,
      // as the report wants.
      if (!withMerge && SlotKnown(s, kPictureMerge)) LeaveSlotMergeUnread(s, MergeRecord());
    } else if (whole && part > kPresetPartCount) {
      const int segment = part - kPresetPartCount - 1;
      std::memcpy(g_Segments + segment * kMergeSegmentSize, data, kMergeSegmentSize);
      if (part == kPartsWithMerge) TakeSlotMerge(s, MergeStore::FromFlat(g_Segments));
    }
  }
  if (!whole) {
    SetTransferCursor(s, 1);
    MarkReplyReceived(9);
    return;
  }
  if (!withMerge) {
    // No pedal in MERGE mode: the four MERGE parts are not read.
    next = NextSlot(s);
    MarkReplyReceived(next);
    Steps(5);
    return;
  }
  if (part == kPartsWithMerge) {
    next = NextSlot(s);
  } else {
    g_TransferCursor[1].store(static_cast<uint16_t>(part + 1));
  }
  MarkReplyReceived(next);
  Steps(1);
}
