// The unit's own acts in the fault exploration (a footswitch, a knob, the
// VOL pedal, an edit on the unit, a store), the user's edits in the editor
// while a chain runs, and what the run notes of each for its checks: the
// knob or edit to look for, the edit copy a transfer the unit stopped
// answering left unlike the unit's edit buffer.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "link/device_rules.h"
#include "link/link_ui_state.h"
#include "sim/fault_explore_records.h"
#include "sim/fault_explore_run.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "sim/writes_fixture.h"

namespace fault_explore {

void ExploreRun::Settle() {
  editUnsettled_ = false;
  std::lock_guard<std::mutex> lock(knownMu_);
  unsettledCopy_.reset();
  changedSince_.clear();
}

void ExploreRun::Footswitch(SimUnit& u, int index) {
  writes_->ChangePreset(u, index);
  // The editor loads its bank's copy of that preset whole, as the unit
  // loads its slot: where a chain left the slot unlike the unit's, that is
  // a whole preset unlike the unit's edit buffer. What was edited before
  // (a knob on the unit, a switch in the editor) is gone with the load.
  std::lock_guard<std::mutex> lock(knownMu_);
  editUnsettled_ = unsettled_.count(index) != 0;
  mergeUnsettled_ = editUnsettled_.load();
  if (editUnsettled_) {
    editUnsettledWhy_ = "a footswitch onto slot " + std::to_string(index) + ", " + unsettledWhy_[index];
  }
  unsettledCopy_.reset();
  changedSince_.clear();
  knob_ = Knob{};
  userEdit_ = UserEdit{};
  userCell_ = UserCell{};
  editSwitch_ = UserEdit{};
  editCell_ = UserCell{};
}

void ExploreRun::TurnKnob(SimUnit& u, const Planned& p) {
  uint16_t value;
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    value = static_cast<uint16_t>(writes_->Memory().edit.modules[p.knobModule].words[p.knobWord] + p.knobStep);
  }
  writes_->TurnKnob(u, p.knobModule, p.knobWord, value);
  ModuleRecord record;
  int current;
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    record = writes_->Memory().edit.modules[p.knobModule];
    current = writes_->Memory().current;
  }
  std::lock_guard<std::mutex> lock(knownMu_);
  knob_ = Knob{true, p.knobModule, p.knobWord, value, current};
  // The editor takes the module record the unit reported, model and page
  // counted from 0.
  if (record.model != 0) --record.model;
  if (record.page != 0) --record.page;
  const int module = p.knobModule;
  NoteEditCopyChange([module, record](PresetRecord& r) { r.modules[module] = record; });
}

void ExploreRun::MoveVolume(SimUnit& u, const Planned& p) {
  const int vol = ModuleVol - 1;
  ModuleRecord record = UnitEdit().modules[vol];
  // The report carries the switch and one byte of each of words 0 .. 3.
  record.enabled = record.enabled != 0 ? 0 : 1;
  for (int w = 0; w < 4; ++w) record.words[w] = static_cast<uint8_t>((record.words[w] + p.knobStep + w) % 101);
  writes_->SetVolume(u, record.enabled, static_cast<uint8_t>(record.words[0]), static_cast<uint8_t>(record.words[1]),
                     static_cast<uint8_t>(record.words[2]), static_cast<uint8_t>(record.words[3]));
  int current;
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    current = writes_->Memory().current;
  }
  volumeMoved_ = true;
  std::lock_guard<std::mutex> lock(knownMu_);
  // Looked at as a knob: its position stays in the unit's edit buffer.
  knob_ = Knob{true, vol, 0, record.words[0], current};
  NoteEditCopyChange([vol, record](PresetRecord& r) {
    r.modules[vol].enabled = record.enabled;
    std::copy(record.words, record.words + 4, r.modules[vol].words);
  });
}

void ExploreRun::BufferEdit(SimUnit& u, const Planned& p) {
  const PresetRecord edit = UnitEdit();
  switch (p.editKind) {
    case kEditTempo: {
      const uint16_t tempo = static_cast<uint16_t>(400 + (edit.tempo + 10 * p.knobStep) % 2000);
      writes_->SetPresetTempo(u, tempo);
      break;
    }
    case kEditAssignment: {
      const int pedal = p.knobWord % 2;
      const ExpAssignment& a = edit.expAssign;
      writes_->SetAssignment(u, pedal, a.target[pedal], a.param[pedal], a.listRow[pedal], a.mode[pedal] != 0 ? 0 : 1);
      break;
    }
    case kEditCtrl: {
      const int sw = p.knobWord % kCtrlSwitchCount;
      writes_->SetCtrlSwitch(u, sw, edit.ctrl.switchOption[sw] != 0 ? 0 : 1, static_cast<uint8_t>(p.knobStep % 8),
                             static_cast<uint8_t>(p.knobStep % (kMaxSwitchFunction + 1)));
      break;
    }
    default: {
      const int row = p.knobModule % kMergeRowCount;
      const int column = p.knobWord % g_MergeRowCells[row];
      const SimBytes merge = UnitEditMerge();
      MergeCell cell;
      std::memcpy(&cell, merge.data() + g_MergeRowOffsets[row] + column * kMergeCellSize, sizeof cell);
      cell.value[0] = static_cast<uint16_t>(cell.value[0] + p.knobStep);
      writes_->EditMergeCell(u, row, column, cell);
      return;
    }
  }
  // The editor takes the fields the unit reported as its handlers write
  // them into the edit copy: the tempo; both pedals' assignments (a target
  // beyond VOL none); every CTRL switch's preset part (its colour and
  // function bounded).
  const PresetRecord now = UnitEdit();
  std::lock_guard<std::mutex> lock(knownMu_);
  switch (p.editKind) {
    case kEditTempo:
      NoteEditCopyChange([now](PresetRecord& r) { r.tempo = now.tempo; });
      break;
    case kEditAssignment:
      NoteEditCopyChange([now](PresetRecord& r) {
        for (int pedal = 0; pedal < 2; ++pedal) {
          const uint8_t target = now.expAssign.target[pedal];
          r.expAssign.target[pedal] = target > kMaxAssignTarget ? 0 : target;
          r.expAssign.param[pedal] = now.expAssign.param[pedal];
          r.expAssign.mode[pedal] = now.expAssign.mode[pedal];
          r.expAssign.listRow[pedal] = now.expAssign.listRow[pedal];
        }
      });
      break;
    default:
      NoteEditCopyChange([now](PresetRecord& r) {
        for (int i = 0; i < kCtrlSwitchCount; ++i) {
          r.ctrl.switchOption[i] = now.ctrl.switchOption[i];
          r.ctrl.switchColour[i] = std::min<uint8_t>(now.ctrl.switchColour[i], 7);
          r.ctrl.switchFunction[i] = std::min<uint8_t>(now.ctrl.switchFunction[i], kMaxSwitchFunction);
        }
      });
      break;
  }
}

