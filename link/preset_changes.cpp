#include "link/preset_changes.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "catalogue/carry_over.h"
#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "link/chain_flags.h"
#include "link/device_rules.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/preset_parts.h"

namespace {

std::atomic<uint32_t> g_UnitPresetChanges{0};
std::atomic<uint32_t> g_UnitBufferEdits{0};
// The preset the selection's last request asked for (-1 none) and the
// changes counted when it was built.
std::atomic<int> g_SelectionPreset{-1};
std::atomic<uint32_t> g_SelectionChanges{0};

}  // namespace

void NoteUnitPresetChange() { g_UnitPresetChanges.fetch_add(1); }

uint32_t UnitPresetChanges() { return g_UnitPresetChanges.load(); }

void NoteUnitEdit(size_t offset, const void* bytes, size_t n) {
  g_UnitBufferEdits.fetch_add(1);
  if (n == 0 || offset > sizeof(PresetRecord) || n > sizeof(PresetRecord) - offset) return;
  std::memcpy(reinterpret_cast<uint8_t*>(&g_CurrentPresetParts.record) + offset, bytes, n);
}

uint32_t UnitBufferEdits() { return g_UnitBufferEdits.load(); }

void RequestPresetSelection(int index) {
  g_LoadedPresetIndex = index;
  RaisePendingRequest(kSelectPresetFlag, 1);
}

void LoadPresetFromBank(int index) {
  g_EditPreset = g_PresetBank[index];
  g_DevicePreset = g_EditPreset;
  RefreshDerivedState(0);
  g_MergeStore.LoadStored(static_cast<uint16_t>(index));
  LoadMergeRows();
}

void NoteSelectionSent(int index) {
  g_SelectionChanges.store(g_UnitPresetChanges.load());
  g_SelectionPreset.store(index);
}

int SelectedPreset() { return g_SelectionPreset.load(); }

bool UnitChangedPresetSinceSelection() {
  return g_UnitPresetChanges.load() != g_SelectionChanges.load();
}

void ResetPresetChanges() {
  g_SelectionPreset.store(-1);
  g_SelectionChanges.store(g_UnitPresetChanges.load());
}
