#include "link/unit_picture.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "catalogue/carry_over.h"
#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/tone_capture.h"
#include "link/device_rules.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/request_answers.h"
#include "link/tick.h"

namespace {

void NoStoreMergeRowFlags() {}

// The selection's request (0x8E): the unit loads a slot into its edit
// buffer.
constexpr int kSelectionCode = 0x8E;
// The TONE CAP record's learning mode (its kind), which the editor derives.
constexpr int kToneCapKindWord = 5;

// ---- the user's writes (g_StateMutex) ----

// Writes are numbered from 1 in the order they go out; per byte of the
// record and per MERGE cell, the number of the last write that carried it
// (0: none yet).
std::atomic<uint32_t> g_NextWrite{1};
uint32_t g_RecordByteWrite[kPresetRecordSize];
uint32_t g_MergeCellWrite[kMergeCellCount];
// Per request code, its last write.
std::atomic<uint32_t> g_CodeWrite[256];
// The write that has gone out and is not answered: its number above its
// code in one word (0: none), so that a reader never pairs one write's
// code with another's number.
std::atomic<uint64_t> g_Awaited{0};

uint64_t AwaitedWord(uint32_t write, int code) {
  return static_cast<uint64_t>(write) << 8 | static_cast<uint8_t>(code);
}
int AwaitedCode(uint64_t word) { return static_cast<int>(word & 0xFF); }
uint32_t AwaitedNumber(uint64_t word) { return static_cast<uint32_t>(word >> 8); }

// Clears the awaited write when it is of code; true when it was.
bool ClearAwaited(int code) {
  uint64_t word = g_Awaited.load();
  while (code != 0 && AwaitedCode(word) == (code & 0xFF)) {
    if (g_Awaited.compare_exchange_weak(word, 0)) return true;
  }
  return false;
}

// ---- what is known ----

// The edit buffer's state in one word: the parts not known (bits 0, 1), a
// read wanted (bit 2), the MERGE data unread (bit 3: not known, and no read
// wanted for them), which preset is current in doubt (bit 4: until the
// record is known again) and how often it was marked unknown (from bit 8).
constexpr uint32_t kWantedBit = 4;
constexpr uint32_t kUnreadBit = 8;
constexpr uint32_t kPresetDoubtBit = 16;
constexpr uint32_t kMarkShift = 8;
std::atomic<uint32_t> g_EditBuffer{0};
// Each slot's: the parts not known (bits 0, 1), a read wanted (bit 2) and
// the MERGE data unread (bit 3).
std::atomic<uint8_t> g_Slot[kPresetSlotCount];
// The capture slots' state in one word: the slots not known (slot c in bit
// c), a read of the capture list wanted, and how often a slot was marked
// unknown (from kCaptureMarkShift).
constexpr uint64_t kCaptureSlotBits = (uint64_t{1} << kToneCaptureSlots) - 1;
constexpr uint64_t kCaptureListWanted = uint64_t{1} << kToneCaptureSlots;
constexpr int kCaptureMarkShift = kToneCaptureSlots + 1;
std::atomic<uint64_t> g_CaptureSlots{0};

// The state with slots known; the read no longer wanted once all are.
uint64_t WithCaptureSlotsKnown(uint64_t state, uint64_t slots) {
  state &= ~(slots & kCaptureSlotBits);
  return (state & kCaptureSlotBits) == 0 ? state & ~kCaptureListWanted : state;
}
// The window has been asked and has not taken the ask yet.
std::atomic<bool> g_WindowAsked{false};
// A read of the link's own ended unfinished, and the unit has sent nothing
// since; when it ended (TickCountMs).
std::atomic<bool> g_ReadUnanswered{false};
std::atomic<uint32_t> g_ReadUnansweredAt{0};

uint32_t MarksOf(uint32_t state) { return state >> kMarkShift; }
uint32_t MarksMask() { return ~0u >> kMarkShift; }

// Applies change to word in one compare-and-swap; returns the new value.
template <typename Word, typename Change>
Word Update(std::atomic<Word>& word, Change change) {
  Word old = word.load();
  Word now = change(old);
  while (!word.compare_exchange_weak(old, now)) now = change(old);
  return now;
}

// The state with parts known (the MERGE data no longer unread); a read no
// longer wanted once all are.
template <typename Word>
Word WithKnown(Word state, int parts) {
  state = static_cast<Word>(state & ~static_cast<Word>(parts & kPictureWhole));
  if ((parts & kPictureRecord) != 0) state = static_cast<Word>(state & ~static_cast<Word>(kPresetDoubtBit));
  if ((parts & kPictureMerge) != 0) state = static_cast<Word>(state & ~static_cast<Word>(kUnreadBit));
  if ((state & kPictureWhole) == 0) state = static_cast<Word>(state & ~static_cast<Word>(kWantedBit));
  return state;
}

// The state with parts unknown and a read of them wanted (the MERGE data no
// longer merely unread).
template <typename Word>
Word WithReadWanted(Word state, int parts) {
  state = static_cast<Word>(state | static_cast<Word>(parts & kPictureWhole) | static_cast<Word>(kWantedBit));
  if ((parts & kPictureMerge) != 0) state = static_cast<Word>(state & ~static_cast<Word>(kUnreadBit));
  return state;
}

// Whether what state leaves unknown wants a read: the record, or MERGE
// data that are not merely unread.
template <typename Word>
bool ReadNeeded(Word state) {
  return (state & kPictureRecord) != 0 || ((state & kPictureMerge) != 0 && (state & kUnreadBit) == 0);
}

// The parts taken at moment are known, unless the edit buffer was marked
// unknown after moment (that mark stays).
void NoteEditBufferKnownSince(int parts, const PictureMoment& moment) {
  Update(g_EditBuffer, [&](uint32_t s) {
    return MarksOf(s) == (moment.unknownMarks & MarksMask()) ? WithKnown(s, parts) : s;
  });
}

bool ValidSlot(int slot) { return slot >= 0 && slot < kPresetSlotCount; }

// ---- a transfer writing the edit buffer (g_StateMutex) ----

struct EditBufferWrite {
  bool running = false;
  int taken = 0;  // the parts whose picture has been taken since it began
};
EditBufferWrite g_EditBufferWrite;

void NoteTaken(int part, PictureLoad load) {
  if (g_EditBufferWrite.running && load == PictureLoad::New) g_EditBufferWrite.taken |= part;
}

// ---- the record's fields ----

uint8_t* BytesOf(PresetRecord* r) { return reinterpret_cast<uint8_t*>(r); }
const uint8_t* BytesOf(const PresetRecord* r) { return reinterpret_cast<const uint8_t*>(r); }

// The size of the record's field that starts at offset: 2 for a word (a
// module's parameter words, FX LOOP's words, the tempo), else 1. A word is
// kept or dropped whole, never one byte of it.
size_t FieldSizeAt(size_t offset) {
  constexpr size_t kModules = offsetof(PresetRecord, modules);
  constexpr size_t kFxLoop = offsetof(PresetRecord, fxLoop);
  if (offset >= kModules && offset < kFxLoop) {
    return (offset - kModules) % sizeof(ModuleRecord) >= offsetof(ModuleRecord, words) ? 2 : 1;
  }
  if (offset >= kFxLoop + offsetof(FxLoopRecord, sendLevel) && offset < offsetof(PresetRecord, chain)) return 2;
  return offset == offsetof(PresetRecord, tempo) ? 2 : 1;
}

bool SameCell(const MergeCell& a, const MergeCell& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ---- the model and page bytes of the unit's edit buffer (g_StateMutex) ----

// The copies count a module's model and page from 0, and a byte of 0 stays
// 0: the unit's 0 and 1 are both 0 there. A write of a module's record
// sends them from 1 (record_writes.cpp), so that where the unit's slot
// holds 0 its edit buffer holds 1 once the write has reached it. Each
// module record's model and page bytes as the unit's edit buffer holds
// them, for the comparison with its slot.
constexpr size_t kCountedBytes[] = {offsetof(ModuleRecord, model), offsetof(ModuleRecord, page)};
constexpr int kCountedByteCount = 2;
uint8_t g_UnitCountedBytes[kModuleRecordCount][kCountedByteCount];

constexpr size_t CountedOffset(int m, int k) {
  return offsetof(PresetRecord, modules) + static_cast<size_t>(m) * sizeof(ModuleRecord) + kCountedBytes[k];
}

uint8_t CountedByte(const ModuleRecord& r, int k) { return reinterpret_cast<const uint8_t*>(&r)[kCountedBytes[k]]; }

// The byte a write sends: the copy's, from 1.
uint8_t SentByte(const ModuleRecord& r, int k) { return static_cast<uint8_t>(CountedByte(r, k) + 1); }

// A picture taken at moment: where a write from moment on carried one of
// these bytes, the unit holds that write's (the device copy's, from 1).
void KeepWrittenCountedBytes(const PictureMoment& moment) {
  for (int m = 0; m < kModuleRecordCount; ++m) {
    for (int k = 0; k < kCountedByteCount; ++k) {
      if (RecordByteWrittenSince(CountedOffset(m, k), moment)) {
        g_UnitCountedBytes[m][k] = SentByte(g_DevicePreset.modules[m], k);
      }
    }
  }
}

// A picture of the edit buffer (record, as the unit sends it) has its
// bytes, but for those of the writes from moment on.
void TakeUnitCountedBytes(const PresetRecord& record, const PictureMoment& moment) {
  for (int m = 0; m < kModuleRecordCount; ++m) {
    for (int k = 0; k < kCountedByteCount; ++k) g_UnitCountedBytes[m][k] = CountedByte(record.modules[m], k);
  }
  KeepWrittenCountedBytes(moment);
}

// Whether the unit's edit buffer, once the user's edits not yet sent have
// gone out, holds the model and page bytes of stored (as the unit sends
// it).
bool SameCountedBytes(const PresetRecord& stored) {
  for (int m = 0; m < kModuleRecordCount; ++m) {
    const ModuleRecord& e = g_EditPreset.modules[m];
    const ModuleRecord& d = g_DevicePreset.modules[m];
    for (int k = 0; k < kCountedByteCount; ++k) {
      const uint8_t unit = CountedByte(e, k) != CountedByte(d, k) ? SentByte(e, k) : g_UnitCountedBytes[m][k];
      if (unit != CountedByte(stored.modules[m], k)) return false;
    }
  }
  return true;
}

// The edit copy and the device copy have just become a picture; edit and
// device were the copies before it. A field a write carried from moment on
// goes back into both (the unit has it, or will once it acts on the
// write); for a picture of the same load, a field of the edit copy unlike
// the device copy back into the edit copy (the sender sends it next).
void KeepRecordEdits(const PresetRecord& edit, const PresetRecord& device, const PictureMoment& moment,
                     PictureLoad load) {
  const uint8_t* e = BytesOf(&edit);
  const uint8_t* d = BytesOf(&device);
  uint8_t* nowEdit = BytesOf(&g_EditPreset);
  uint8_t* nowDevice = BytesOf(&g_DevicePreset);
  size_t size = 1;
  for (size_t i = 0; i < sizeof edit; i += size) {
    size = FieldSizeAt(i);
    if (RecordByteWrittenSince(i, moment)) {
      std::memcpy(nowEdit + i, d + i, size);
      std::memcpy(nowDevice + i, d + i, size);
    }
    if (load == PictureLoad::Same && std::memcmp(e + i, d + i, size) != 0) std::memcpy(nowEdit + i, e + i, size);
  }
}

// The same for the current MERGE data and its shadow, cell by cell.
void KeepMergeEdits(const MergeRecord& current, const MergeRecord& shadow, const PictureMoment& moment,
                    PictureLoad load) {
  for (int c = 0; c < kMergeCellCount; ++c) {
    if (MergeCellWrittenSince(c, moment)) {
      g_MergeStore.current.cells[c] = g_MergeStore.shadow.cells[c] = shadow.cells[c];
    }
    if (load == PictureLoad::Same && !SameCell(current.cells[c], shadow.cells[c])) {
      g_MergeStore.current.cells[c] = current.cells[c];
    }
  }
}

// The form in which a record the unit holds and the edit copy are compared:
// model and page bytes from 0, the name cleared, and the bytes the editor
// derives on its own as it derives them (the TONE CAP learning mode, TONE
// CAP switched off while its capture is not active, a pedal target beyond
// VOL none, a CTRL function beyond the nine the CTRL page offers the ninth).
PresetRecord ComparedForm(const PresetRecord& preset, bool unitForm) {
  PresetRecord r = preset;
  if (unitForm) LowerModelPageBytes(&r);
  std::memset(r.name, 0, sizeof r.name);
  ModuleRecord& tc = r.modules[ModuleToneCap - 1];
  tc.words[kToneCapKindWord] = 0;
  if (tc.words[6] != 1) {
    tc.enabled = 0;
    for (int i = 0; i < kChainPositions; ++i) {
      if (r.chain.moduleAt[i] == ModuleToneCap) r.chain.positionState[i] = 0;
    }
  }
  for (uint8_t& target : r.expAssign.target) {
    if (target > kMaxAssignTarget) target = 0;
  }
  for (uint8_t& function : r.ctrl.switchFunction) {
    if (function > kMaxSwitchFunction) function = kMaxSwitchFunction;
  }
  return r;
}

}  // namespace

void (*g_StoreMergeRowFlagsHook)() = NoStoreMergeRowFlags;
std::atomic<uint32_t> g_DoubtReadRetryMs{kDoubtReadRetryMs};

// ---- moments ----

PictureMoment MomentOfRequest() {
  PictureMoment moment;
  moment.firstLaterWrite = g_NextWrite.load();
  moment.unknownMarks = MarksOf(g_EditBuffer.load());
  return moment;
}

PictureMoment MomentOfReport() {
  PictureMoment moment = MomentOfRequest();
  const uint64_t awaited = g_Awaited.load();
  if (AwaitedCode(awaited) != 0) moment.firstLaterWrite = AwaitedNumber(awaited);
  return moment;
}

// ---- the user's writes ----

uint32_t NoteUserWrite(int code) {
  const uint32_t write = g_NextWrite.fetch_add(1);
  g_CodeWrite[code & 0xFF].store(write);
  g_Awaited.store(AwaitedWord(write, code));
  return write;
}

void NoteWriteCarries(uint32_t write, const void* field, size_t size) {
  const uint8_t* base = BytesOf(&g_DevicePreset);
  const uint8_t* at = static_cast<const uint8_t*>(field);
  if (at < base || at + size > base + sizeof g_DevicePreset) return;
  const size_t offset = static_cast<size_t>(at - base);
  for (size_t i = 0; i < size; ++i) g_RecordByteWrite[offset + i] = write;
  for (int m = 0; m < kModuleRecordCount; ++m) {
    for (int k = 0; k < kCountedByteCount; ++k) {
      const size_t at = CountedOffset(m, k);
      if (at >= offset && at < offset + size) g_UnitCountedBytes[m][k] = SentByte(g_DevicePreset.modules[m], k);
    }
  }
}

void NoteWriteCarriesCell(uint32_t write, const MergeCell* shadowCell) {
  const MergeCell* first = g_MergeStore.shadow.cells;
  if (shadowCell < first || shadowCell >= first + kMergeCellCount) return;
  g_MergeCellWrite[shadowCell - first] = write;
}

void NoteWriteAnswered(int code) { ClearAwaited(code); }

namespace {
bool g_RecordWriteUnordered = false;
}  // namespace

void NoteRecordWriteUnordered() { g_RecordWriteUnordered = true; }

bool TakeRecordWriteUnordered() {
  const bool was = g_RecordWriteUnordered;
  g_RecordWriteUnordered = false;
  return was;
}

void NoteRequestDropped(int code) {
  // The read wanted waits for the doubt the lost frames leave
  // (request_answers.h).
  if (ClearAwaited(code)) {
    NoteReadForDoubt(code);
    NoteRecordWriteUnordered();
    MarkEditBufferUnknown(kPictureWhole);
  } else if (code == kSelectionCode) {
    // The unit may have loaded the preset asked for: what the user edited on
    // the preset shown does not go out to it, and which preset is current
    // is read from the unit.
    NoteReadForDoubt(code);
    DropUnsentEdits(kPictureWhole);
    MarkUnitPresetInDoubt();
  }
}

bool RecordByteWrittenSince(size_t offset, const PictureMoment& moment) {
  return offset < kPresetRecordSize && g_RecordByteWrite[offset] != 0 &&
         g_RecordByteWrite[offset] >= moment.firstLaterWrite;
}

bool MergeCellWrittenSince(int cell, const PictureMoment& moment) {
  return cell >= 0 && cell < kMergeCellCount && g_MergeCellWrite[cell] != 0 &&
         g_MergeCellWrite[cell] >= moment.firstLaterWrite;
}

bool WriteSentSince(int code, const PictureMoment& moment) {
  const uint32_t write = g_CodeWrite[code & 0xFF].load();
  return write != 0 && write >= moment.firstLaterWrite;
}

// ---- pictures of the edit buffer ----

void TakeEditBufferRecord(const PresetRecord& record, const PictureMoment& moment, int skipToneCapStates,
                          PictureLoad load) {
  const PresetRecord edit = g_EditPreset;
  const PresetRecord device = g_DevicePreset;
  g_EditPreset = record;
  g_DevicePreset = record;
  RefreshDerivedState(skipToneCapStates);
  KeepRecordEdits(edit, device, moment, load);
  TakeUnitCountedBytes(record, moment);
  NoteTaken(kPictureRecord, load);
  NoteEditBufferKnownSince(kPictureRecord, moment);
  NoteMergeModeSeen();
}

void TakeEditBufferMerge(const MergeRecord& merge, const PictureMoment& moment, PictureLoad load) {
  const MergeRecord current = g_MergeStore.current;
  const MergeRecord shadow = g_MergeStore.shadow;
  g_MergeStore.current = merge;
  g_MergeStore.shadow = merge;
  KeepMergeEdits(current, shadow, moment, load);
  LoadMergeRows();
  NoteTaken(kPictureMerge, load);
  NoteEditBufferKnownSince(kPictureMerge, moment);
}

void LoadPresetFromBank(int index, const PictureMoment& moment) {
  if (!ValidSlot(index)) return;
  const PresetRecord edit = g_EditPreset;
  const PresetRecord device = g_DevicePreset;
  const MergeRecord current = g_MergeStore.current;
  const MergeRecord shadow = g_MergeStore.shadow;
  g_EditPreset = g_PresetBank[index];
  g_DevicePreset = g_EditPreset;
  RefreshDerivedState(0);
  KeepRecordEdits(edit, device, moment, PictureLoad::New);
  TakeUnitCountedBytes(g_PresetBank[index], moment);
  g_MergeStore.LoadStored(static_cast<uint16_t>(index));
  KeepMergeEdits(current, shadow, moment, PictureLoad::New);
  LoadMergeRows();
  // The unit's edit buffer is that slot now: known as far as the slot is,
  // unless it was marked unknown after the load's moment; MERGE data the
  // slot leaves unread stay unread, no read wanted for them.
  const uint32_t slotState = g_Slot[index].load() & (kPictureWhole | kUnreadBit);
  // What the slot leaves unknown counts as a mark: no picture begun before
  // the load makes it known.
  const uint32_t state = Update(g_EditBuffer, [&](uint32_t s) {
    if (MarksOf(s) != (moment.unknownMarks & MarksMask())) return s;
    if ((slotState & kPictureWhole) == 0) return s & ~(kPictureWhole | kWantedBit | kUnreadBit | kPresetDoubtBit);
    const uint32_t marks = (MarksOf(s) + 1) & MarksMask();
    return (marks << kMarkShift) | slotState | (ReadNeeded(slotState) ? kWantedBit : 0);
  });
  if ((state & kWantedBit) != 0) AskForWantedOwnReads();
  NoteMergeModeSeen();
  // A load clears the mark; a write the unit applies after it sets it again.
  NoteSlotLoaded();
  SettleModifiedMark(index);
}

void DropUnsentEdits(int parts) {
  if ((parts & kPictureRecord) != 0) {
    uint8_t* e = BytesOf(&g_EditPreset);
    const uint8_t* d = BytesOf(&g_DevicePreset);
    // The name is the save's: no write sends it.
    constexpr size_t kFirstField = sizeof g_EditPreset.name;
    std::memcpy(e + kFirstField, d + kFirstField, sizeof g_EditPreset - kFirstField);
  }
  if ((parts & kPictureMerge) != 0) {
    g_MergeStore.current = g_MergeStore.shadow;
    LoadMergeRows();
  }
}

void NoteCopiesBeforeReport(CopiesBeforeReport* before) {
  before->edit = g_EditPreset;
  before->device = g_DevicePreset;
  before->current = g_MergeStore.current;
  before->shadow = g_MergeStore.shadow;
  before->moment = MomentOfReport();
}

void KeepUserEditsOverReport(const CopiesBeforeReport& before) {
  const PresetRecord reported = g_EditPreset;
  const MergeRecord reportedMerge = g_MergeStore.current;
  KeepRecordEdits(before.edit, before.device, before.moment, PictureLoad::Same);
  KeepMergeEdits(before.current, before.shadow, before.moment, PictureLoad::Same);
  KeepWrittenCountedBytes(before.moment);
  // The MERGE rows follow the cells and the modules' models kept.
  bool rows = std::memcmp(&reportedMerge, &g_MergeStore.current, sizeof reportedMerge) != 0;
  for (int m = 0; m < kModuleRecordCount && !rows; ++m) {
    rows = reported.modules[m].model != g_EditPreset.modules[m].model;
  }
  if (rows) LoadMergeRows();
  NoteMergeModeSeen();
}

void NoteUnitReportBytes(const PresetRecord& fromZeros, const PresetRecord& fromOnes) {
  const uint8_t* a = BytesOf(&fromZeros);
  const uint8_t* b = BytesOf(&fromOnes);
  for (int m = 0; m < kModuleRecordCount; ++m) {
    for (int k = 0; k < kCountedByteCount; ++k) {
      const size_t at = CountedOffset(m, k);
      if (a[at] == b[at]) g_UnitCountedBytes[m][k] = a[at];
    }
  }
}

void BeginEditBufferWrite() { g_EditBufferWrite = EditBufferWrite{true, 0}; }

void EndEditBufferWrite() {
  if (!g_EditBufferWrite.running) return;
  // The edits made on a part the transfer did not take were made on the
  // preset it was replacing.
  DropUnsentEdits(kPictureWhole & ~g_EditBufferWrite.taken);
  g_EditBufferWrite = EditBufferWrite{};
}

bool PresetWritesHeld() { return g_EditBufferWrite.running; }

bool UserEditsUnsent() {
  g_StoreMergeRowFlagsHook();
  const uint8_t* e = BytesOf(&g_EditPreset);
  const uint8_t* d = BytesOf(&g_DevicePreset);
  constexpr size_t kFirstField = sizeof g_EditPreset.name;
  return std::memcmp(e + kFirstField, d + kFirstField, sizeof g_EditPreset - kFirstField) != 0 ||
         std::memcmp(&g_MergeStore.current, &g_MergeStore.shadow, sizeof(MergeRecord)) != 0;
}

// ---- slots ----

void TakeSlotRecord(int slot, const PresetRecord& record) {
  if (!ValidSlot(slot)) return;
  g_PresetBank[slot] = record;
  NoteSlotKnown(slot, kPictureRecord);
  // MERGE data unread are those of a preset with no pedal in MERGE mode.
  if (PedalInMergeMode(record) && SlotMergeUnread(slot)) MarkSlotUnknown(slot, kPictureMerge);
}

void TakeSlotMerge(int slot, const MergeRecord& merge) {
  if (!ValidSlot(slot)) return;
  g_MergeStore.stored[slot] = merge;
  NoteSlotKnown(slot, kPictureMerge);
}

void AssumeSlotRecord(int slot, const PresetRecord& record) {
  if (!ValidSlot(slot)) return;
  g_PresetBank[slot] = record;
  g_Slot[slot].fetch_or(static_cast<uint8_t>(kPictureRecord));
}

void AssumeSlotMerge(int slot, const MergeRecord& merge, bool readWanted) {
  if (!ValidSlot(slot)) return;
  g_MergeStore.stored[slot] = merge;
  if (readWanted) {
    MarkSlotUnknown(slot, kPictureMerge);
  } else {
    Update(g_Slot[slot], [](uint8_t s) { return static_cast<uint8_t>((s | kPictureMerge) & ~kUnreadBit); });
  }
}

void LeaveSlotMergeUnread(int slot, const MergeRecord& merge) {
  if (!ValidSlot(slot)) return;
  g_MergeStore.stored[slot] = merge;
  Update(g_Slot[slot], [](uint8_t s) {
    s = static_cast<uint8_t>(s | kPictureMerge | kUnreadBit);
    return ReadNeeded(s) ? s : static_cast<uint8_t>(s & ~kWantedBit);
  });
}

void DeriveSlotCaptureKind(int slot, uint16_t kind) {
  if (ValidSlot(slot)) g_PresetBank[slot].modules[ModuleToneCap - 1].words[kToneCapKindWord] = kind;
}

// ---- capture slots ----

void MarkCaptureSlotUnknown(int c) {
  if (c < 0 || c >= kToneCaptureSlots) return;
  Update(g_CaptureSlots, [c](uint64_t s) {
    const uint64_t marks = (s >> kCaptureMarkShift) + 1;
    return (marks << kCaptureMarkShift) | (s & (kCaptureSlotBits | kCaptureListWanted)) | (uint64_t{1} << c) |
           kCaptureListWanted;
  });
  AskForWantedOwnReads();
}

void NoteCaptureSlotKnown(int c) {
  if (c < 0 || c >= kToneCaptureSlots) return;
  Update(g_CaptureSlots, [c](uint64_t s) { return WithCaptureSlotsKnown(s, uint64_t{1} << c); });
}

bool CaptureSlotsKnown() { return (g_CaptureSlots.load() & kCaptureSlotBits) == 0; }

uint64_t NoteCaptureListReadBegun() { return g_CaptureSlots.fetch_and(~kCaptureListWanted); }

void NoteCaptureSlotsRead(uint64_t begun) {
  // A slot marked unknown since the read began stays unknown with the rest:
  // the read may have brought what the unit held before.
  Update(g_CaptureSlots, [begun](uint64_t s) {
    return (s >> kCaptureMarkShift) == (begun >> kCaptureMarkShift) ? WithCaptureSlotsKnown(s, begun) : s;
  });
}

// ---- what is known ----

bool EditBufferKnown(int parts) { return (g_EditBuffer.load() & static_cast<uint32_t>(parts)) == 0; }

bool SlotKnown(int slot, int parts) { return !ValidSlot(slot) || (g_Slot[slot].load() & parts) == 0; }

void MarkEditBufferUnknown(int parts) {
  Update(g_EditBuffer, [&](uint32_t s) {
    const uint32_t marks = (MarksOf(s) + 1) & MarksMask();
    return (marks << kMarkShift) | WithReadWanted(s & ((1u << kMarkShift) - 1), parts);
  });
  AskForWantedOwnReads();
}

void MarkUnitPresetInDoubt() {
  Update(g_EditBuffer, [](uint32_t s) {
    const uint32_t marks = (MarksOf(s) + 1) & MarksMask();
    return (marks << kMarkShift) | WithReadWanted(s & ((1u << kMarkShift) - 1), kPictureWhole) | kPresetDoubtBit;
  });
  AskForWantedOwnReads();
}

bool UnitPresetInDoubt() { return (g_EditBuffer.load() & kPresetDoubtBit) != 0; }

void MarkSlotUnknown(int slot, int parts) {
  if (!ValidSlot(slot)) return;
  Update(g_Slot[slot], [&](uint8_t s) { return WithReadWanted(s, parts); });
  AskForWantedOwnReads();
}

void NoteSlotKnown(int slot, int parts) {
  if (!ValidSlot(slot)) return;
  Update(g_Slot[slot], [&](uint8_t s) { return WithKnown(s, parts); });
}

bool EditBufferMergeUnread() { return (g_EditBuffer.load() & kUnreadBit) != 0; }

bool SlotMergeUnread(int slot) { return ValidSlot(slot) && (g_Slot[slot].load() & kUnreadBit) != 0; }

bool SlotKnownAsUsed(int slot) {
  if (!ValidSlot(slot)) return true;
  const uint8_t s = g_Slot[slot].load();
  return (s & kPictureRecord) == 0 && ((s & kPictureMerge) == 0 || (s & kUnreadBit) != 0);
}

void NoteMergeModeSeen() {
  if (!PedalInMergeMode(g_EditPreset) || !EditBufferMergeUnread()) return;
  // Unknown as they were: a read begun before still makes them known.
  Update(g_EditBuffer, [](uint32_t s) { return (s & kUnreadBit) != 0 ? (s & ~kUnreadBit) | kWantedBit : s; });
  AskForWantedOwnReads();
}

// ---- the modified mark ----

void NoteUserEditWritten() { g_PresetModified = 1; }

void NoteUnitEditReported() { g_PresetModified = 1; }

void NoteImportedIntoEditBuffer() { g_PresetModified = 1; }

void NoteEditsDiscarded() {
  DropUnsentEdits(kPictureWhole);
  g_PresetModified = 0;
}

void NoteSlotLoaded() { g_PresetModified = 0; }

bool SamePresetAsEditCopy(const PresetRecord& unitForm, const PresetRecord& editForm) {
  const PresetRecord a = ComparedForm(unitForm, true);
  const PresetRecord b = ComparedForm(editForm, false);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SamePresetInCopies(const PresetRecord& a, const PresetRecord& b) {
  const PresetRecord x = ComparedForm(a, false);
  const PresetRecord y = ComparedForm(b, false);
  return std::memcmp(&x, &y, sizeof x) == 0;
}

bool PedalInMergeMode(const PresetRecord& preset) {
  return preset.expAssign.mode[0] != 0 || preset.expAssign.mode[1] != 0;
}

bool DiffersFromSlot(int slot) {
  if (!ValidSlot(slot)) return true;
  const PresetRecord& stored = g_PresetBank[slot];
  if (std::memcmp(stored.name, g_EditPreset.name, sizeof stored.name) != 0) return true;
  if (!SamePresetAsEditCopy(stored, g_EditPreset)) return true;
  if (!SameCountedBytes(stored)) return true;
  if (!PedalInMergeMode(g_EditPreset)) return false;
  // MERGE data a read has not brought yet count as the editor holds them: a
  // user's cell the unit took and the slot lacks keeps the mark, so that a
  // load of another preset asks first; the read that comes settles it.
  g_StoreMergeRowFlagsHook();
  return std::memcmp(&g_MergeStore.current, &g_MergeStore.stored[slot], sizeof(MergeRecord)) != 0;
}

void SettleModifiedMark(int slot) {
  if (!ValidSlot(slot) || !EditBufferKnown(kPictureRecord) || !SlotKnown(slot, kPictureRecord)) return;
  g_PresetModified = DiffersFromSlot(slot) ? 1 : 0;
}

// ---- the reads that are wanted ----

bool EditBufferReadWanted() { return (g_EditBuffer.load() & kWantedBit) != 0; }

int FirstWantedSlotRead() {
  for (int s = 0; s < kPresetSlotCount; ++s) {
    if ((g_Slot[s].load() & kWantedBit) != 0) return s;
  }
  return -1;
}

bool CaptureListReadWanted() { return (g_CaptureSlots.load() & kCaptureListWanted) != 0; }

bool OwnReadWanted() { return EditBufferReadWanted() || FirstWantedSlotRead() >= 0 || CaptureListReadWanted(); }

int SlotPartsUnknown(int slot) { return ValidSlot(slot) ? g_Slot[slot].load() & kPictureWhole : 0; }

void NoteEditBufferReadBegun() { g_EditBuffer.fetch_and(~kWantedBit); }

void NoteSlotReadBegun(int slot) {
  if (ValidSlot(slot)) g_Slot[slot].fetch_and(static_cast<uint8_t>(~kWantedBit));
}

namespace {

// What a read the unit left unanswered did not learn, and whatever else is
// unknown, is wanted again (MERGE data merely unread stay so), and the
// window is asked; nothing where no read went unanswered since the unit
// last sent.
void WantUnansweredReadsAgain() {
  if (!g_ReadUnanswered.load() || !g_ReadUnanswered.exchange(false)) return;
  Update(g_EditBuffer, [](uint32_t s) { return ReadNeeded(s) ? s | kWantedBit : s; });
  for (auto& slot : g_Slot) {
    Update(slot, [](uint8_t s) { return ReadNeeded(s) ? static_cast<uint8_t>(s | kWantedBit) : s; });
  }
  Update(g_CaptureSlots, [](uint64_t s) { return (s & kCaptureSlotBits) != 0 ? s | kCaptureListWanted : s; });
  AskForWantedOwnReads();
}

}  // namespace

void NoteOwnReadUnfinished() {
  // The reads still wanted would each wait out the chain's limit for a
  // unit that answers nothing: they wait for it to send. (Unwanted before
  // the note, so that a frame that comes meanwhile wants them again.)
  g_EditBuffer.fetch_and(~kWantedBit);
  for (auto& slot : g_Slot) slot.fetch_and(static_cast<uint8_t>(~kWantedBit));
  g_CaptureSlots.fetch_and(~kCaptureListWanted);
  g_ReadUnansweredAt.store(TickCountMs());
  g_ReadUnanswered.store(true);
}

void NoteUnitHeard() { WantUnansweredReadsAgain(); }

void RetryDoubtsReadWhenDue() {
  if (!g_ReadUnanswered.load() || !UnitPresetInDoubt()) return;
  if (MsFrom(g_ReadUnansweredAt.load(), TickCountMs()) < g_DoubtReadRetryMs.load()) return;
  WantUnansweredReadsAgain();
}

void AskForDoubtsRead() {
  if (UnitPresetInDoubt()) WantUnansweredReadsAgain();
}

void AskForWantedOwnReads() {
  // A chain that runs asks when it frees the link (transfer_chain.h).
  if (g_SyncComplete.load() == 0 || g_ActiveChain.load() != 0 || !OwnReadWanted()) return;
  if (!g_WindowAsked.exchange(true)) g_LinkHooks.postToMainWindow(LinkMsgOwnReadWanted, 0, 0);
}

void TakeOwnReadAsk() { g_WindowAsked.store(false); }

void ResetUnitPicture() {
  g_NextWrite.store(1);
  std::memset(g_RecordByteWrite, 0, sizeof g_RecordByteWrite);
  std::memset(g_MergeCellWrite, 0, sizeof g_MergeCellWrite);
  std::memset(g_UnitCountedBytes, 0, sizeof g_UnitCountedBytes);
  for (auto& write : g_CodeWrite) write.store(0);
  g_Awaited.store(0);
  g_EditBuffer.store(0);
  for (auto& slot : g_Slot) slot.store(0);
  g_CaptureSlots.store(0);
  g_WindowAsked.store(false);
  g_ReadUnanswered.store(false);
  g_ReadUnansweredAt.store(0);
  g_EditBufferWrite = EditBufferWrite{};
  g_RecordWriteUnordered = false;
}