void ExploreRun::UserTurnsSwitch(const Planned& p, bool chainsOwn) {
  const int module = p.knobModule;
  uint8_t enabled;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    enabled = g_EditPreset.modules[module].enabled != 0 ? 0 : 1;
  }
  // Noted before the edit copy has it: from then on the sender may send it
  // and the unit act on it (a load after that drops the note with it).
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    const UserEdit edit{true, module, enabled, ""};
    if (chainsOwn) {
      editSwitch_ = edit;
      userEdit_ = UserEdit{};
    } else {
      userEdit_ = edit;
    }
    // Where a transfer the unit stopped answering left the edit copy
    // unlike the unit's edit buffer, the edit copy is what it was, with
    // this switch.
    NoteEditCopyChange([module, enabled](PresetRecord& r) { r.modules[module].enabled = enabled; });
  }
  std::lock_guard<StateMutex> lock(g_StateMutex);
  g_EditPreset.modules[module].enabled = enabled;
}

void ExploreRun::NoteEditCopyChange(const Change& change) {
  if (unsettledCopy_) change(*unsettledCopy_);
  if (editUnsettled_) changedSince_.push_back(change);
}

void ExploreRun::UserEditsMergeCell(const Planned& p, bool chainsOwn) {
  const int row = p.knobModule % kMergeRowCount;
  const int column = p.knobWord % g_MergeRowCells[row];
  MergeCell cell;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    cell = *g_MergeStore.current.Cell(row, column);
  }
  cell.value[0] = static_cast<uint16_t>(cell.value[0] + p.knobStep);
  // Noted before the MERGE data have it, as the switch above.
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    const UserCell edit{true, row, column, cell};
    if (chainsOwn) {
      editCell_ = edit;
      userCell_ = UserCell{};
    } else {
      userCell_ = edit;
    }
  }
  std::lock_guard<StateMutex> lock(g_StateMutex);
  *g_MergeStore.current.Cell(row, column) = cell;
}

void ExploreRun::StoreInto(SimUnit& u, int slot, bool newPreset) {
  if (IsSave(chain_) && slot == slot_) {
    SlotBefore before{true, UnitSlot(slot), UnitSlotMerge(slot)};
    std::lock_guard<std::mutex> lock(knownMu_);
    savedSlotBefore_ = std::move(before);
  }
  if (newPreset) {
    writes_->StorePreset(u, slot, NewPreset("Stored"));
  } else {
    writes_->StoreEditBuffer(u, slot);
  }
  const PresetRecord stored = UnitSlot(slot);
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    unsettled_.erase(slot);
    touched_.insert(slot);
    known_[slot].push_back(stored);
    storedDuring_.push_back({slot, stored});
    all_.push_back(stored);
    allNames_.push_back("the unit's store into slot " + std::to_string(slot));
  }
  // Its report makes the stored preset the edit copy, as it is the unit's
  // edit buffer.
  Settle();
}

void ExploreRun::UserEditThenStore(SimUnit& u, const Planned& p) {
  UserTurnsSwitch(p);
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    userEdit_.whileUnsent =
        "the unit reported its store into slot " + std::to_string(p.reportSlot) + " while it was unsent";
  }
  StoreInto(u, p.reportSlot, false);
}

void ExploreRun::UnitLoadsUnreported(int index) {
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    SimWriteMemory& mem = writes_->Memory();
    mem.current = index;
    mem.edit = mem.presets[index];
    std::memcpy(mem.editMerge, mem.merge[index], kSimMergeBytes);
    device_->Data().currentPreset = index;
  }
  std::lock_guard<std::mutex> lock(knownMu_);
  // The editor still holds the preset the unit left, whole.
  editUnsettled_ = true;
  mergeUnsettled_ = true;
  editUnsettledWhy_ = "the unit's load of preset " + std::to_string(index) + ", which it did not report";
  unsettledCopy_.reset();
  changedSince_.clear();
  knob_ = Knob{};
  userEdit_ = UserEdit{};
  userCell_ = UserCell{};
}

void ExploreRun::UnitSelects(int index) {
  const uint32_t loads = g_EditPresetLoads.load();
  unit_->Later(0, [this, index](SimUnit& u) { Footswitch(u, index); });
  unit_->WaitForLaterActs(kEndBoundMs);
  const auto end = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (Clock::now() < end && (g_EditPresetLoads.load() == loads || g_CurrentPresetIndex.load() != index)) {
    WindowTurn();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (g_CurrentPresetIndex.load() != index) Problem("the unit's preset change to " + std::to_string(index) + " was not taken");
}

}  // namespace fault_explore
