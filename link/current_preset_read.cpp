#include "link/current_preset_read.h"

#include <cstring>
#include <mutex>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "link/capture_list_read.h"
#include "link/chain_flags.h"
#include "link/edit_buffer_read.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/request_answers.h"
#include "link/slot_read.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"

namespace {

constexpr int kLastSlot = kPresetSlotCount - 1;
constexpr int kLastPart = 8;
constexpr int kPartData = 5;  // payload offset of a part's 512 bytes
constexpr uint8_t kAllSegments = (1u << kMergeSegmentCount) - 1;

// The read's picture (receiver thread, under g_StateMutex): its moment (its
// part 1 going out), its MERGE data as the segments came, and which have
// come. The record is assembled in g_CurrentPresetParts.
PictureMoment g_ReadMoment;
MergeRecord g_ReadMerge;
uint8_t g_ReadSegments = 0;
// The unit's edits reported since the read's part 1 went out (under
// g_StateMutex): the bytes of the record and the MERGE cells it wrote, and
// what it wrote there.
PresetRecord g_UnitEdits;
bool g_UnitEdited[kPresetRecordSize];
MergeRecord g_UnitMergeEdits;
bool g_UnitMergeEdited[kMergeCellCount];

// A write of the record that may have reached the unit after an edit it
// reported (NoteRecordWriteUnordered) went out before the read's part 1:
// an edit the unit reports while the read runs may be older than the parts
// that take it, so the read's picture is not trusted and the edit buffer
// is read again (once).
bool g_ReadAfterUnorderedWrite = false;

void ForgetUnitEdits() {
  std::memset(g_UnitEdited, 0, sizeof g_UnitEdited);
  std::memset(g_UnitMergeEdited, 0, sizeof g_UnitMergeEdited);
}

// The unit's edits into part (1 .. 4) of the read's record, and into its
// MERGE data.
void TakeUnitEdits(int part) {
  uint8_t* record = reinterpret_cast<uint8_t*>(&g_CurrentPresetParts.record);
  const uint8_t* edits = reinterpret_cast<const uint8_t*>(&g_UnitEdits);
  for (int i = (part - 1) * kPresetPartSize; i < part * kPresetPartSize; ++i) {
    if (g_UnitEdited[i]) record[i] = edits[i];
  }
}
void TakeUnitMergeEdits() {
  for (int c = 0; c < kMergeCellCount; ++c) {
    if (g_UnitMergeEdited[c]) g_ReadMerge.cells[c] = g_UnitMergeEdits.cells[c];
  }
}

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

// Takes part (its 512 bytes, data) of preset idx into the read's picture:
// the record at part 4 and the MERGE data at part 8 become the edit
// buffer's. False, the parts read so far dropped, when it is not of the
// load part 1 was of.
bool TakePart(int idx, int part, const uint8_t* data) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  bool ofOneLoad;
  if (part <= kPresetPartCount) {
    ofOneLoad = TakePresetPart(&g_CurrentPresetParts, idx, part, data);
    if (ofOneLoad) TakeUnitEdits(part);
    if (part == 1) g_ReadSegments = 0;
  } else {
    ofOneLoad = g_CurrentPresetParts.index == idx && PresetPartsComplete(g_CurrentPresetParts);
  }
  if (!ofOneLoad) {
    ClearPresetParts(&g_CurrentPresetParts);
    return false;
  }
  g_CurrentPresetIndex = idx;
  g_LoadedPresetIndex = idx;
  g_PresetSelectionAnchor = idx;
  g_TransferCursor[0].store(static_cast<uint16_t>(idx));
  if (part == kPresetPartCount) {
    TakeEditBufferRecord(g_CurrentPresetParts.record, g_ReadMoment, 0, PictureLoad::Same);
    SettleModifiedMark(idx);
  } else if (part > kPresetPartCount) {
    MergeStore::ApplySegment(&g_ReadMerge, data, static_cast<uint8_t>(part - kPresetPartCount - 1));
    TakeUnitMergeEdits();
    g_ReadSegments |= static_cast<uint8_t>(1u << (part - kPresetPartCount - 1));
    if (part == kLastPart && g_ReadSegments == kAllSegments) {
      TakeEditBufferMerge(g_ReadMerge, g_ReadMoment, PictureLoad::Same);
      SettleModifiedMark(idx);
    }
  }
  return true;
}

// ---- how each read ends ----

// The export's read has its record (part 4): the selected slots that are
// not known (but for MERGE data unread, which no pedal of the preset uses
// and no file carries) are read from the unit, one slot after another,
// within the export's chain, and then the capture list where a capture
// slot is not known (the files take their kind from it); then the main
// window writes the files. The wait cursor stays up: the export, which
// goes on in the main window, gives it back when it ends.
int NextUnknownSelectedSlot(int after) {
  for (int s = after + 1; s <= kLastSlot; ++s) {
    if (g_ExportSelection[s] != 0 && !SlotKnownAsUsed(s)) return s;
  }
  return -1;
}

void ExportReadsNextSlot(int chain, int slot);

