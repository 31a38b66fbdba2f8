#include "link/current_preset_read.h"

#include <cstring>
#include <mutex>

#include "catalogue/carry_over.h"
#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "link/chain_flags.h"
#include "link/device_rules.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/own_reads.h"
#include "link/record_writes.h"
#include "link/slot_merge_read.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"

namespace {

constexpr int kLastSlot = kPresetSlotCount - 1;
constexpr int kLastPart = 8;
constexpr int kPartData = 5;  // payload offset of a part's 512 bytes

// The read a reply belongs to.
enum class Read { None, Startup, Export, EditBuffer };

Read RunningRead() {
  if (g_SyncComplete.load() == 0) return Read::Startup;
  // After start-up a reply belongs to the export's read or to the read of
  // the edit buffer; one that comes after its chain ended (a late one)
  // belongs to none and changes nothing.
  if (ChainWaiting(ChainExport)) return Read::Export;
  if (ChainWaiting(ChainEditRead)) return Read::EditBuffer;
  return Read::None;
}

bool SameRecord(const PresetRecord& a, const PresetRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Asks for the part the cursor names: the start-up's read through the
// start-up's steps, the others as a chain asks for its next part.
void AskForCursorPart(Read read) {
  if (read == Read::Startup) {
    MarkReplyReceived(kCurrentPresetReadFlag);
  } else {
    RaisePendingRequest(kCurrentPresetReadFlag, 1);
    EndReplyWait();
  }
}

// Asks for part, and for the start-up steps the loading dialog.
void NextPart(Read read, int part) {
  g_TransferCursor[1].store(static_cast<uint16_t>(part));
  AskForCursorPart(read);
  if (read == Read::Startup) g_LinkHooks.stepLoadingProgress();
}

// ---- taking what was read, keeping the user's edits not yet sent ----

// The edit copy and the device copy become the record read (as the unit
// sends it). A byte of the edit copy that differed from the device copy is
// an edit of the user's the sender has not sent: it stays in the edit copy,
// so that the sender sends it next. Caller holds g_StateMutex.
void TakeReadRecord(const PresetRecord& read) {
  const PresetRecord edit = g_EditPreset;
  const PresetRecord device = g_DevicePreset;
  g_EditPreset = read;
  g_DevicePreset = read;
  RefreshDerivedState(0);
  const uint8_t* e = reinterpret_cast<const uint8_t*>(&edit);
  const uint8_t* d = reinterpret_cast<const uint8_t*>(&device);
  uint8_t* now = reinterpret_cast<uint8_t*>(&g_EditPreset);
  for (size_t i = 0; i < sizeof edit; ++i) {
    if (e[i] != d[i]) now[i] = e[i];
  }
}

// A MERGE segment read goes into the current data and its shadow, but for
// the cells the user changed and the sender has not sent (current unlike
// shadow): they stay changed. Caller holds g_StateMutex.
void TakeReadMergeSegment(const uint8_t* segment, int index) {
  const MergeRecord current = g_MergeStore.current;
  const MergeRecord shadow = g_MergeStore.shadow;
  g_MergeStore.ApplySegmentToCurrent(segment, static_cast<uint8_t>(index));
  for (int c = 0; c < kMergeCellCount; ++c) {
    if (std::memcmp(&current.cells[c], &shadow.cells[c], sizeof(MergeCell)) != 0) {
      g_MergeStore.current.cells[c] = current.cells[c];
    }
  }
}

// ---- how each read ends ----

// The start-up's read has its last part: the user-slot names come next.
void EndStartupRead(int idx) {
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    LoadMergeRows();
    g_PresetListTop = PresetListTopFor(idx);
  }
  SetTransferCursor(0, 1);
  MarkReplyReceived(10);
  g_LinkHooks.stepLoadingProgress();
}

// The export's read has its record (part 4): the MERGE data of the selected
// slots that are not known are read back from the unit, one slot after
// another, within the export's chain; then the main window writes the
// files. The wait cursor stays up: the export, which goes on in the main
// window, gives it back when it ends.
int NextUnknownSelectedSlot(int after) {
  for (int s = after + 1; s <= kLastSlot; ++s) {
    if (g_ExportSelection[s] != 0 && !SlotMergeKnown(s)) return s;
  }
  return -1;
}

void ExportReadsNextSlot(int chain, int slot);

void ExportSlotReadBack(int slot) { ExportReadsNextSlot(ChainMergeRead, slot); }

void ExportReadsNextSlot(int chain, int slot) {
  const int next = NextUnknownSelectedSlot(slot);
  if (next >= 0 &&
      HandOverToSlotMergeRead(chain, next, ExportSlotReadBack, LinkMsgExportPresets, 0, kChainTimedOut)) {
    return;
  }
  if (!ChainEnded(chain)) return;  // its time-out ended it and said so
  SetTransferCursor(0, 1);
  g_LinkHooks.postToMainWindow(LinkMsgExportPresets, 0, 0);
}

void EndExportRead() {
  g_ExportRequested.store(0);
  EndReplyWait();
  ExportReadsNextSlot(ChainExport, -1);
}

// The read of the edit buffer has its last part: the link is free.
void EndEditBufferRead(int idx) {
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    LoadMergeRows();
    g_PresetListTop = PresetListTopFor(idx);
  }
  SetTransferCursor(0, 1);
  EndReplyWait();
  EndChainDone(ChainEditRead);
}

