/*
 * Turns the text typed into a value field into a stored setting. CommitTypedValue parses the text
 * once and picks the handler by the active control: pages pass on the clicked id, while panel and
 * FX LOOP labels are themselves the active control. Tempo and tone-capture names are stored here,
 * under g_StateMutex; the other kinds go to their own commit functions.
 */
#include "entry/typed_commit.h"

#include <cstdio>
#include <mutex>

#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "catalogue/tone_capture.h"
#include "entry/typed_merge.h"
#include "entry/typed_module_panel.h"
#include "entry/typed_settings.h"
#include "entry/value_edit_state.h"
#include "ui/drop_down_list.h"
#include "ui/ui_state.h"

namespace {

constexpr int kToneCapListMemory = 4;  // remembered first row of the TONE CAP model list
constexpr int kToneCapKindWord = 5;
constexpr int kMergePage = 8;
constexpr int kSystemPage = 5;
constexpr int kGlobalEqPage = 7;
constexpr int kMidiPage = 349;

bool IsPanelLabel(int id) { return (id >= 148 && id <= 299) || id == 350; }

}  // namespace

// The first row the list shows, the one its rename click counted from. The
// list stands still while a slot is renamed, but the wheel still steps the
// pointer input's own count of the first row; counting from that would
// rename a slot other than the one under the box.
int ToneCapListTop() {
  int top = g_ListScrollMemory[kToneCapListMemory];
  return top < 0 ? 0 : top;
}

int ToneCapSlotOfRow(int rowId) {
  if (rowId < kFirstToneCapRow || rowId > kLastToneCapRow) return -1;
  // With 10 as the first row shown, row 329 is slot 10 + 5 = 15. With 40, row 348 would be slot
  // 64, past the end, and gives -1.
  int slot = ToneCapListTop() + (rowId - kFirstToneCapRow);
  return slot < kToneCaptureSlots ? slot : -1;
}

bool ToneCapSlotHoldsCurrentKind(int slot) {
  if (slot < 0 || slot >= kToneCaptureSlots) return false;
  const ModuleRecord* tc = ModuleRecordOf(&g_EditPreset, ModuleToneCap);
  int kind = tc->words[kToneCapKindWord];
  if (kind < 0 || kind >= kToneCaptureKinds) return false;
  // The table is flat, one run of slots per kind: kind 1, slot 15 is entry 1 * 50 + 15 = 65.
  return g_ToneCapSlotKinds[kind * kToneCaptureSlots + slot] == 1;
}

bool CommitTempoField(const TypedText& t) {
  // Written as a negated range so that a NaN is refused as well.
  if (!t.valid || !(40.0 <= t.number && t.number <= 260.0)) return false;
  // Tempo is kept in tenths and cut, not rounded: 120.57 becomes 1205.
  const uint16_t value = static_cast<uint16_t>(static_cast<int>(t.number * 10.0));
  std::lock_guard<StateMutex> lock(g_StateMutex);
  switch (g_SystemSettings.general[16]) {
    case 0: g_EditPreset.tempo = value; return true;
    case 1: g_CtrlSettings.globalTempo = value; return true;
    default: return false;
  }
}

bool CommitToneCapSlotName(int rowId, const TypedText& t) {
  const int slot = ToneCapSlotOfRow(rowId);
  if (slot < 0) return false;
  // Taken before the kind is checked, so the check and the store see the same record.
  std::lock_guard<StateMutex> lock(g_StateMutex);
  if (!ToneCapSlotHoldsCurrentKind(slot)) return false;
  char prefix[16];
  // The stored name carries its number counted from 1, with at least two digits: slot 15 gives
  // "16:".
  std::snprintf(prefix, sizeof prefix, "%.2d:", slot + 1);
  std::u16string name;
  for (const char* p = prefix; *p; ++p) name.push_back(static_cast<char16_t>(*p));
  g_ToneCapSlotNames[slot] = name + t.text;
  return true;
}

void CommitTypedValue(int activeControl) {
  const TypedText t = ReadTypedText(g_ValueEditText);
  switch (activeControl) {
    case kSystemPage: CommitSystemLabel(g_ClickedControlId, t); return;
    case kGlobalEqPage: CommitGlobalEqLabel(g_ClickedControlId, t); return;
    case kMergePage: CommitMergeLabel(g_ClickedControlId, t); return;
    case kTempoField: CommitTempoField(t); return;
    case kModelListView: CommitToneCapSlotName(g_ClickedControlId, t); return;
    case kMidiPage: CommitMidiTableRow(g_ClickedControlId, t); return;
    case 318:
    case 319:
    case 320:
    case 879: CommitFxLoopLabel(activeControl, t); return;
    default:
      if (IsPanelLabel(activeControl)) CommitModulePanelLabel(activeControl, t);
      return;
  }
}
