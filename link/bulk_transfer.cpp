// The bulk preset transfer (0xB0): imported presets go to the unit chunk by
// chunk: chunks 1 .. 4 the preset, 5 .. 8 its MERGE data, and, when its
// tone-capture slot holds a capture still to send, 9 .. 16 the capture data
// and 17 its name. Several presets go into their slots; one preset (the
// one-file import) goes into the unit's edit buffer, its current preset. A
// capture goes out once per transfer, with the first preset that uses its
// slot. And the factory reset (0xAF).

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "catalogue/carry_over.h"
#include "catalogue/change_signals.h"
#include "catalogue/merge_store.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "link/device_rules.h"
#include "link/edit_buffer_read.h"
#include "link/chain_flags.h"
#include "link/crc16.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/preset_changes.h"
#include "link/request_answers.h"
#include "link/request_builders.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/unit_picture.h"

namespace {

constexpr int kChunkLength = 520;
constexpr int kChunkData = 8;  // payload offset of the 512 data bytes
constexpr int kChunkBytes = 512;
constexpr int kLastPresetChunk = 4;
constexpr int kLastMergeChunk = 8;
constexpr int kFirstCaptureChunk = 9;
constexpr int kLastCaptureChunk = 16;
constexpr int kCaptureNameChunk = 17;
constexpr uint8_t kNoCaptureKind = 85;
constexpr int kCaptureKindWord = 5;

// The preset and the MERGE data (flat form) of list entry idx: the one-file
// import's for a transfer of one preset, the several-file import's
// otherwise. Caller holds the lock.
const PresetRecord& SourcePreset(int count, int idx) {
  return count == 1 ? g_StagingPreset : g_ImportedPresets[idx].record;
}
const uint8_t* SourceMerge(int count, int idx) {
  return count == 1 ? g_MergeStore.flat : g_ImportedPresets[idx].merge;
}

// The TONE CAP model byte of a bank or staging preset: the 1-based
// tone-capture slot n.
int CaptureSlotOf(const PresetRecord& preset) {
  return preset.modules[ModuleToneCap - 1].model;
}

// The list entry whose slot the unit stored another preset in while the
// transfer was writing it, or, for one preset, whose edit buffer the
// editor's own selection loaded another preset into (-1 none). Receiver
// thread.
std::atomic<int> g_RewriteEntry{-1};

// A one-preset transfer: the edit copy's load (g_EditPresetLoads) that made
// it the imported preset, at its fourth chunk. Receiver thread.
uint32_t g_ImportedEditLoad = 0;
// The transfer that writes the unit's edit buffer (a one-preset transfer,
// or the current slot's in a transfer of several): its moment, its first
// chunk going out (preset_changes.h), where the picture of the buffer it
// writes begins. A preset the unit makes current after it (one preset)
// replaces what was written of the preset; an edit on the unit stays there
// where its chunk was written already, so a one-preset transfer then ends
// with a read of the buffer. Under g_StateMutex.
JobMoment g_BufferWrite;

// What was written of list entry idx is gone, so it is written again from
// chunk 1: the unit stored another preset in its slot, or (one preset) a
// preset was made current in the edit buffer the transfer writes, since
// its first chunk. Takes the entry's rewrite. Caller holds g_StateMutex.
bool WrittenOver(int count, int idx) {
  int entry = idx;
  const bool rewrite = g_RewriteEntry.compare_exchange_strong(entry, -1);
  return rewrite || (count == 1 && UnitLoadedSince(g_BufferWrite));
}

// Whether the unit, storing its edit buffer at moment, stored the whole
// preset of list entry idx: the record its report carries, and the MERGE
// data the report does not carry. Those are its edit buffer's, which the
// editor judges only where it knows them (no transfer writing the buffer
// left them unknown) and no write of a MERGE cell may have reached the unit
// after the store; otherwise the slot may hold other MERGE data, or MERGE
// data of two presets mixed. Caller holds g_StateMutex.
bool StoredWholePreset(int count, int idx, const PresetRecord& record, const PictureMoment& moment) {
  if (std::memcmp(&SourcePreset(count, idx), &record, sizeof record) != 0) return false;
  if (!EditBufferKnown(kPictureMerge)) return false;
  for (int cell = 0; cell < kMergeCellCount; ++cell) {
    if (MergeCellWrittenSince(cell, moment)) return false;
  }
  const MergeRecord sent = MergeStore::FromFlat(SourceMerge(count, idx));
  return std::memcmp(&sent, &g_MergeStore.shadow, sizeof sent) == 0;
}

bool CaptureToSend(int n) {
  return n >= 1 && n <= kToneCaptureSlots && g_ToneCaptureRecords[n - 1].state == ToneCapturePending;
}

// The capture kind byte of a chunk of preset r (whose capture slot is n):
// its ToneCaptureKind while the slot's capture waits to be sent, else none.
// Caller holds the lock.
uint8_t SentCaptureKind(const PresetRecord& r, int n) {
  const bool captureSlot = n >= 1 && n <= kToneCaptureSlots;
  if (!captureSlot || g_ToneCaptureRecords[n - 1].state == ToneCaptureEmpty) return kNoCaptureKind;
  return static_cast<uint8_t>(r.modules[ModuleToneCap - 1].words[kCaptureKindWord] & 0xFF);
}

// The wait cursor goes back with the main window's handling of MsgBulkDone.
// A one-preset transfer during which the unit's edit buffer was edited
// posts it once the edit copy has been read from the unit.
void FinishBulkTransfer() {
  g_RewriteEntry.store(-1);
  bool edited;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    edited = UnitEditedSince(g_BufferWrite);
  }
  if (g_TransferSlotCount.load() == 1 && edited && HandOverToEditBufferRead(ChainBulk, LinkMsgBulkDone, 1, 0)) {
    g_TransferPercent.store(100);
    return;
  }
  if (!ChainEnded(ChainBulk)) return;  // its time-out ended it and said so
  g_TransferCursor[0].store(0);
  g_TransferCursor[1].store(1);
  g_TransferPercent.store(100);
  g_LinkHooks.postToMainWindow(LinkMsgBulkDone, 1, 0);
}

