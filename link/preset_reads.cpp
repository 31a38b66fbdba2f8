// Replies that read presets: the bank in 512-byte parts with its MERGE data
// (0x88) and the unit's current preset (0x87, also for the export), each
// assembled in its own record, and the preset selection (0x8E).

#include <cstring>
#include <mutex>

#include "catalogue/carry_over.h"
#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "link/chain_flags.h"
#include "link/device_rules.h"
#include "link/edit_buffer_read.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/preset_changes.h"
#include "link/preset_parts.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"

namespace {

constexpr int kPartsWithMerge = 8;
constexpr int kLastSlot = kPresetSlotCount - 1;

const uint8_t* Payload(const uint8_t* frame) { return frame + kFrameHeaderSize; }
bool SameRecord(const PresetRecord& a, const PresetRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool StatusOk(const uint8_t* frame) { return Payload(frame)[1] == StatusAck; }

void SetCursor(int slot, int part) {
  g_TransferCursor[0].store(static_cast<uint16_t>(slot));
  g_TransferCursor[1].store(static_cast<uint16_t>(part));
}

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
  SetCursor(slot + 1, 1);
  return 9;
}

}  // namespace

void OnBankPartReply(const uint8_t* frame, int) {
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
      g_PresetBank[s] = g_BankPresetParts.record;
      withMerge = g_PresetBank[s].expAssign.mode[0] != 0 || g_PresetBank[s].expAssign.mode[1] != 0;
    } else if (whole && part > kPresetPartCount) {
      g_MergeStore.ApplySegmentToStored(data, static_cast<uint8_t>(part - 5),
                                        static_cast<uint16_t>(s));
    }
  }
  if (!whole) {
    SetCursor(s, 1);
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

// The read of the unit's current preset, as its edit buffer holds it: the
// start-up's, the export's (parts 1 .. 4) and the read of the edit buffer
// (edit_buffer_read.h). Every part must carry the preset of part 1, of one
// load: a preset change of the unit's (also of the preset already current,
// which loads its slot again) drops the parts read so far (OnPresetChanged),
// so the next part is not taken.
void OnEditPresetReply(const uint8_t* frame, int) {
  if (!StatusOk(frame)) return;
  const uint8_t* p = Payload(frame);
  int idx = p[2];
  int part = p[4];
  if (part != g_TransferCursor[1].load()) return;
  // The unit has no preset 255: such a reply is ignored.
  if (idx > kLastSlot || part < 1 || part > kPartsWithMerge) return;
  // After start-up a reply belongs to the export's read or to the read of
  // the edit buffer; one that comes after its chain ended (a late one)
  // changes nothing.
  const bool startup = g_SyncComplete.load() == 0;
  const bool learning = !startup && ChainWaiting(ChainEditRead);
  if (!startup && !learning && !ChainWaiting(ChainExport)) return;
  const uint8_t* data = p + 5;
  const bool exporting = g_ExportRequested.load() != 0;
  int next = 8;
  bool samePreset;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    samePreset = part <= kPresetPartCount
                     ? TakePresetPart(&g_CurrentPresetParts, idx, part, data)
                     : g_CurrentPresetParts.index == idx && PresetPartsComplete(g_CurrentPresetParts);
    if (!samePreset) ClearPresetParts(&g_CurrentPresetParts);
  }
  if (!samePreset) {
    if (exporting) {
      // The export ends with no file: another preset became current.
      EndChainFailed(ChainExport, kChainPresetChanged);
    } else {
      // The start-up and the read of the edit buffer read it again from
      // its first part.
      SetCursor(0, 1);
      if (learning) {
        RaisePendingRequest(kExportReadFlag, 1);
        EndReplyWait();
      } else {
        MarkReplyReceived(8);
      }
    }
    return;
  }
  bool learnt = false;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_CurrentPresetIndex = idx;
    g_LoadedPresetIndex = idx;
    g_PresetSelectionAnchor = idx;
    g_TransferCursor[0].store(static_cast<uint16_t>(idx));
    if (part == kPresetPartCount) {
      g_EditPreset = g_CurrentPresetParts.record;
      g_DevicePreset = g_EditPreset;
      RefreshDerivedState(0);
      // What the unit holds beside its slot is an edit not yet saved.
      if (learning) g_PresetModified = SameRecord(g_CurrentPresetParts.record, g_PresetBank[idx]) ? 0 : 1;
      if (exporting) {
        // The wait cursor stays up: the export goes on in the main window,
        // which gives it back when the export ends.
        if (ChainEnded(ChainExport)) {  // else its time-out ended it and said so
          g_ExportRequested.store(0);
          SetCursor(0, 1);
          g_LinkHooks.postToMainWindow(LinkMsgExportPresets, 0, 0);
        }
        return;
      }
    } else if (part > kPresetPartCount) {
      g_MergeStore.ApplySegmentToCurrent(data, static_cast<uint8_t>(part - 5));
      if (part == kPartsWithMerge) {
        SetCursor(0, learning ? 1 : 0);
        LoadMergeRows();
        g_PresetListTop = PresetListTopFor(idx);
        next = 10;
        learnt = learning;
      }
    }
  }
  if (learnt) {
    EndReplyWait();
    EndChainDone(ChainEditRead);
    return;
  }
  g_TransferCursor[1].store(static_cast<uint16_t>(g_TransferCursor[1].load() + 1));
  MarkReplyReceived(next);
  if (exporting || learning) {
    RaisePendingRequest(kExportReadFlag, 1);
  } else {
    Steps(1);
  }
}

// The unit has loaded the preset the selection asked for. A reply that
// comes late, after a repeat of the request or after a preset change the
// unit made on its own, says the same: so when the unit reported a change
// since the request went out, the preset it is on is not known, and its
// edit buffer is read (which loads nothing on the unit).
void OnCurrentPresetReply(const uint8_t* frame, int) {
  if (!StatusOk(frame)) return;
  bool read = false;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    int idx = SelectedPreset();
    if (idx >= 0 && UnitChangedPresetSinceSelection()) {
      read = true;
      idx = -1;
    } else if (idx < 0) {
      idx = g_CurrentPresetIndex;  // no selection of the editor's: the preset it shows
    }
    if (idx >= 0 && idx <= kLastSlot) {
      g_CurrentPresetIndex = idx;
      g_LoadedPresetIndex = idx;
      LoadPresetFromBank(idx);
    }
  }
  NoteEditBufferLoaded();
  EndReplyWait();
  SetPageRegister(0, 1);
  if (read) RequestEditBufferRead();
}
