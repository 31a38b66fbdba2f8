#include "files/capture_import.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "catalogue/notice_texts.h"
#include "catalogue/state_mutex.h"
#include "files/mo_file.h"
#include "link/crc16.h"
#include "link/link_ui_state.h"
#include "link/unit_picture.h"
#include "platform/window/message_box.h"

uint8_t g_ImportCaptureSlot = 0;

namespace {

// The capture state of the several-file import whose transfer runs. UI
// thread.
CaptureImportState g_SentImport;
bool g_SentImportWaits = false;

// While the TONE CAP overlay asks what becomes of a one-file import's
// capture: the slot the import put it in (-1: none) and what that slot's
// record held before. UI thread.
struct CaptureInQuestion {
  int slot = -1;
  ToneCaptureRecord before{};
};
CaptureInQuestion g_CaptureInQuestion;

uint16_t& KindWord(PresetRecord* record) {
  return record->modules[ModuleToneCap - 1].words[kToneCaptureKindWord];
}

// Copies the capture out of the container into record c (g_StateMutex held
// by the caller); false when the entry holds fewer than 4096 bytes.
bool TakeCapture(CaptureImportState* state, const MoFile& file, int entry, int c,
                 const PresetRecord& record) {
  ToneCaptureRecord& r = g_ToneCaptureRecords[c];
  uint8_t data[kToneCaptureDataSize];
  if (!file.CopyPayload(static_cast<uint32_t>(entry), data, kToneCaptureDataSize)) return false;
  NoteCaptureSlot(state, c);
  state->taken[c] = true;
  std::memcpy(r.data, data, sizeof data);
  file.EntryLabel(static_cast<uint32_t>(entry), r.name);
  r.state = ToneCapturePending;
  uint16_t kind = record.modules[ModuleToneCap - 1].words[kToneCaptureKindWord];
  SetToneCapSlotKind(c, kind <= 2 ? kind : -1);
  return true;
}

// Keeps the unit's capture in slot c (g_StateMutex held by the caller): or,
// when an earlier preset of the batch brought a capture for the slot, that
// one, which goes to the unit with the first preset that uses the slot.
void KeepCapture(CaptureImportState* state, int c, PresetRecord* record) {
  NoteCaptureSlot(state, c);
  if (state->taken[c]) {
    CaptureKindFixUp(record);
    return;
  }
  ToneCaptureRecord& r = g_ToneCaptureRecords[c];
  if (state->markedAtStart[c]) r.state = ToneCaptureSkipped;
  CaptureKindFixUp(record);
  if (!SlotMarked(c)) r.state = ToneCaptureEmpty;
}

}  // namespace

int CaptureSlotOf(const PresetRecord& record) {
  int c = static_cast<int>(record.modules[ModuleToneCap - 1].model) - 1;
  return c >= 0 && c < kToneCaptureSlots ? c : -1;
}

bool SlotMarked(int c) { return ToneCapSlotKind(c) >= 0; }

void CaptureKindFixUp(PresetRecord* record) {
  int kind = ToneCapSlotKind(CaptureSlotOf(*record));
  if (kind >= 0) KindWord(record) = static_cast<uint16_t>(kind);
}

void SlotCaptureKindFixUp(int s) {
  if (s < 0 || s >= kPresetSlotCount) return;
  const int kind = ToneCapSlotKind(CaptureSlotOf(g_PresetBank[s]));
  if (kind >= 0) DeriveSlotCaptureKind(s, static_cast<uint16_t>(kind));
}

void BeginCaptureImport(CaptureImportState* state) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  state->decision = DecisionNone;
  for (int c = 0; c < kToneCaptureSlots; ++c) state->markedAtStart[c] = SlotMarked(c);
}

void NoteCaptureSlot(CaptureImportState* state, int c) {
  if (c < 0 || c >= kToneCaptureSlots || state->noted[c]) return;
  state->noted[c] = true;
  CaptureSlotBefore before;
  before.slot = c;
  before.record = g_ToneCaptureRecords[c];
  before.crc = g_ToneCaptureCrcs[c];
  for (int k = 0; k < kToneCaptureKinds; ++k) {
    before.kindRows[k] = g_ToneCapSlotKinds[k * kToneCaptureSlots + c];
  }
  state->before.push_back(before);
}

void RollBackCaptureImport(CaptureImportState* state) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  for (const CaptureSlotBefore& before : state->before) {
    const int c = before.slot;
    g_ToneCaptureRecords[c] = before.record;
    g_ToneCaptureCrcs[c] = before.crc;
    for (int k = 0; k < kToneCaptureKinds; ++k) {
      g_ToneCapSlotKinds[k * kToneCaptureSlots + c] = before.kindRows[k];
    }
    state->noted[c] = false;
  }
  state->before.clear();
}

void KeepCaptureImportUntilSent(CaptureImportState&& state) {
  g_SentImport = std::move(state);
  g_SentImportWaits = true;
}