// Whether slot is the one the unit plays, so that it takes what the
// transfer writes there into its edit buffer again: known only while
// which preset it plays is not in doubt (unit_picture.h). Caller holds
// g_StateMutex.
bool PlaysSlot(int slot) { return slot == g_CurrentPresetIndex.load() && !UnitPresetInDoubt(); }

// The first chunk of a preset goes out: what it writes is not known until
// the unit has acknowledged its last chunk (unit_picture.h), so that a
// transfer that ends unfinished leaves it unknown: the unit's edit buffer
// for one preset, else the slot, and the edit buffer too where the slot is
// the current one (the unit takes it again) or may be (which preset the
// unit plays is in doubt: any slot written may be the one it plays, and
// its edit buffer stays unknown and is read once the transfer has ended).
// A transfer that writes the edit buffer is a load: the user's preset
// writes wait until it has written the MERGE data, and what the user
// edited before each part's picture is dropped with the preset it
// replaces. Caller holds g_StateMutex.
void WritingBegins(int count, int slot) {
  if (count != 1) MarkSlotUnknown(slot, kPictureWhole);
  if (count == 1 || slot == g_CurrentPresetIndex.load() || UnitPresetInDoubt()) {
    MarkEditBufferUnknown(kPictureWhole);
    g_BufferWrite = JobMomentNow();
    BeginEditBufferWrite();
  }
}

// The transfer ends unfinished (cause as its message says): the user's
// writes held for it go out again, those made on a part it did not write
// dropped.
void EndTransferFailed(intptr_t cause = kChainTimedOut) {
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    EndEditBufferWrite();
  }
  NoteShownChange();  // the sender's releases give no signal
  EndChainFailed(ChainBulk, cause);
}

void NextChunk(int c) {
  g_TransferCursor[1].store(static_cast<uint16_t>(c));
  RaisePendingRequest(kBulkFlag, 1);
}

// The slot of entry idx is written whole: on to the next, unless the
// program ends, which begins no further slot.
void NextSlot(int idx, int count) {
  g_RewriteEntry.store(-1);
  g_TransferCursor[1].store(1);
  if (idx + 1 != count) {
    if (EndChainAtProgramEnd(ChainBulk)) return;
    g_TransferCursor[0].store(static_cast<uint16_t>(idx + 1));
    g_TransferPercent.store(static_cast<uint8_t>((idx + 1) * 100 / count));
    RaisePendingRequest(kBulkFlag, 1);
  } else {
    FinishBulkTransfer();
  }
}

}  // namespace

void NoteSlotStoredByUnit(int slot, const PresetRecord& record, const PictureMoment& moment) {
  if (!ChainWaiting(ChainBulk)) return;
  const int idx = g_TransferCursor[0].load();
  const int count = g_TransferSlotCount.load();
  // One preset goes into the edit buffer, not a slot: the stored preset
  // that became current reaches it as a preset change of the unit.
  if (count <= 1 || count > kTransferSlotListSize || idx >= count) return;
  if ((g_TransferSlotList[idx] & 0xFF) != slot) return;
  // The unit stored what is being sent: nothing to write again.
  if (StoredWholePreset(count, idx, record, moment)) return;
  g_RewriteEntry.store(idx);
}