// A part of another load than part 1's: the export ends with no file, the
// start-up and the read of the edit buffer read again from part 1.
void ReadOfTwoLoads(Read read) {
  if (read == Read::Export) {
    EndChainFailed(ChainExport, kChainPresetChanged);
    return;
  }
  SetTransferCursor(0, 1);
  AskForCursorPart(read);
}

}  // namespace

void RestartCurrentPresetRead() {
  if (ChainWaiting(ChainExport) || ChainWaiting(ChainEditRead)) {
    BeginTransferChain(kCurrentPresetReadFlag, 0, 1, 1);
  }
}

void OnEditPresetReply(const uint8_t* frame, int) {
  const uint8_t* p = frame + kFrameHeaderSize;
  if (p[1] != StatusAck) return;
  const int idx = p[2];
  const int part = p[4];
  if (part != g_TransferCursor[1].load()) return;
  // The unit has no preset 255: such a reply is ignored.
  if (idx > kLastSlot || part < 1 || part > kLastPart) return;
  const Read read = RunningRead();
  if (read == Read::None) return;
  // The export reads the record only.
  if (read == Read::Export && part > kPresetPartCount) return;
  const uint8_t* data = p + kPartData;
  bool samePreset;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    samePreset = part <= kPresetPartCount
                     ? TakePresetPart(&g_CurrentPresetParts, idx, part, data)
                     : g_CurrentPresetParts.index == idx && PresetPartsComplete(g_CurrentPresetParts);
    if (!samePreset) ClearPresetParts(&g_CurrentPresetParts);
  }
  if (!samePreset) {
    ReadOfTwoLoads(read);
    return;
  }
  {
    // A write of the user's that has gone out and that the unit has not
    // acknowledged may be missing from the parts read: the read that would
    // take them (its record at part 4, its MERGE data at part 8) starts
    // again from part 1, which goes out once the write is answered.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    const bool takes = part == kPresetPartCount || part == kLastPart;
    if (read != Read::Startup && takes && PresetWriteAwaited()) {
      ClearPresetParts(&g_CurrentPresetParts);
      samePreset = false;
    }
  }
  if (!samePreset) {
    RestartCurrentPresetRead();
    EndReplyWait();
    return;
  }
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_CurrentPresetIndex = idx;
    g_LoadedPresetIndex = idx;
    g_PresetSelectionAnchor = idx;
    g_TransferCursor[0].store(static_cast<uint16_t>(idx));
    if (part == kPresetPartCount) {
      TakeReadRecord(g_CurrentPresetParts.record);
      // What the unit holds beside its slot is an edit not yet saved.
      if (read == Read::EditBuffer) {
        g_PresetModified = SameRecord(g_CurrentPresetParts.record, g_PresetBank[idx]) ? 0 : 1;
      }
    } else if (part > kPresetPartCount) {
      TakeReadMergeSegment(data, part - kPresetPartCount - 1);
    }
  }
  if (part == kPresetPartCount && read == Read::Export) {
    EndExportRead();
  } else if (part < kLastPart) {
    NextPart(read, part + 1);
  } else if (read == Read::Startup) {
    EndStartupRead(idx);
  } else {
    EndEditBufferRead(idx);
  }
}