void EndCaptureImport(bool transferred) {
  if (!g_SentImportWaits) return;
  g_SentImportWaits = false;
  CaptureImportState state = std::move(g_SentImport);
  g_SentImport = CaptureImportState{};
  if (transferred) return;
  {
    // The bank's slots the import wrote hold presets the unit may never
    // have taken (the transfer was refused, or ended before them): they
    // are not known, and are read from the unit.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    for (int s = 0; s < kPresetSlotCount; ++s) {
      if (state.bankWritten[s]) MarkSlotUnknown(s, kPictureWhole);
    }
  }
  {
    // A capture the unit took has its record no longer waiting to be sent:
    // that slot stays as the link marked it.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    std::erase_if(state.before, [&state](const CaptureSlotBefore& before) {
      const int c = before.slot;
      return state.taken[c] && g_ToneCaptureRecords[c].state != ToneCapturePending;
    });
  }
  bool back[kToneCaptureSlots] = {};
  for (const CaptureSlotBefore& before : state.before) back[before.slot] = true;
  RollBackCaptureImport(&state);
  // A capture the transfer was to send may be on the unit in part, with
  // the kind its chunks carried: what the unit holds in that slot is read.
  for (int c = 0; c < kToneCaptureSlots; ++c) {
    if (back[c] && state.taken[c]) MarkCaptureSlotUnknown(c);
  }
  // The bank's presets on those slots that the import did not write get
  // back the kind words its fix-up changed.
  std::lock_guard<StateMutex> lock(g_StateMutex);
  for (int s = 0; s < kPresetSlotCount; ++s) {
    const int c = CaptureSlotOf(g_PresetBank[s]);
    if (c >= 0 && back[c] && !state.bankWritten[s]) DeriveSlotCaptureKind(s, state.bankKinds[s]);
  }
}

int PlaceCaptureSeveral(CaptureImportState* state, const MoFile& file, int entry,
                        PresetRecord* record) {
  const int c = CaptureSlotOf(*record);
  if (c < 0) return PlacementDone;
  std::unique_lock<StateMutex> lock(g_StateMutex);
  if (entry == kNoEntry) {
    KeepCapture(state, c, record);
    return PlacementDone;
  }
  const bool marked = SlotMarked(c);
  switch (state->decision) {
    case DecisionReplace:
      return TakeCapture(state, file, entry, c, *record) ? PlacementDone : PlacementShort;
    case DecisionSkip:
      if (!marked) return TakeCapture(state, file, entry, c, *record) ? PlacementDone : PlacementShort;
      KeepCapture(state, c, record);
      return PlacementDone;
    case DecisionNone:
      break;
  }
  if (!marked) {
    if (!TakeCapture(state, file, entry, c, *record)) return PlacementShort;
    g_ToneCaptureCrcs[c] = Crc16(g_ToneCaptureRecords[c].data, kToneCaptureCrcBytes);
    return PlacementDone;
  }
  uint8_t head[kToneCaptureCrcBytes];
  if (!file.CopyPayload(static_cast<uint32_t>(entry), head, sizeof head)) return PlacementShort;
  if (Crc16(head, kToneCaptureCrcBytes) == g_ToneCaptureCrcs[c]) return PlacementDone;
  lock.unlock();
  const int answer = ReplaceSkipMessageBox(kMsgToneCapExists, kCaptionImport,
                                           platform::MessageYesNoCancel);
  lock.lock();
  if (answer == platform::AnswerYes) {
    state->decision = DecisionReplace;
    return TakeCapture(state, file, entry, c, *record) ? PlacementDone : PlacementShort;
  }
  if (answer == platform::AnswerNo) {
    state->decision = DecisionSkip;
    KeepCapture(state, c, record);
    return PlacementDone;
  }
  return PlacementCancelled;
}

int PlaceCaptureOne(const MoFile& file, int entry, PresetRecord* record, bool* overlayOpened) {
  *overlayOpened = false;
  const int c = CaptureSlotOf(*record);
  if (c < 0) return PlacementDone;
  std::lock_guard<StateMutex> lock(g_StateMutex);
  if (entry == kNoEntry) {
    g_ToneCaptureRecords[c].state = ToneCaptureEmpty;
    CaptureKindFixUp(record);
    return PlacementDone;
  }
  ToneCaptureRecord& r = g_ToneCaptureRecords[c];
  uint8_t data[kToneCaptureDataSize];
  if (!file.CopyPayload(static_cast<uint32_t>(entry), data, kToneCaptureDataSize)) {
    return PlacementShort;
  }
  const ToneCaptureRecord before = r;
  std::memcpy(r.data, data, sizeof data);
  file.EntryLabel(static_cast<uint32_t>(entry), r.name);
  r.state = ToneCapturePending;
  if (SlotMarked(c) && g_ToneCaptureCrcs[c] != Crc16(r.data, kToneCaptureCrcBytes)) {
    g_CaptureInQuestion.slot = c;
    g_CaptureInQuestion.before = before;
    g_OpenView = kToneCapOverlayView;
    if (g_LinkUiRefs.clickedControlId) *g_LinkUiRefs.clickedControlId = kToneCapOverlayView;
    *overlayOpened = true;
  }
  return PlacementDone;
}

void EndCaptureQuestion(int sentTo) {
  const int c = g_CaptureInQuestion.slot;
  g_CaptureInQuestion.slot = -1;
  if (c < 0 || c == sentTo) return;
  std::lock_guard<StateMutex> lock(g_StateMutex);
  g_ToneCaptureRecords[c] = g_CaptureInQuestion.before;
}

bool CaptureQuestionOpen() {
  const int view = g_OpenView;
  return g_CaptureInQuestion.slot >= 0 && view >= kToneCapOverlayView && view <= kToneCapOverlayView + 2;
}

int ReplaceSkipMessageBox(const char16_t* text, const char16_t* caption, uint32_t type) {
  return platform::ShowMessageLabelled(text, caption, type, platform::MessageOwner::MainWindow,
                                       u"Replace", u"Skip");
}