void ExportSlotRead(int slot) { ExportReadsNextSlot(ChainSlotRead, slot); }

// The export's reads have come; chain runs the last of them.
void ExportReadsDone(int chain) {
  if (!ChainEnded(chain)) return;  // its time-out ended it and said so
  SetTransferCursor(0, 1);
  g_LinkHooks.postToMainWindow(LinkMsgExportPresets, 0, 0);
}

void ExportCaptureListRead() { ExportReadsDone(ChainCaptureListRead); }

void ExportReadsNextSlot(int chain, int slot) {
  const int next = NextUnknownSelectedSlot(slot);
  if (next >= 0 && HandOverToSlotRead(chain, next, ExportSlotRead, LinkMsgExportPresets, 0, kChainTimedOut)) {
    return;
  }
  if (!CaptureSlotsKnown() &&
      HandOverToCaptureListRead(chain, ExportCaptureListRead, LinkMsgExportPresets, 0, kChainTimedOut)) {
    return;
  }
  ExportReadsDone(chain);
}

void EndExportRead() {
  g_ExportRequested.store(0);
  EndReplyWait();
  ExportReadsNextSlot(ChainExport, -1);
}

// The start-up's read and the read of the edit buffer have their last
// part: the start-up goes on with the user-slot names, the read of the edit
// buffer frees the link, or hands it back to the chain it serves.
void EndOfRead(Read read, int idx) {
  g_PresetListTop = PresetListTopFor(idx);
  SetTransferCursor(0, 1);
  if (read == Read::Startup) {
    MarkReplyReceived(10);
    g_LinkHooks.stepLoadingProgress();
    return;
  }
  EndReplyWait();
  // A chain that handed over to the read goes on, the message it left for
  // a read that would not come unsaid.
  const EditBufferReadEnd then = TakeEditBufferReadEnd();
  if (then == nullptr) {
    EndChainDone(ChainEditRead);
    return;
  }
  ForgetHandedMessage(ChainEditRead);
  then();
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

namespace {

// A report of the unit's while a read runs that began after a write of
// unknown order: read again.
void DoubtReadOverReport() {
  if (!g_ReadAfterUnorderedWrite || RunningRead() == Read::None) return;
  g_ReadAfterUnorderedWrite = false;
  MarkEditBufferUnknown(kPictureWhole);
}

}  // namespace

void NoteUnitRecordEdit(const PresetRecord& fromZeros, const PresetRecord& fromOnes) {
  CountUnitBufferEdit();
  DoubtReadOverReport();
  NoteUnitReportBytes(fromZeros, fromOnes);
  const uint8_t* a = reinterpret_cast<const uint8_t*>(&fromZeros);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&fromOnes);
  uint8_t* edits = reinterpret_cast<uint8_t*>(&g_UnitEdits);
  uint8_t* record = reinterpret_cast<uint8_t*>(&g_CurrentPresetParts.record);
  for (size_t i = 0; i < sizeof fromZeros; ++i) {
    if (a[i] != b[i]) continue;
    edits[i] = record[i] = a[i];
    g_UnitEdited[i] = true;
  }
}

void NoteUnitMergeEdit(int row, int column, const MergeCell& cell) {
  CountUnitBufferEdit();
  DoubtReadOverReport();
  MergeCell* read = g_ReadMerge.Cell(row, column);
  if (read == nullptr) return;
  *read = cell;
  const int c = static_cast<int>(read - g_ReadMerge.cells);
  g_UnitMergeEdits.cells[c] = cell;
  g_UnitMergeEdited[c] = true;
}

void NoteCurrentPresetPartAsked(int part) {
  if (part != 1) return;
  std::lock_guard<StateMutex> lock(g_StateMutex);
  g_ReadMoment = MomentOfRequest();
  // The unit's answers from now on carry its edits made before them.
  ForgetUnitEdits();
  g_ReadAfterUnorderedWrite = TakeRecordWriteUnordered();
}

void ResetCurrentPresetRead() {
  g_ReadMoment = PictureMoment();
  g_ReadMerge = MergeRecord();
  g_ReadSegments = 0;
  ForgetUnitEdits();
  g_ReadAfterUnorderedWrite = false;
}

void OnEditPresetReply(const uint8_t* frame, int) {
  const uint8_t* p = frame + kFrameHeaderSize;
  if (p[1] != StatusAck) return;
  const int idx = p[2];
  const int part = p[4];
  // The part asked for; the unit has no preset 255.
  if (part != g_TransferCursor[1].load() || idx > kLastSlot || part < 1 || part > kLastPart) return;
  const Read read = RunningRead();
  // The export reads the record only.
  if (read == Read::None || (read == Read::Export && part > kPresetPartCount)) return;
  if (!TakePart(idx, part, p + kPartData)) {
    ReadOfTwoLoads(read);
  } else if (part == kPresetPartCount && read == Read::Export) {
    EndExportRead();
  } else if (part < kLastPart) {
    NextPart(read, part + 1);
  } else {
    EndOfRead(read, idx);
  }
}