void NoteEditBufferLoaded() {
  if (ChainWaiting(ChainBulk) && g_TransferSlotCount.load() == 1) g_RewriteEntry.store(0);
}

void RequestFactoryReset(int) {
  if (!TakePendingRequest(kFactoryResetFlag)) {
    ChainCheckTimeout(ChainFactoryReset);
    return;
  }
  ChainChunkSent(ChainFactoryReset);
  SetSendPayloadLength(1);
}

void OnFactoryResetReply(const uint8_t* frame, int) {
  if (FramePayloadLength(frame) != 2 || frame[kFrameHeaderSize + 1] != StatusAck) return;
  EndChainDone(ChainFactoryReset);
  EndReplyWait();
}

void WriteBulkChunk(int) {
  if (!TakePendingRequest(kBulkFlag)) {
    if (ChainOverdue(ChainBulk)) EndTransferFailed();
    return;
  }
  // Only a transfer its starter began goes out.
  if (!ChainWaiting(ChainBulk)) return;
  const int idx = g_TransferCursor[0].load();
  int c = g_TransferCursor[1].load();
  const int count = g_TransferSlotCount.load();
  // A chunk that cannot be built ends the chain as a time-out does: the
  // flag is taken, so nothing else would end it.
  if (count < 1 || count > kTransferSlotListSize || idx >= count || c < 1 || c > kCaptureNameChunk) {
    EndTransferFailed();
    return;
  }
  const int s = g_TransferSlotList[idx] & 0xFF;
  if (s >= kPresetSlotCount) {
    EndTransferFailed();
    return;
  }
  uint8_t* p = g_SendFrame + kFrameHeaderSize;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    // Each chunk asks, as it goes out, whether what was written before it
    // is still there: where not, the preset is written again from chunk 1.
    if (c != 1 && WrittenOver(count, idx)) {
      c = 1;
      g_TransferCursor[1].store(1);
    }
    if (c == 1) WritingBegins(count, s);
    const PresetRecord* r = &SourcePreset(count, idx);
    const int n = CaptureSlotOf(*r);
    const bool captureSlot = n >= 1 && n <= kToneCaptureSlots;
    // From its first chunk on, the unit's capture slot holds what of the
    // capture it took, until it has acknowledged the last (CaptureWritten).
    if (c == kFirstCaptureChunk && captureSlot) MarkCaptureSlotUnknown(n - 1);
    p[1] = static_cast<uint8_t>(s);
    p[2] = 0;
    p[3] = static_cast<uint8_t>(c);
    p[4] = count == 1 ? 0 : 1;
    p[5] = 0;
    p[6] = SentCaptureKind(*r, n);
    p[7] = static_cast<uint8_t>(n);
    uint8_t* data = p + kChunkData;
    std::memset(data, 0, kChunkBytes);
    if (c <= kLastPresetChunk) {
      std::memcpy(data, reinterpret_cast<const uint8_t*>(r) + (c - 1) * kChunkBytes, kChunkBytes);
    } else if (c <= kLastMergeChunk) {
      std::memcpy(data, SourceMerge(count, idx) + (c - 5) * kChunkBytes, kChunkBytes);
    } else if (captureSlot && c <= kLastCaptureChunk) {
      std::memcpy(data, g_ToneCaptureRecords[n - 1].data + (c - 9) * kChunkBytes, kChunkBytes);
    } else if (captureSlot) {
      std::memcpy(data, g_ToneCaptureRecords[n - 1].name, kToneCaptureNameSize);
    }
  }
  ChainChunkSent(ChainBulk);
  SetSendPayloadLength(kChunkLength);
}

namespace {

// The unit acknowledged the fourth chunk of list entry idx (slot s): it
// holds the preset's record. A one-preset transfer loaded it into the edit
// buffer; a transfer of several wrote the slot, which the unit takes again
// into its edit buffer where it is the current one (where which one it
// plays is in doubt, its edit buffer is read once the transfer has ended).
void PresetRecordWritten(int count, int idx, int s) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  const PresetRecord& sent = SourcePreset(count, idx);
  if (count == 1) {
    // A preset from a file, no slot's: modified from here on, also when the
    // transfer goes no further. The edit buffer holds it, but it does not
    // say which slot the unit plays: a doubt of that stays, and is read.
    const bool doubt = UnitPresetInDoubt();
    TakeEditBufferRecord(sent, g_BufferWrite.picture, 0, PictureLoad::New);
    if (doubt) MarkUnitPresetInDoubt();
    g_ImportedEditLoad = g_EditPresetLoads.load();
    NoteImportedIntoEditBuffer();
    return;
  }
  // Whatever the unit reported for the slot meanwhile.
  TakeSlotRecord(s, sent);
  if (PlaysSlot(s)) {
    TakeEditBufferRecord(sent, g_BufferWrite.picture, 0, PictureLoad::New);
    SettleModifiedMark(s);
  }
}

