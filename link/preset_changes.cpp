#include "link/preset_changes.h"

#include <atomic>
#include <cstdint>

#include "catalogue/carry_over.h"
#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "link/device_rules.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"

namespace {

constexpr int kReadCurrentPresetFlag = 13;

std::atomic<uint32_t> g_UnitPresetChanges{0};
// The preset the selection's last request asked for (-1 none) and the
// changes counted when it was built.
std::atomic<int> g_SelectionPreset{-1};
std::atomic<uint32_t> g_SelectionChanges{0};

}  // namespace

void NoteUnitPresetChange() { g_UnitPresetChanges.fetch_add(1); }

uint32_t UnitPresetChanges() { return g_UnitPresetChanges.load(); }

void ReadCurrentPresetAgain() {
  g_LoadedPresetIndex = g_CurrentPresetIndex.load();
  RaisePendingRequest(kReadCurrentPresetFlag, 1);
}

void LoadPresetFromBank(int index) {
  g_EditPreset = g_PresetBank[index];
  g_DevicePreset = g_EditPreset;
  RefreshDerivedState(0);
  g_MergeStore.LoadStored(static_cast<uint16_t>(index));
  if (g_LoadMergeRowTableHook != nullptr) g_LoadMergeRowTableHook();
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
