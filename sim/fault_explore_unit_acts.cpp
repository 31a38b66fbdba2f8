// The unit's own acts and the user's edits in the fault exploration
// (fault_explore_unit_acts.h).

#include "sim/fault_explore_unit_acts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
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
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "sim/writes_fixture.h"

namespace fault_explore {

void UnitActs::Footswitch(SimUnit& u, int index) {
  rig_.writes->ChangePreset(u, index);
  // The editor loads its bank's copy of that preset whole, as the unit
  // loads its slot: where a chain left the slot unlike the unit's, that is
  // a whole preset unlike the unit's edit buffer. What was edited before
  // (a knob on the unit, a switch in the editor) is gone with the load.
  std::lock_guard<std::mutex> lock(notes_.mu);
  notes_.editUnsettled = notes_.unsettled.count(index) != 0;
  notes_.mergeUnsettled = notes_.editUnsettled.load();
  if (notes_.editUnsettled) {
    notes_.editUnsettledWhy = "a footswitch onto slot " + std::to_string(index) + ", " + notes_.unsettledWhy[index];
  }
  notes_.unsettledCopy.reset();
  notes_.changedSince.clear();
  notes_.knob = Knob{};
  notes_.userEdit = UserEdit{};
  notes_.userCell = UserCell{};
  notes_.editSwitch = UserEdit{};
  notes_.editCell = UserCell{};
}

void UnitActs::TurnKnob(SimUnit& u, const Planned& p, bool frameAtHand, bool userWriteOnItsWay) {
  uint16_t value;
  {
    std::unique_lock<std::mutex> lock = rig_.writes->Lock();
    value = static_cast<uint16_t>(rig_.writes->Memory().edit.modules[p.knobModule].words[p.knobWord] + p.knobStep);
  }
  rig_.writes->TurnKnob(u, p.knobModule, p.knobWord, value);
  ModuleRecord record;
  int current;
  {
    std::unique_lock<std::mutex> lock = rig_.writes->Lock();
    record = rig_.writes->Memory().edit.modules[p.knobModule];
    current = rig_.writes->Memory().current;
  }
  const size_t received = rig_.unit->Payloads().size();
  std::lock_guard<std::mutex> lock(notes_.mu);
  notes_.knob = Knob{true, p.knobModule, p.knobWord, value, current};
  notes_.knob.actedAfter = frameAtHand && received > 0 ? received - 1 : received;
  // The editor takes the module record the unit reported, model and page
  // counted from 0.
  if (record.model != 0) --record.model;
  if (record.page != 0) --record.page;
  const int module = p.knobModule;
  if (!userWriteOnItsWay) notes_.NoteEditCopyChange([module, record](PresetRecord& r) { r.modules[module] = record; });
}

void UnitActs::MoveVolume(SimUnit& u, const Planned& p) {
  const int vol = ModuleVol - 1;
  ModuleRecord record = rig_.UnitEdit().modules[vol];
  // The report carries the switch and one byte of each of words 0 .. 3.
  record.enabled = record.enabled != 0 ? 0 : 1;
  for (int w = 0; w < 4; ++w) record.words[w] = static_cast<uint8_t>((record.words[w] + p.knobStep + w) % 101);
  rig_.writes->SetVolume(u, record.enabled, static_cast<uint8_t>(record.words[0]),
                         static_cast<uint8_t>(record.words[1]), static_cast<uint8_t>(record.words[2]),
                         static_cast<uint8_t>(record.words[3]));
  int current;
  {
    std::unique_lock<std::mutex> lock = rig_.writes->Lock();
    current = rig_.writes->Memory().current;
  }
  notes_.volumeMoved = true;
  const size_t received = rig_.unit->Payloads().size();
  std::lock_guard<std::mutex> lock(notes_.mu);
  // Looked at as a knob: its position stays in the unit's edit buffer.
  notes_.knob = Knob{true, vol, 0, record.words[0], current, received};
  notes_.NoteEditCopyChange([vol, record](PresetRecord& r) {
    r.modules[vol].enabled = record.enabled;
    std::copy(record.words, record.words + 4, r.modules[vol].words);
  });
}

void UnitActs::BufferEdit(SimUnit& u, const Planned& p) {
  const PresetRecord edit = rig_.UnitEdit();
  switch (p.editKind) {
    case kEditTempo: {
      const uint16_t tempo = static_cast<uint16_t>(400 + (edit.tempo + 10 * p.knobStep) % 2000);
      rig_.writes->SetPresetTempo(u, tempo);
      break;
    }
    case kEditAssignment: {
      const int pedal = p.knobWord % 2;
      const ExpAssignment& a = edit.expAssign;
      rig_.writes->SetAssignment(u, pedal, a.target[pedal], a.param[pedal], a.listRow[pedal],
                                 a.mode[pedal] != 0 ? 0 : 1);
      break;
    }
    case kEditCtrl: {
      const int sw = p.knobWord % kCtrlSwitchCount;
      rig_.writes->SetCtrlSwitch(u, sw, edit.ctrl.switchOption[sw] != 0 ? 0 : 1, static_cast<uint8_t>(p.knobStep % 8),
                                 static_cast<uint8_t>(p.knobStep % (kMaxSwitchFunction + 1)));
      break;
    }
    default: {
      const int row = p.knobModule % kMergeRowCount;
      const int column = p.knobWord % g_MergeRowCells[row];
      const SimBytes merge = rig_.UnitEditMerge();
      MergeCell cell;
      std::memcpy(&cell, merge.data() + g_MergeRowOffsets[row] + column * kMergeCellSize, sizeof cell);
      cell.value[0] = static_cast<uint16_t>(cell.value[0] + p.knobStep);
      rig_.writes->EditMergeCell(u, row, column, cell);
      return;
    }
  }
  // The editor takes the fields the unit reported as its handlers write
  // them into the edit copy: the tempo; both pedals' assignments (a target
  // beyond VOL none); every CTRL switch's preset part (its colour and
  // function bounded).
  const PresetRecord now = rig_.UnitEdit();
  std::lock_guard<std::mutex> lock(notes_.mu);
  switch (p.editKind) {
    case kEditTempo:
      notes_.NoteEditCopyChange([now](PresetRecord& r) { r.tempo = now.tempo; });
      break;
    case kEditAssignment:
      notes_.NoteEditCopyChange([now](PresetRecord& r) {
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
      notes_.NoteEditCopyChange([now](PresetRecord& r) {
        for (int i = 0; i < kCtrlSwitchCount; ++i) {
          r.ctrl.switchOption[i] = now.ctrl.switchOption[i];
          r.ctrl.switchColour[i] = std::min<uint8_t>(now.ctrl.switchColour[i], 7);
          r.ctrl.switchFunction[i] = std::min<uint8_t>(now.ctrl.switchFunction[i], kMaxSwitchFunction);
        }
      });
      break;
  }
}

UserEdit UnitActs::UserTurnsSwitch(const Planned& p, EditNote note, bool dropped) {
  const int module = p.knobModule;
  uint8_t enabled;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    enabled = g_EditPreset.modules[module].enabled != 0 ? 0 : 1;
  }
  const UserEdit edit{true, module, enabled, ""};
  // Noted before the edit copy has it: from then on the sender may send it
  // and the unit act on it (a load after that drops the note with it).
  {
    const size_t now = rig_.tap->Written();
    std::lock_guard<std::mutex> lock(notes_.mu);
    if (note == EditNote::kChainsOwn) {
      notes_.editSwitch = edit;
      notes_.userEdit = UserEdit{};
    } else if (note == EditNote::kStep) {
      notes_.userEdit = edit;
    }
    notes_.NoteEditedAgain(false, module, 0, 0, now);
    // Where a transfer the unit stopped answering left the edit copy
    // unlike the unit's edit buffer, the edit copy is what it was, with
    // this switch, unless the editor drops it.
    if (!dropped) {
      notes_.NoteEditCopyChange([module, enabled](PresetRecord& r) { r.modules[module].enabled = enabled; });
    }
  }
  std::lock_guard<StateMutex> lock(g_StateMutex);
  g_EditPreset.modules[module].enabled = enabled;
  return edit;
}

UserCell UnitActs::UserEditsMergeCell(const Planned& p, EditNote note) {
  const int row = p.knobModule % kMergeRowCount;
  const int column = p.knobWord % g_MergeRowCells[row];
  MergeCell cell;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    cell = *g_MergeStore.current.Cell(row, column);
  }
  cell.value[0] = static_cast<uint16_t>(cell.value[0] + p.knobStep);
  const UserCell edit{true, row, column, cell};
  // Noted before the MERGE data have it, as the switch above.
  {
    const size_t now = rig_.tap->Written();
    std::lock_guard<std::mutex> lock(notes_.mu);
    if (note == EditNote::kChainsOwn) {
      notes_.editCell = edit;
      notes_.userCell = UserCell{};
    } else if (note == EditNote::kStep) {
      notes_.userCell = edit;
    }
    notes_.NoteEditedAgain(true, 0, row, column, now);
  }
  std::lock_guard<StateMutex> lock(g_StateMutex);
  *g_MergeStore.current.Cell(row, column) = cell;
  return edit;
}

void UnitActs::NoteDropped(const UserEdit* edit, const UserCell* cell, const std::string& what, bool byALoad) {
  DroppedEdit d;
  d.cell = cell != nullptr;
  if (edit != nullptr) d.module = edit->module;
  if (cell != nullptr) {
    d.row = cell->row;
    d.column = cell->column;
  }
  d.what = what;
  d.from = rig_.tap->Written();
  if (byALoad) d.loadReportFrom = rig_.tap->Count();
  std::lock_guard<std::mutex> lock(notes_.mu);
  notes_.dropped.push_back(d);
}

void UnitActs::StoreInto(SimUnit& u, int slot, bool newPreset, const PresetRecord* record) {
  if (saveSlot >= 0 && slot == saveSlot) {
    SlotBefore before{true, rig_.UnitSlot(slot), rig_.UnitSlotMerge(slot)};
    std::lock_guard<std::mutex> lock(notes_.mu);
    notes_.savedSlotBefore = std::move(before);
  }
  if (newPreset) {
    rig_.writes->StorePreset(u, slot, record != nullptr ? *record : NewPreset("Stored"));
  } else {
    rig_.writes->StoreEditBuffer(u, slot);
  }
  const PresetRecord stored = rig_.UnitSlot(slot);
  {
    std::lock_guard<std::mutex> lock(notes_.mu);
    if (newPreset) {
      // The new preset is the unit's edit buffer now: what was edited in it
      // before is gone with it.
      notes_.knob = Knob{};
      notes_.userEdit = UserEdit{};
      notes_.userCell = UserCell{};
    }
    notes_.unsettled.erase(slot);
    notes_.touched.insert(slot);
    notes_.known[slot].push_back(stored);
    notes_.storedDuring.push_back({slot, stored});
    notes_.all.push_back(stored);
    notes_.allNames.push_back("the unit's store into slot " + std::to_string(slot));
  }
  // Its report makes the stored preset the edit copy, as it is the unit's
  // edit buffer.
  notes_.Settle();
}

void UnitActs::UserEditThenStore(SimUnit& u, const Planned& p) {
  UserTurnsSwitch(p);
  {
    std::lock_guard<std::mutex> lock(notes_.mu);
    notes_.userEdit.whileUnsent =
        "the unit reported its store into slot " + std::to_string(p.reportSlot) + " while it was unsent";
  }
  StoreInto(u, p.reportSlot, false);
}

void UnitActs::UserEditThenFootswitch(SimUnit& u, const Planned& p) {
  const UserEdit edit = UserTurnsSwitch(p, EditNote::kCaller);
  NoteDropped(&edit, nullptr,
              "the switch the user turned in the editor (module " + std::to_string(edit.module) + " to " +
                  std::to_string(edit.enabled) + "), unsent when the unit loaded preset " +
                  std::to_string(p.newPreset) + ",",
              true);
  Footswitch(u, p.newPreset);
}

void UnitActs::UnitLoadsUnreported(int index) {
  {
    std::unique_lock<std::mutex> lock = rig_.writes->Lock();
    SimWriteMemory& mem = rig_.writes->Memory();
    mem.current = index;
    mem.edit = mem.presets[index];
    std::memcpy(mem.editMerge, mem.merge[index], kSimMergeBytes);
    rig_.device->Data().currentPreset = index;
  }
  std::lock_guard<std::mutex> lock(notes_.mu);
  // The editor still holds the preset the unit left, whole.
  notes_.editUnsettled = true;
  notes_.mergeUnsettled = true;
  notes_.editUnsettledWhy = "the unit's load of preset " + std::to_string(index) + ", which it did not report";
  notes_.unsettledCopy.reset();
  notes_.changedSince.clear();
  notes_.knob = Knob{};
  notes_.userEdit = UserEdit{};
  notes_.userCell = UserCell{};
}

void UnitActs::UnitSelects(int index) {
  const uint32_t loads = g_EditPresetLoads.load();
  rig_.unit->Later(0, [this, index](SimUnit& u) { Footswitch(u, index); });
  rig_.unit->WaitForLaterActs(kEndBoundMs);
  const auto end = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (Clock::now() < end && (g_EditPresetLoads.load() == loads || g_CurrentPresetIndex.load() != index)) {
    window_.Turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (g_CurrentPresetIndex.load() != index) {
    rig_.Problem("the unit's preset change to " + std::to_string(index) + " was not taken");
  }
}

PresetRecord UnitActs::NewPreset(const char* name) {
  PresetRecord r = rig_.UnitSlot(rig_.Pick(kSimPresetCount));
  ++rig_.tag;
  std::memset(r.name, 0, sizeof r.name);
  std::snprintf(reinterpret_cast<char*>(r.name), sizeof r.name, "%s %d", name, rig_.tag);
  // Distinct bytes in every part: the spare byte of each module, the VOL
  // record's words beyond those its report carries, and the reserved tail.
  for (ModuleRecord& m : r.modules) m.spare = static_cast<uint8_t>(0x80 | (rig_.tag & 0x7F));
  for (int w = 4; w < kVolWordsHeld; ++w) {
    r.modules[ModuleVol - 1].words[w] = static_cast<uint16_t>(0x100 * (rig_.tag & 0x7F) + w);
  }
  for (size_t i = 0; i < sizeof r.reserved; ++i) {
    r.reserved[i] = static_cast<uint8_t>(rig_.tag * 7 + i);
  }
  std::lock_guard<std::mutex> lock(notes_.mu);
  notes_.all.push_back(r);
  notes_.allNames.push_back(std::string("the new preset \"") + reinterpret_cast<const char*>(r.name) + "\"");
  return r;
}

}  // namespace fault_explore