// The eighth: it holds the preset's MERGE data, where the record went. The
// transfer has written the edit buffer: the user's writes go out again.
// Returns whether a capture follows.
bool PresetMergeWritten(int count, int idx, int s) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  const PresetRecord& sent = SourcePreset(count, idx);
  const MergeRecord merge = MergeStore::FromFlat(SourceMerge(count, idx));
  if (count == 1) {
    // The imported MERGE data go with the imported preset: when the edit
    // copy took another whole preset after the fourth chunk, the edit
    // buffer's MERGE data stay unknown, and are read. (A preset the unit
    // made current meanwhile has the transfer written again from chunk 1.)
    if (g_EditPresetLoads.load() == g_ImportedEditLoad) {
      TakeEditBufferMerge(merge, g_BufferWrite.picture, PictureLoad::New);
      NoteImportedIntoEditBuffer();
    }
  } else {
    // The current slot's go into the edit buffer too, whether or not a
    // capture follows.
    TakeSlotMerge(s, merge);
    if (PlaysSlot(s)) {
      TakeEditBufferMerge(merge, g_BufferWrite.picture, PictureLoad::New);
      SettleModifiedMark(s);
    }
  }
  EndEditBufferWrite();
  return CaptureToSend(CaptureSlotOf(sent));
}

// The seventeenth: the unit holds the capture in the preset's capture slot,
// of the kind it was sent with: the slot's kind marks and checksum say so,
// it is known again, and the TONE CAP of the edit copy takes that kind when
// it uses the slot.
void CaptureWritten(int count, int idx) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  const PresetRecord& sent = SourcePreset(count, idx);
  const int n = CaptureSlotOf(sent);
  if (n < 1 || n > kToneCaptureSlots) return;
  ToneCaptureRecord& record = g_ToneCaptureRecords[n - 1];
  const uint8_t kind = SentCaptureKind(sent, n);
  SetToneCapSlotKind(n - 1, kind <= 2 ? kind : -1);
  g_ToneCaptureCrcs[n - 1] = Crc16(record.data, kToneCaptureCrcBytes);
  NoteCaptureSlotKnown(n - 1);
  RefreshToneCapStates(0);
  SetUserSlotLabel(ModuleToneCap, n - 1, ToneCaptureName(record));
  record.state = ToneCaptureEmpty;
}

// After a preset's last chunk: the transfer's end, or the next slot.
void PresetDone(int idx, int count) {
  if (count == 1) {
    FinishBulkTransfer();
  } else {
    NextSlot(idx, count);
  }
}

}  // namespace

void OnBulkChunkAck(const uint8_t* frame, int) {
  const uint8_t* p = frame + kFrameHeaderSize;
  const int idx = g_TransferCursor[0].load();
  const int c = g_TransferCursor[1].load();
  const int count = g_TransferSlotCount.load();
  if (!ChainWaiting(ChainBulk) || FramePayloadLength(frame) != 5 || p[1] != StatusAck ||
      count < 1 || count > kTransferSlotListSize || idx >= count ||
      p[2] != (g_TransferSlotList[idx] & 0xFF) || p[4] != c) {
    return;
  }
  const int s = g_TransferSlotList[idx] & 0xFF;
  if (s >= kPresetSlotCount) return;
  bool writtenOver;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    writtenOver = WrittenOver(count, idx);
  }
  if (writtenOver) {
    // The unit may have taken the chunk under way before or after: it is
    // written again whole.
    NextChunk(1);
  } else if (c == kLastPresetChunk) {
    PresetRecordWritten(count, idx, s);
    NextChunk(c + 1);
  } else if (c == kLastMergeChunk) {
    if (PresetMergeWritten(count, idx, s)) {
      NextChunk(c + 1);
    } else {
      PresetDone(idx, count);
    }
  } else if (c == kCaptureNameChunk) {
    CaptureWritten(count, idx);
    PresetDone(idx, count);
  } else {
    NextChunk(c + 1);
  }
  EndReplyWait();
}
