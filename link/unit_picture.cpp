#include "link/unit_picture.h"

#include <atomic>
#include <cstring>

#include "catalogue/carry_over.h"
#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "link/device_rules.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"

namespace {

void NoStoreMergeRowFlags() {}

// The selection's request (0x8E): the unit loads a slot into its edit
// buffer.
constexpr int kSelectionCode = 0x8E;

// ---- the user's writes (g_StateMutex) ----

// Writes are numbered from 1 in the order they go out; per byte of the
// record and per MERGE cell, the number of the last write that carried it
// (0: none yet).
std::atomic<uint32_t> g_NextWrite{1};
uint32_t g_RecordByteWrite[kPresetRecordSize];
uint32_t g_MergeCellWrite[kMergeCellCount];
// Per request code, its last write.
std::atomic<uint32_t> g_CodeWrite[256];
// The write that has gone out and is not answered: its code (0 none) and
// its number.
std::atomic<uint8_t> g_AwaitedCode{0};
std::atomic<uint32_t> g_AwaitedWrite{0};

// ---- what is known ----

// Bits kPictureRecord and kPictureMerge of what is not known, of the edit
// buffer and of each slot; how often the edit buffer was marked unknown.
std::atomic<uint8_t> g_EditBufferUnknown{0};
std::atomic<uint32_t> g_EditBufferUnknownMarks{0};
std::atomic<uint8_t> g_SlotUnknown[kPresetSlotCount];

// ---- the reads that are wanted ----

std::atomic<bool> g_EditBufferWanted{false};
std::atomic<bool> g_SlotWanted[kPresetSlotCount];
// The window has been asked and has not taken the ask yet.
std::atomic<bool> g_WindowAsked{false};
// A read of the link's own ended unfinished, and no chain has been
// answered to its end since.
std::atomic<bool> g_ReadUnanswered{false};

bool ValidSlot(int slot) { return slot >= 0 && slot < kPresetSlotCount; }

uint8_t* BytesOf(PresetRecord* r) { return reinterpret_cast<uint8_t*>(r); }
const uint8_t* BytesOf(const PresetRecord* r) { return reinterpret_cast<const uint8_t*>(r); }

bool SameCell(const MergeCell& a, const MergeCell& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What was taken after the last marking is known.
void NoteEditBufferKnownSince(int parts, const PictureStart& start) {
  if (g_EditBufferUnknownMarks.load() != start.unknown) return;
  if ((g_EditBufferUnknown.fetch_and(static_cast<uint8_t>(~parts)) & ~parts & kPictureWhole) == 0) {
    g_EditBufferWanted.store(false);
  }
}

// The edit copy and the device copy have just become a picture; edit and
// device were the copies before it. A byte a write carried since start
// goes back into both (the unit has it, or will once it acts on the write);
// a byte of the edit copy unlike the device copy back into the edit copy
// (the sender sends it next).
// Without unsent, the edits not yet sent are not kept (the unit's own load:
// below).
void KeepRecordEdits(const PresetRecord& edit, const PresetRecord& device, const PictureStart& start,
                     bool unsent = true) {
  const uint8_t* e = BytesOf(&edit);
  const uint8_t* d = BytesOf(&device);
  uint8_t* nowEdit = BytesOf(&g_EditPreset);
  uint8_t* nowDevice = BytesOf(&g_DevicePreset);
  for (size_t i = 0; i < sizeof edit; ++i) {
    if (RecordByteWrittenSince(i, start)) nowEdit[i] = nowDevice[i] = d[i];
    if (unsent && e[i] != d[i]) nowEdit[i] = e[i];
  }
}

// The same for the current MERGE data and its shadow.
void KeepMergeEdits(const MergeRecord& current, const MergeRecord& shadow, const PictureStart& start,
                    bool unsent = true) {
  for (int c = 0; c < kMergeCellCount; ++c) {
    if (MergeCellWrittenSince(c, start)) {
      g_MergeStore.current.cells[c] = g_MergeStore.shadow.cells[c] = shadow.cells[c];
    }
    if (unsent && !SameCell(current.cells[c], shadow.cells[c])) g_MergeStore.current.cells[c] = current.cells[c];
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
  tc.words[5] = 0;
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

// ---- the user's writes ----

uint32_t NoteUserWrite(int code) {
  const uint32_t write = g_NextWrite.fetch_add(1);
  g_CodeWrite[code & 0xFF].store(write);
  g_AwaitedWrite.store(write);
  g_AwaitedCode.store(static_cast<uint8_t>(code));
  return write;
}

void NoteWriteCarries(uint32_t write, const void* field, size_t size) {
  const uint8_t* base = BytesOf(&g_DevicePreset);
  const uint8_t* at = static_cast<const uint8_t*>(field);
  if (at < base || at + size > base + sizeof g_DevicePreset) return;
  const size_t offset = static_cast<size_t>(at - base);
  for (size_t i = 0; i < size; ++i) g_RecordByteWrite[offset + i] = write;
}

void NoteWriteCarriesCell(uint32_t write, const MergeCell* shadowCell) {
  const MergeCell* first = g_MergeStore.shadow.cells;
  if (shadowCell < first || shadowCell >= first + kMergeCellCount) return;
  g_MergeCellWrite[shadowCell - first] = write;
}

void NoteWriteAnswered(int code) {
  uint8_t expected = static_cast<uint8_t>(code);
  g_AwaitedCode.compare_exchange_strong(expected, 0);
}

void NoteRequestDropped(int code) {
  uint8_t expected = static_cast<uint8_t>(code);
  const bool write = code != 0 && g_AwaitedCode.compare_exchange_strong(expected, 0);
  if (write || code == kSelectionCode) MarkEditBufferUnknown(kPictureWhole);
}

bool RecordByteWrittenSince(size_t offset, const PictureStart& start) {
  return offset < kPresetRecordSize && g_RecordByteWrite[offset] != 0 &&
         g_RecordByteWrite[offset] >= start.write;
}

bool WriteSentSince(int code, const PictureStart& start) {
  const uint32_t write = g_CodeWrite[code & 0xFF].load();
  return write != 0 && write >= start.write;
}

bool MergeCellWrittenSince(int cell, const PictureStart& start) {
  return cell >= 0 && cell < kMergeCellCount && g_MergeCellWrite[cell] != 0 &&
         g_MergeCellWrite[cell] >= start.write;
}

// ---- pictures of the edit buffer ----

PictureStart BeginPicture() {
  PictureStart start;
  const bool awaited = g_AwaitedCode.load() != 0;
  start.write = awaited ? g_AwaitedWrite.load() : g_NextWrite.load();
  start.unknown = g_EditBufferUnknownMarks.load();
  return start;
}

void TakeEditBufferRecord(const PresetRecord& record, const PictureStart& start, int skipToneCapStates) {
  const PresetRecord edit = g_EditPreset;
  const PresetRecord device = g_DevicePreset;
  g_EditPreset = record;
  g_DevicePreset = record;
  RefreshDerivedState(skipToneCapStates);
  KeepRecordEdits(edit, device, start);
  NoteEditBufferKnownSince(kPictureRecord, start);
}

void TakeEditBufferMerge(const MergeRecord& merge, const PictureStart& start) {
  const MergeRecord current = g_MergeStore.current;
  const MergeRecord shadow = g_MergeStore.shadow;
  g_MergeStore.current = merge;
  g_MergeStore.shadow = merge;
  KeepMergeEdits(current, shadow, start);
  LoadMergeRows();
  NoteEditBufferKnownSince(kPictureMerge, start);
}

void LoadPresetFromBank(int index, const PictureStart& start, bool unitsOwnLoad) {
  if (!ValidSlot(index)) return;
  const PresetRecord edit = g_EditPreset;
  const PresetRecord device = g_DevicePreset;
  const MergeRecord current = g_MergeStore.current;
  const MergeRecord shadow = g_MergeStore.shadow;
  g_EditPreset = g_PresetBank[index];
  g_DevicePreset = g_EditPreset;
  RefreshDerivedState(0);
  KeepRecordEdits(edit, device, start, !unitsOwnLoad);
  g_MergeStore.LoadStored(static_cast<uint16_t>(index));
  KeepMergeEdits(current, shadow, start, !unitsOwnLoad);
  LoadMergeRows();
  // The unit's edit buffer is that slot now: known as far as the slot is.
  const int unknown = SlotPartsUnknown(index);
  g_EditBufferUnknown.store(static_cast<uint8_t>(unknown));
  if (unknown != 0) MarkEditBufferUnknown(unknown);
  // A load clears the mark; an edit of the user's it kept sets it again.
  g_PresetModified = 0;
  SettleModifiedMark(index);
}

// ---- what is known ----

bool EditBufferKnown(int parts) { return (g_EditBufferUnknown.load() & parts) == 0; }

bool SlotKnown(int slot, int parts) { return !ValidSlot(slot) || (g_SlotUnknown[slot].load() & parts) == 0; }

void MarkEditBufferUnknown(int parts) {
  g_EditBufferUnknownMarks.fetch_add(1);
  g_EditBufferUnknown.fetch_or(static_cast<uint8_t>(parts & kPictureWhole));
  g_EditBufferWanted.store(true);
  AskForWantedOwnReads();
}

void MarkSlotUnknown(int slot, int parts) {
  if (!ValidSlot(slot)) return;
  g_SlotUnknown[slot].fetch_or(static_cast<uint8_t>(parts & kPictureWhole));
  g_SlotWanted[slot].store(true);
  AskForWantedOwnReads();
}

void NoteSlotKnown(int slot, int parts) {
  if (!ValidSlot(slot)) return;
  if ((g_SlotUnknown[slot].fetch_and(static_cast<uint8_t>(~parts)) & ~parts & kPictureWhole) == 0) {
    g_SlotWanted[slot].store(false);
  }
}

// ---- the modified mark ----

bool SamePresetAsEditCopy(const PresetRecord& unitForm, const PresetRecord& editForm) {
  const PresetRecord a = ComparedForm(unitForm, true);
  const PresetRecord b = ComparedForm(editForm, false);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool PedalInMergeMode(const PresetRecord& preset) {
  return preset.expAssign.mode[0] != 0 || preset.expAssign.mode[1] != 0;
}

bool DiffersFromSlot(int slot) {
  if (!ValidSlot(slot)) return true;
  const PresetRecord& stored = g_PresetBank[slot];
  if (std::memcmp(stored.name, g_EditPreset.name, sizeof stored.name) != 0) return true;
  if (!SamePresetAsEditCopy(stored, g_EditPreset)) return true;
  if (!PedalInMergeMode(g_EditPreset)) return false;
  if (!EditBufferKnown(kPictureMerge) || !SlotKnown(slot, kPictureMerge)) return false;
  g_StoreMergeRowFlagsHook();
  return std::memcmp(&g_MergeStore.current, &g_MergeStore.stored[slot], sizeof(MergeRecord)) != 0;
}

void SettleModifiedMark(int slot) {
  if (!ValidSlot(slot) || !EditBufferKnown(kPictureRecord) || !SlotKnown(slot, kPictureRecord)) return;
  g_PresetModified = DiffersFromSlot(slot) ? 1 : 0;
}

// ---- the reads that are wanted ----

bool EditBufferReadWanted() { return g_EditBufferWanted.load(); }

int FirstWantedSlotRead() {
  for (int s = 0; s < kPresetSlotCount; ++s) {
    if (g_SlotWanted[s].load()) return s;
  }
  return -1;
}

bool OwnReadWanted() { return EditBufferReadWanted() || FirstWantedSlotRead() >= 0; }

int SlotPartsUnknown(int slot) { return ValidSlot(slot) ? g_SlotUnknown[slot].load() & kPictureWhole : 0; }

void NoteEditBufferReadBegun() { g_EditBufferWanted.store(false); }

void NoteSlotReadBegun(int slot) {
  if (ValidSlot(slot)) g_SlotWanted[slot].store(false);
}

void NoteOwnReadUnfinished() { g_ReadUnanswered.store(true); }

void NoteChainAnswered() {
  if (!g_ReadUnanswered.exchange(false)) return;
  if (!EditBufferKnown(kPictureWhole)) g_EditBufferWanted.store(true);
  for (int s = 0; s < kPresetSlotCount; ++s) {
    if (!SlotKnown(s, kPictureWhole)) g_SlotWanted[s].store(true);
  }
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
  for (auto& write : g_CodeWrite) write.store(0);
  g_AwaitedCode.store(0);
  g_AwaitedWrite.store(0);
  g_EditBufferUnknown.store(0);
  g_EditBufferUnknownMarks.store(0);
  for (auto& unknown : g_SlotUnknown) unknown.store(0);
  g_EditBufferWanted.store(false);
  for (auto& wanted : g_SlotWanted) wanted.store(false);
  g_WindowAsked.store(false);
  g_ReadUnanswered.store(false);
}
