// The fault exploration's chains: their table, their inputs and the
// user's roads into them (fault_explore_chains.h).

#include "sim/fault_explore_chains.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "files/capture_import.h"
#include "files/file_choosers.h"
#include "files/files_entry.h"
#include "files/mo_file.h"
#include "files/preset_export.h"
#include "files/preset_normalize.h"
#include "link/chain_flags.h"
#include "link/chain_starters.h"
#include "link/frame.h"
#include "link/link_ui_state.h"
#include "link/looper_transfer.h"
#include "link/record_writes.h"
#include "link/sender.h"
#include "link/transfer_state.h"
#include "link/unit_picture.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "platform/window/nested_loop.h"
#include "platform/window/save_preset_dialog.h"
#include "sim/fault_explore_chain_ends.h"
#include "sim/fault_explore_records.h"
#include "sim/sim_device.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "sim/writes_fixture.h"
#include "ui/drop_down_list.h"
#include "ui/preset_list.h"
#include "ui/ui_state.h"

namespace fault_explore {

// The chains, in the order of enum Chain.
const ChainRules kChains[kChainCount] = {
    {"export", {0x87, 0x8A}, 0, &ChainRoads::PrepareExport, &ChainRoads::StartExport, &ChainEnds::ExportActExplains,
     &ChainEnds::CheckExport},
    {"export n", {0x87, 0x8A}, 0, &ChainRoads::PrepareExport, &ChainRoads::StartExport, &ChainEnds::ExportActExplains,
     &ChainEnds::CheckExport},
    {"save", {0xA5}, kSaveFlag, &ChainRoads::PrepareSave, &ChainRoads::StartSave, &ChainEnds::SaveActExplains,
     &ChainEnds::CheckSave},
    {"import 1", {0xB0}, 0, &ChainRoads::PrepareImport, &ChainRoads::StartImport, &ChainEnds::NoActExplains,
     &ChainEnds::CheckImportOne},
    {"import n", {0xB0}, 0, &ChainRoads::PrepareImport, &ChainRoads::StartImport, &ChainEnds::NoActExplains,
     &ChainEnds::CheckImportSeveral},
    {"DS upload", {0xB1}, 0, &ChainRoads::PrepareUpload, &ChainRoads::StartUploadByLink, &ChainEnds::NoActExplains,
     &ChainEnds::CheckUpload},
    {"NR upload", {0xB1}, 0, &ChainRoads::PrepareUpload, &ChainRoads::StartUploadByLink, &ChainEnds::NoActExplains,
     &ChainEnds::CheckUpload},
    {"IR upload", {0xB1}, 0, &ChainRoads::PrepareUpload, &ChainRoads::StartFromCabList, &ChainEnds::NoActExplains,
     &ChainEnds::CheckUpload},
    {"DS/OD clear", {0xC1}, kClearSlotFlag, &ChainRoads::PrepareClear, &ChainRoads::StartClearByLink,
     &ChainEnds::NoActExplains, &ChainEnds::CheckClear},
    {"AMP clear", {0xC1}, kClearSlotFlag, &ChainRoads::PrepareClear, &ChainRoads::StartClearByLink,
     &ChainEnds::NoActExplains, &ChainEnds::CheckClear},
    {"CAB clear", {0xC1}, kClearSlotFlag, &ChainRoads::PrepareClear, &ChainRoads::StartFromCabList,
     &ChainEnds::NoActExplains, &ChainEnds::CheckClear},
    {"reset", {0xAF}, kFactoryResetFlag, &ChainRoads::PrepareReset, &ChainRoads::StartReset,
     &ChainEnds::NoActExplains, &ChainEnds::CheckReset},
    {"looper up", {0xFD, kLooperUploadDataCode}, 0, &ChainRoads::PrepareLooperUp, &ChainRoads::StartLooperUp,
     &ChainEnds::LooperUpActExplains, &ChainEnds::CheckLooperUp},
    {"looper down", {0xFE, kLooperDownloadDataCode}, 0, &ChainRoads::PrepareLooperDown,
     &ChainRoads::StartLooperDown, &ChainEnds::NoActExplains, &ChainEnds::CheckLooperDown},
    {"read", {0x87}, kCurrentPresetReadFlag, &ChainRoads::PrepareRead, &ChainRoads::StartRead,
     &ChainEnds::NoActExplains, &ChainEnds::CheckSaysNothing},
    {"list save", {0xA5, 0x8E}, kSaveFlag, &ChainRoads::PrepareListSave, &ChainRoads::StartListSave,
     &ChainEnds::SaveActExplains, &ChainEnds::CheckListSave, true},
    {"edit", {0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x99, 0x9A, 0x9B, 0x9C, 0xA9}, 0,
     &ChainRoads::PrepareEdit, &ChainRoads::StartEdit, &ChainEnds::NoActExplains, &ChainEnds::CheckSaysNothing, false,
     &ChainRoads::EditWentOut},
    {"select", {0x8E}, 0, &ChainRoads::PrepareSelect, &ChainRoads::StartSelect, &ChainEnds::NoActExplains,
     &ChainEnds::CheckSelect, false, &ChainRoads::SelectionEnded},
    {"in doubt", {0x8E, 0x87, 0xA5, 0x9E}, 0, &ChainRoads::PrepareDoubt, &ChainRoads::StartDoubt,
     &ChainEnds::NoActExplains, &ChainEnds::CheckDoubt, true, &ChainRoads::DoubtRoadEnded},
};

int ChainFrames(const Rig& rig, int chain) {
  if (chain < 0) return 0;
  const std::vector<int>& codes = kChains[chain].codes;
  int n = 0;
  for (const SimBytes& p : rig.unit->Payloads()) {
    if (p.empty() || std::find(codes.begin(), codes.end(), p[0]) == codes.end()) continue;
    // The editor's answer to a reply it could not take is no request.
    const bool status = p.size() == 2 && (p[1] == StatusAck || p[1] == StatusCrcError || p[1] == StatusUnknownCode ||
                                          p[1] == StatusBadLength);
    if (!status) ++n;
  }
  return n;
}

// ---- the chains: their inputs and the frames a fault may happen at ------------------------

bool ChainRoads::WriteImportFile(const std::string& path, const PresetRecord& r, const SimBytes& merge, bool withMerge,
                                 const SimBytes& capture) {
  MoFile file;
  file.AddEntry(g_MoEntryNames[0], "KV710_BASEDATA", 1, 4);
  file.AppendPayload(reinterpret_cast<const uint8_t*>(&r), kPresetRecordSize);
  if (withMerge) {
    file.AddEntry(g_MoEntryNames[1], "KV710_MERGE", 5, 8);
    file.AppendPayload(merge.data(), kMergeFlatSize);
  }
  if (!capture.empty()) {
    uint8_t name[512] = {'C', 'a', 'p'};
    file.AddEntry(g_MoEntryNames[2], "Cap", 9, 17);
    file.AppendPayload(capture.data(), kToneCaptureDataSize);
    file.AppendPayload(name, sizeof name);
  }
  return file.Save(path);
}

void ChainRoads::PrepareExport() {
  const SimDeviceData& d = rig_.device->Data();
  // The capture slot of a preset, when the unit marks a capture there.
  auto captureOf = [&](int s) {
    const int c = rig_.UnitSlot(s).modules[ModuleToneCap - 1].model - 1;
    return c >= 0 && c < kSimToneCapSlots && d.toneCapKinds[c] < 3 ? c : -1;
  };
  // A footswitch on the unit selects a preset whose capture slot holds a
  // capture (the export fetches it), or one whose slot is empty.
  const bool withCapture = rig_.Chance(50);
  int index = -1;
  for (int tries = 0; tries < 1000 && index < 0; ++tries) {
    const int s = rig_.Pick(kSimPresetCount);
    if ((captureOf(s) >= 0) == withCapture) index = s;
  }
  if (index >= 0 && index != rig_.UnitCurrent()) acts_.UnitSelects(index);
  const int current = rig_.UnitCurrent();
  in_.ownSlot = current;
  in_.exportSlots = {current};
  if (in_.chain == kExportSeveral) {
    // Often a slot a chain left unfinished, which the editor does not know.
    std::vector<int> unsettled;
    {
      std::lock_guard<std::mutex> lock(notes_.mu);
      unsettled.assign(notes_.unsettled.begin(), notes_.unsettled.end());
    }
    unsettled.erase(std::remove(unsettled.begin(), unsettled.end(), current), unsettled.end());
    if (!unsettled.empty() && rig_.Chance(90)) {
      in_.exportSlots.push_back(unsettled[static_cast<size_t>(rig_.Pick(static_cast<int>(unsettled.size())))]);
    }
    const int more = 1 + rig_.Pick(2);
    while (static_cast<int>(in_.exportSlots.size()) < 1 + more) {
      const int s = rig_.Pick(kSimPresetCount);
      if (std::find(in_.exportSlots.begin(), in_.exportSlots.end(), s) == in_.exportSlots.end()) {
        in_.exportSlots.push_back(s);
      }
    }
    std::sort(in_.exportSlots.begin(), in_.exportSlots.end());
  }
  for (int part = 1; part <= 4; ++part) {
    in_.targets.push_back({0x87, {{1, part}}, "the export's read part " + std::to_string(part)});
  }
  // The capture fetch of each preset's capture slot.
  for (int s : in_.exportSlots) {
    const int c = captureOf(s);
    if (c < 0) continue;
    for (int part = 1; part <= 8; ++part) {
      in_.targets.push_back({0x8A,
                             {{1, 8}, {2, c + 1}, {3, part}},
                             "the capture fetch of slot " + std::to_string(c + 1) + " part " + std::to_string(part)});
    }
  }
  ++rig_.tag;
  in_.exportPaths.clear();
  const std::string base = rig_.folder + "/export-" + std::to_string(rig_.seed) + "-" + std::to_string(rig_.tag);
  std::filesystem::create_directories(base);
  if (in_.chain == kExportOne) {
    // A name of the form the import takes: the export writes no file under
    // another.
    PresetRecord named{};
    SetPresetName(&named, u"exported");
    in_.exportPaths.push_back(base + "/" + Utf16ToUtf8(PresetFileName(current, named)));
    window_.chooser = {{Utf8ToUtf16(in_.exportPaths[0])}};
  } else {
    for (int s : in_.exportSlots) {
      in_.exportPaths.push_back(base + "/" + Utf16ToUtf8(PresetFileName(s, rig_.UnitSlot(s))));
    }
    window_.chooser = {{Utf8ToUtf16(base)}};
  }
  for (const std::string& path : in_.exportPaths) std::filesystem::remove(path);
}

void ChainRoads::PrepareSave() {
  in_.slot = rig_.Pick(kSimPresetCount);
  in_.ownSlot = in_.slot;
  acts_.saveSlot = in_.slot;
  for (int part = 1; part <= 4; ++part) {
    in_.targets.push_back({0xA5, {{1, in_.slot}, {3, part}}, "save part " + std::to_string(part)});
  }
  ++rig_.tag;
  in_.savedName = u"Saved " + Utf8ToUtf16(std::to_string(rig_.tag));
  const int road = rig_.Pick(20);
  in_.saveRoad = road < 10 ? kSaveBufferUnknown : road < 15 ? kSaveWhileWaiting : kSavePlain;
  if (in_.saveRoad == kSaveBufferUnknown) {
    // The unit acted on a request whose answer was lost and loaded another
    // preset: the link wants its edit buffer read, and the user saves
    // before the window's timer begins that read.
    int index;
    do {
      index = rig_.Pick(kSimPresetCount);
    } while (index == rig_.UnitCurrent());
    acts_.UnitLoadsUnreported(index);
    in_.quiet = rig_.Chance(85);
    in_.stepNote = ", the unit on preset " + std::to_string(index) + " unreported, saved before the read";
  } else if (in_.saveRoad == kSaveWhileWaiting) {
    // The user saves while the sender waits for the answer to a write of
    // the user's, sometimes with another edit not yet sent; before the
    // save's part 1 can go out, the unit loads a preset, stores its edit
    // buffer into another slot or stores a new preset into the save's.
    Planned& a = in_.waitAct;
    static const int acts[] = {kPresetChange, kPresetChange, kStoreElsewhere, kReportOwn};
    a.fault = acts[rig_.Pick(static_cast<int>(std::size(acts)))];
    do {
      a.newPreset = rig_.Pick(kSimPresetCount);
    } while (a.newPreset == rig_.UnitCurrent());
    do {
      a.reportSlot = rig_.Pick(kSimPresetCount);
    } while (a.reportSlot == in_.slot || a.reportSlot == rig_.UnitCurrent());
    if (a.fault == kReportOwn) a.reportSlot = in_.slot;
    in_.unsentEdit = rig_.Chance(50);
    PickWaitEdits();
    // The preset the footswitch loads holds the unsent switch as it was
    // before the user turned it.
    if (a.fault == kPresetChange && in_.unsentEdit) {
      const uint8_t before = rig_.UnitEdit().modules[in_.waitEditModule].enabled;
      for (int i = 0; i < kSimPresetCount; ++i) {
        const int s = (a.newPreset + i) % kSimPresetCount;
        if (s != rig_.UnitCurrent() && rig_.UnitSlot(s).modules[in_.waitEditModule].enabled == before) {
          a.newPreset = s;
          break;
        }
      }
    }
    in_.quiet = true;
    in_.stepNote = std::string(", pressed while the sender waits") + (in_.unsentEdit ? " with an edit unsent" : "") +
                   ", the unit's " +
                   (a.fault == kPresetChange ? "footswitch to " + std::to_string(a.newPreset)
                                             : "store into slot " + std::to_string(a.reportSlot)) +
                   " before part 1";
  }
  notes_.lastSave.preset = rig_.UnitEdit();
  notes_.lastSave.merge = rig_.UnitEditMerge();
  in_.savedUnsettled = notes_.editUnsettled || notes_.mergeUnsettled;
}

void ChainRoads::PrepareImport() {
  const int n = in_.chain == kImportOne ? 1 : 2 + rig_.Pick(2);
  while (static_cast<int>(in_.importSlots.size()) < n) {
    const int s = rig_.Pick(kSimPresetCount);
    if (std::find(in_.importSlots.begin(), in_.importSlots.end(), s) == in_.importSlots.end()) {
      in_.importSlots.push_back(s);
    }
  }
  // Often the unit's current slot among several: the transfer writes the
  // unit's edit buffer there too.
  in_.currentAtStart = rig_.UnitCurrent();
  if (in_.chain == kImportSeveral && rig_.Chance(60) &&
      std::find(in_.importSlots.begin(), in_.importSlots.end(), in_.currentAtStart) == in_.importSlots.end()) {
    in_.importSlots[static_cast<size_t>(rig_.Pick(n))] = in_.currentAtStart;
  }
  in_.ownSlot = in_.chain == kImportOne ? rig_.UnitCurrent() : in_.importSlots[rig_.Pick(n)];
  ++rig_.tag;
  const std::string dir = rig_.folder + "/import-" + std::to_string(rig_.seed) + "-" + std::to_string(rig_.tag);
  std::filesystem::create_directories(dir);
  std::vector<std::u16string> paths;
  for (int l = 0; l < n; ++l) {
    PresetRecord r = acts_.NewPreset("Imported");
    SimBytes merge(kMergeFlatSize, 0);
    for (int i = kSynthMergeRowBytes; i < kMergeDataSize; ++i) {
      merge[i] = static_cast<uint8_t>((i * 5 + rig_.tag) % 251);
    }
    SimBytes capture;
    if (l == 0 && rig_.Chance(in_.chain == kImportOne ? 60 : 30)) {
      in_.captureSlot = 1 + rig_.Pick(kToneCaptureSlots);
      // Often, for one preset, a slot the editor marks with a capture: the
      // import asks whether to replace it (the TONE CAP overlay).
      if (in_.chain == kImportOne && rig_.Chance(80)) {
        std::vector<int> held;
        {
          std::lock_guard<StateMutex> lock(g_StateMutex);
          for (int c = 0; c < kToneCaptureSlots; ++c) {
            if (ToneCapSlotKind(c) >= 0) held.push_back(c + 1);
          }
        }
        if (!held.empty()) in_.captureSlot = held[static_cast<size_t>(rig_.Pick(static_cast<int>(held.size())))];
      }
      in_.captureKindBefore = rig_.UnitCaptureKind(in_.captureSlot - 1);
      r.modules[ModuleToneCap - 1].model = static_cast<uint8_t>(in_.captureSlot);
      r.modules[ModuleToneCap - 1].words[5] = static_cast<uint16_t>(rig_.Pick(3));
      capture.resize(kToneCaptureDataSize);
      for (int i = 0; i < kToneCaptureDataSize; ++i) capture[i] = static_cast<uint8_t>((i * 3 + rig_.tag) % 253);
      in_.captureData = capture;
    }
    // A preset as the import leaves it (its normalisation and the kind
    // fix-up of a preset without a capture of its own change nothing
    // more), so that the unit must receive it byte for byte. A preset on
    // the capture slot the import's own capture goes to takes that
    // capture's kind.
    if (capture.empty() && in_.captureSlot != 0 && r.modules[ModuleToneCap - 1].model == in_.captureSlot) {
      r.modules[ModuleToneCap - 1].words[5] = in_.imported[0].modules[ModuleToneCap - 1].words[5];
    } else if (capture.empty()) {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      CaptureKindFixUp(&r);
    }
    const bool withMerge = r.expAssign.mode[0] == 1 || r.expAssign.mode[1] == 1;
    NormalizeImportedPreset(&r, withMerge ? merge.data() : nullptr, false);
    PresetRecord again = r;
    SimBytes mergeAgain = merge;
    NormalizeImportedPreset(&again, withMerge ? mergeAgain.data() : nullptr, false);
    if (!Same(&again, &r, sizeof r) || mergeAgain != merge) rig_.Problem("import: a normalised preset is not normal");
    const std::string path = dir + "/" + Utf16ToUtf8(PresetFileName(in_.importSlots[l], r));
    if (!WriteImportFile(path, r, merge, withMerge, capture)) {
      rig_.Problem("import: the file " + path + " was not written");
    }
    paths.push_back(Utf8ToUtf16(path));
    in_.imported.push_back(r);
    in_.importedMerge.push_back(StoredMergeForm(withMerge ? merge : SimBytes(kMergeFlatSize, 0)));
    {
      std::lock_guard<std::mutex> k(notes_.mu);
      notes_.known[in_.importSlots[l]].push_back(r);
      notes_.all.push_back(r);
      notes_.allNames.push_back("the imported preset \"" + std::string(reinterpret_cast<const char*>(r.name)) + "\"");
    }
  }
  window_.chooser = {paths};
  // One preset goes to the unit's edit buffer, its chunks named by slot 0.
  for (int l = 0; l < n; ++l) {
    const int s = in_.chain == kImportOne ? 0 : in_.importSlots[l];
    const int chunks = 8 + (l == 0 && in_.captureSlot != 0 ? 9 : 0);
    for (int c = 1; c <= chunks; ++c) {
      in_.targets.push_back({0xB0,
                             {{1, s}, {3, c}},
                             (in_.chain == kImportOne ? std::string("import chunk ")
                                                      : "import of slot " + std::to_string(s) + " chunk ") +
                                 std::to_string(c)});
    }
  }
  // The unit stores its edit buffer into another slot while the capture
  // question (if the import asks it) is open: the link wants that slot's
  // MERGE data read, which must wait for the answer.
  if (in_.captureSlot != 0 && in_.chain == kImportOne && rig_.Chance(85)) {
    do {
      in_.questionSlot = rig_.Pick(kSimPresetCount);
    } while (in_.questionSlot == in_.currentAtStart);
  }
  PlanTransferEdit();
}

void ChainRoads::PlanTransferEdit() {
  if (!rig_.Chance(75)) return;
  // Where: any frame, or for several presets one of the current slot's or
  // the frames on either side of them.
  const int count = static_cast<int>(in_.targets.size());
  std::vector<int> near;
  for (int i = 0; i < count; ++i) {
    if (in_.targets[static_cast<size_t>(i)].match[0].second == in_.currentAtStart) near.push_back(i);
  }
  if (in_.chain == kImportSeveral && !near.empty()) {
    if (near.front() > 0) near.push_back(near.front() - 1);
    if (near.back() + 1 < count) near.push_back(near.back() + 1);
  }
  // Often on a part the transfer has not yet taken (the record before
  // chunk 4, the MERGE data before chunk 8).
  in_.transferEditCell = rig_.Chance(30);
  const int unfinished = in_.transferEditCell ? 7 : 3;
  int at = rig_.Pick(count);
  if (in_.chain == kImportOne && rig_.Chance(70)) at = rig_.Pick(std::min(count, unfinished));
  if (in_.chain == kImportSeveral && !near.empty() && rig_.Chance(70)) {
    at = near[static_cast<size_t>(rig_.Pick(static_cast<int>(near.size())))];
    if (rig_.Chance(60)) at = near.front() + rig_.Pick(unfinished);
  }
  in_.transferEditAt = at;
  PickKnob(rig_, &in_.transferEditPlan);
  const Target& t = in_.targets[static_cast<size_t>(at)];
  const Planned& e = in_.transferEditPlan;
  if (in_.transferEditCell) {
    const int row = e.knobModule % kMergeRowCount;
    in_.stepNote += ", a MERGE cell (row " + std::to_string(row) + " column " +
                    std::to_string(e.knobWord % g_MergeRowCells[row]) + ") edited before " + t.label;
  } else {
    in_.stepNote += ", a switch (module " + std::to_string(e.knobModule) + ") turned before " + t.label;
  }
  // Where the transfer writes the unit's edit buffer and has not yet taken
  // the edit's part, the unit often stops answering before it does: the
  // edit was made on the preset the transfer replaces.
  const int slot = t.match[0].second;
  const int chunk = t.match[1].second;
  const int partEnd = in_.transferEditCell ? 8 : 4;
  // (At a later frame: the unit makes one act of a frame's.)
  if ((in_.chain == kImportOne || slot == in_.currentAtStart) && chunk < partEnd) {
    for (int i = at + 1; i < count; ++i) {
      const Target& u = in_.targets[static_cast<size_t>(i)];
      if (u.match[0].second == slot && u.match[1].second == partEnd) in_.stopHint = StopHint{at + 1, i};
    }
  }
}

void ChainRoads::ArmTransferEdit() {
  if (in_.transferEditAt < 0) return;
  const int at = in_.transferEditAt;
  const Target t = in_.targets[static_cast<size_t>(at)];
  const bool one = in_.chain == kImportOne;
  const int slot = t.match[0].second;
  const int chunk = t.match[1].second;
  const bool cell = in_.transferEditCell;
  // The transfer writes the unit's edit buffer at this frame (the user's
  // writes wait), and has taken the edit's part (the record at chunk 4)
  // by then, or not.
  const bool held = (one || slot == in_.currentAtStart) && chunk <= 8;
  const bool taken = !cell && chunk >= 5;
  int faultAt = -1;
  for (int i = 0; i < static_cast<int>(in_.targets.size()); ++i) {
    if (in_.targets[static_cast<size_t>(i)].label == in_.plan.target.label) faultAt = i;
  }
  // (Where the unit loaded or stored a preset, the transfer may write the
  // edit buffer again or no more: nothing is expected of the edit.)
  const bool loads = LoadsAPreset(in_.plan.fault) && faultAt >= 0;
  const bool dropped = held && !taken && !loads;
  // Kept, it reaches the unit's edit buffer, unless the transfer writes the
  // current slot after it.
  const auto current = std::find(in_.importSlots.begin(), in_.importSlots.end(), in_.currentAtStart);
  const auto mine = std::find(in_.importSlots.begin(), in_.importSlots.end(), slot);
  const bool currentLater = !one && current != in_.importSlots.end() && current > mine;
  const EditNote note = !dropped && !loads && !currentLater ? EditNote::kStep : EditNote::kCaller;
  const Planned e = in_.transferEditPlan;
  in_.transferEditFree = loads && one;
  auto freeEdit = in_.freeEdit;
  auto freeCell = in_.freeCell;
  auto seen = std::make_shared<int>(0);
  rig_.unit->BeforeReply(
      0xB0, [t, seen](const SimBytes& payload) { return Matches(payload, t) && ++*seen == 1; },
      [this, e, note, dropped, cell, t, freeEdit, freeCell](SimUnit&) {
        if (cell) {
          const UserCell c = acts_.UserEditsMergeCell(e, note);
          *freeCell = c;
          if (dropped) {
            acts_.NoteDropped(nullptr, &c,
                              "the MERGE cell the user edited in the editor (row " + std::to_string(c.row) + " column " +
                                  std::to_string(c.column) + ") at " + t.label +
                                  ", before the import took its MERGE data,");
          }
        } else {
          const UserEdit w = acts_.UserTurnsSwitch(e, note, dropped);
          *freeEdit = w;
          if (dropped) {
            acts_.NoteDropped(&w, nullptr,
                              "the switch the user turned in the editor (module " + std::to_string(w.module) + " to " +
                                  std::to_string(w.enabled) + ") at " + t.label + ", before the import took its record,");
          }
        }
      });
}

void ChainRoads::PrepareUpload() {
  in_.uploadKind = in_.chain == kUploadDs ? UploadDs : in_.chain == kUploadNr ? UploadNr : UploadIr;
  UploadKindInfo info{};
  GetUploadKindInfo(in_.uploadKind, &info);
  // One file, or a batch of two or three the upload loads itself (the
  // fake loaders: byte k of a file is (k + its first letter) mod 251;
  // an impulse response the same samples whatever its name).
  const int files = rig_.Chance(60) ? 1 : 2 + rig_.Pick(2);
  in_.uploadSlot = info.firstSlot + rig_.Pick(info.lastSlot - info.firstSlot - files + 2);
  in_.uploadData.clear();
  std::vector<std::u16string> paths;
  for (int i = 0; i < files; ++i) {
    const std::u16string file = std::u16string(1, static_cast<char16_t>(u'A' + rig_.Pick(26))) + u"file";
    paths.push_back(u"/batch/" + file);
    const uint8_t letter = static_cast<uint8_t>(file[0]);
    SimBytes data;
    if (in_.uploadKind == UploadIr) {
      for (int k = 0; k < kIrSampleCount; ++k) {
        const uint32_t v = static_cast<uint32_t>((k * 977) % 0x1000000 - 0x800000);
        for (int b = 0; b < 3; ++b) data.push_back(static_cast<uint8_t>((v >> (8 * b)) & 0xFF));
      }
    } else if (files > 1) {
      const int n = in_.uploadKind == UploadDs ? kDsUploadBytes : kNrUploadBytes;
      for (int k = 0; k < n; ++k) data.push_back(static_cast<uint8_t>((k + letter) % 251));
    }
    in_.uploadData.push_back(data);
  }
  {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    g_FakeFiles.failingName.clear();
    if (files > 1 && rig_.Chance(20)) {
      // Sometimes the batch's last file cannot be read; a name the batch
      // has twice fails at its first.
      g_FakeFiles.failingName = paths.back().substr(7);
      for (int i = 0; i < files && in_.unreadableFile < 0; ++i) {
        if (paths[i].substr(7) == g_FakeFiles.failingName) in_.unreadableFile = i;
      }
    }
  }
  window_.chooser = {paths};
  window_.ScriptChooser(window_.chooser);
  if (files == 1 && in_.uploadKind != UploadIr) {
    // A single DS or NR file, as the user slot list leaves it loaded.
    for (int k = 0; k < kDsUploadBytes; ++k) g_DsUploadData[k] = static_cast<uint8_t>(k * 7 + rig_.tag);
    for (int k = 0; k < kNrUploadBytes / 2; ++k) g_NrUploadWords[k] = static_cast<uint16_t>(k * 9 + rig_.tag);
    SimBytes& one = in_.uploadData[0];
    if (in_.uploadKind == UploadDs) one.assign(g_DsUploadData, g_DsUploadData + kDsUploadBytes);
    if (in_.uploadKind == UploadNr) {
      const uint8_t* b = reinterpret_cast<const uint8_t*>(g_NrUploadWords);
      one.assign(b, b + kNrUploadBytes);
    }
    std::memset(g_UploadFileTitle, 0, sizeof g_UploadFileTitle);
    std::memcpy(g_UploadFileTitle, "File", 4);
    g_UploadKind.store(static_cast<uint8_t>(in_.uploadKind));
    g_UploadFileCount.store(1);
  }
  for (int i = 0; i < files; ++i) {
    for (int part = 1; part <= info.parts; ++part) {
      in_.targets.push_back(
          {0xB1,
           {{3, in_.uploadSlot + i}, {5, part}},
           "the upload into slot " + std::to_string(in_.uploadSlot + i) + " part " + std::to_string(part)});
    }
  }
}

void ChainRoads::PrepareClear() {
  const int kind = in_.chain == kClearDs ? UploadDs : in_.chain == kClearAmp ? UploadNr : UploadIr;
  UploadKindInfo info{};
  GetUploadKindInfo(kind, &info);
  in_.clearModule = info.moduleId;
  in_.uploadSlot = info.firstSlot + rig_.Pick(info.lastSlot - info.firstSlot + 1);
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    SetUserSlotLabel(in_.clearModule, in_.uploadSlot - 1, u"My Room");
  }
  in_.clearsBefore = rig_.writes->ClearsOf(in_.clearModule - 1, in_.uploadSlot);
  in_.targets.push_back({0xC1, {{1, in_.clearModule - 1}, {2, in_.uploadSlot}}, "the clear"});
}

void ChainRoads::PrepareReset() {
  in_.resetsBefore = rig_.unit->CountFrames(0xAF);
  in_.resetDeclined = rig_.Chance(10);
  in_.targets.push_back({0xAF, {}, "the reset"});
}

void ChainRoads::PrepareLooperUp() {
  in_.looperAudio.resize(kLooperChunkBytes * 2 + 3000);
  for (size_t i = 0; i < in_.looperAudio.size(); ++i) {
    in_.looperAudio[i] = static_cast<uint8_t>((i * 11 + rig_.tag) % 253);
  }
  {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    g_FakeFiles.source = in_.looperAudio;
    g_FakeFiles.readPos = 0;
  }
  g_LooperUploadSize.store(static_cast<uint32_t>(in_.looperAudio.size()));
  in_.targets.push_back({0xFD, {}, "the looper upload's announcement"});
  for (int k = 1; k <= 3; ++k) {
    for (int f = 0; f < (k < 3 ? 48 : 6); ++f) {
      in_.targets.push_back({kLooperUploadDataCode,
                             {{1, k}, {2, 0}, {3, f}},
                             "looper chunk " + std::to_string(k) + " frame " + std::to_string(f)});
    }
  }
}

void ChainRoads::PrepareRead() {
  // The link asks for the read where it does not know what the unit's edit
  // buffer holds. Sometimes that is a preset the editor does not hold: the
  // unit acted on a request whose answer was lost, and loaded another
  // preset. Sometimes the user has edited a MERGE cell of a preset with a
  // pedal in MERGE mode, which the unit took: the preset stays modified.
  switch (rig_.Pick(4)) {
    case 0: {
      int index;
      do {
        index = rig_.Pick(kSimPresetCount);
      } while (index == rig_.UnitCurrent());
      acts_.UnitLoadsUnreported(index);
      in_.stepNote = ", the unit on preset " + std::to_string(index) + " unreported";
      break;
    }
    case 1: {
      if (!PedalInMergeMode(rig_.UnitEdit())) acts_.UnitSelects(PickMergeModePreset());
      Planned edit;
      PickKnob(rig_, &edit);
      acts_.UserEditsMergeCell(edit);
      UserCell cell;
      {
        std::lock_guard<std::mutex> lock(notes_.mu);
        cell = notes_.userCell;
      }
      const int at = g_MergeRowOffsets[cell.row] + cell.column * kMergeCellSize;
      const auto end = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
      while (Clock::now() < end && (!Same(rig_.UnitEditMerge().data() + at, &cell.cell, sizeof cell.cell) ||
                                    g_AwaitingReply.load() != 0 || g_PresetModified.load() != 1)) {
        window_.Turn();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      in_.stepNote = ", a MERGE cell (row " + std::to_string(cell.row) + " column " + std::to_string(cell.column) +
                     ") of preset " + std::to_string(rig_.UnitCurrent()) + " edited first";
      break;
    }
    default:
      break;
  }
  in_.ownSlot = rig_.UnitCurrent();
  for (int part = 1; part <= 8; ++part) {
    in_.targets.push_back({0x87, {{1, part}}, "the read of the unit's edit buffer part " + std::to_string(part)});
  }
}

void ChainRoads::PrepareListSave() {
  in_.slot = rig_.UnitCurrent();  // the loaded preset, saved into its own slot
  in_.ownSlot = in_.slot;
  acts_.saveSlot = in_.slot;
  do {
    in_.listTarget = rig_.Pick(kSimPresetCount);
  } while (in_.listTarget == in_.slot);
  // The user turns a switch of the current preset, which the unit takes:
  // the preset is modified.
  // The preset saved is the unit's edit buffer once it has acted on the
  // switch's write: a write carries the module's record as the edit copy
  // holds it, which may differ from the unit's in more than the switch
  // (an edit copy a transfer left unlike it), or the unit may hold that
  // switch already.
  Planned edit;
  PickKnob(rig_, &edit);
  const int writes = rig_.unit->CountFrames(0x90 + edit.knobModule);
  acts_.UserTurnsSwitch(edit);
  const uint8_t enabled = notes_.userEdit.enabled;
  const auto end = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (Clock::now() < end &&
         (rig_.unit->CountFrames(0x90 + edit.knobModule) <= writes || !rig_.unit->CaughtUp() ||
          rig_.UnitEdit().modules[edit.knobModule].enabled != enabled || g_PresetModified.load() != 1)) {
    window_.Turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (g_PresetModified.load() != 1) rig_.Problem("list save: a switch turned did not mark the preset modified");
  // (The user presses the row once the window takes presses: the run waits
  // for that right before the press.)
  {
    std::lock_guard<std::mutex> lock(notes_.mu);
    notes_.userEdit = UserEdit{};
  }
  notes_.lastSave.preset = rig_.UnitEdit();
  notes_.lastSave.merge = rig_.UnitEditMerge();
  in_.savedUnsettled = notes_.editUnsettled || notes_.mergeUnsettled;
  // Sometimes the user presses the row while the sender waits for the
  // answer to another switch's write, with a third switch not yet sent:
  // Yes saves both first.
  if (rig_.Chance(35)) {
    in_.pickRoad = kPickWithAnEditUnsent;
    PickWaitEdits();
    in_.quiet = true;
    in_.stepNote = ", pressed while the sender waits with an edit unsent";
  }
  for (int part = 1; part <= 4; ++part) {
    in_.targets.push_back({0xA5, {{1, in_.slot}, {3, part}}, "the list's save part " + std::to_string(part)});
  }
  in_.targets.push_back({0x8E, {{1, in_.listTarget}}, "the selection of preset " + std::to_string(in_.listTarget)});
  for (int part = 1; part <= 8; ++part) {
    in_.targets.push_back({0x87, {{1, part}}, "the read of the unit's edit buffer part " + std::to_string(part)});
  }
}

void ChainRoads::PrepareLooperDown() {
  in_.looperAudio.resize(kLooperChunkBytes * 2 + 5000);
  for (size_t i = 0; i < in_.looperAudio.size(); ++i) {
    in_.looperAudio[i] = static_cast<uint8_t>((i * 13 + rig_.tag) % 251);
  }
  rig_.writes->SetLooperDownload(in_.looperAudio);
  {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    g_FakeFiles.written.clear();
    g_FakeFiles.headers = 0;
    g_FakeFiles.finishes = 0;
    g_FakeFiles.headerSize = 0xFFFFFFFF;
  }
  in_.targets.push_back({0xFE, {}, "the looper download's request"});
  for (int k = 1; k <= 3; ++k) {
    in_.targets.push_back(
        {kLooperDownloadDataCode, {{2, k}}, "the acknowledgement of looper chunk " + std::to_string(k)});
  }
}

void ChainRoads::PrepareEdit() {
  // The user's edit in the editor on a free link, as a panel makes it: a
  // module's switch, or a MERGE cell; the fault happens at its write.
  in_.ownSlot = rig_.UnitCurrent();
  in_.editPlan = Planned{};
  PickKnob(rig_, &in_.editPlan);
  in_.editMergeCell = rig_.Chance(35);
  if (in_.editMergeCell) {
    const int row = in_.editPlan.knobModule % kMergeRowCount;
    const int column = in_.editPlan.knobWord % g_MergeRowCells[row];
    in_.targets.push_back({0xA9,
                           {{1, row}, {2, column}},
                           "the write of MERGE cell row " + std::to_string(row) + " column " + std::to_string(column)});
  } else {
    in_.targets.push_back({0x90 + in_.editPlan.knobModule,
                           {},
                           "the write of module " + std::to_string(in_.editPlan.knobModule) + "'s switch"});
  }
}

void ChainRoads::PrepareSelect() {
  // Another preset picked in the list (often one with a pedal in MERGE
  // mode), its selection the frame a fault happens at, and the read of the
  // unit's edit buffer that may follow it.
  in_.ownSlot = rig_.UnitCurrent();
  do {
    in_.selectTarget = rig_.Chance(30) ? PickMergeModePreset() : rig_.Pick(kSimPresetCount);
  } while (in_.selectTarget == rig_.UnitCurrent() || in_.selectTarget == g_LoadedPresetIndex.load());
  // Sometimes pressed while the sender waits for the answer to a write of
  // the user's: with another edit not yet sent (No drops it), or with a
  // read of the link's own begun right after the press, whose first part
  // is answered before the selection goes out. Or the selection's answer
  // comes as the sender gives it up, the user turning a switch right then.
  const int road = rig_.Pick(20);
  if (road < 16) {
    in_.pickRoad = road < 5 ? kPickWithAnEditUnsent : road < 12 ? kPickThenARead : kPickAnsweredAsGivenUp;
    PickWaitEdits();
    in_.quiet = true;
    in_.stepNote = in_.pickRoad == kPickWithAnEditUnsent ? ", pressed while the sender waits with an edit unsent"
                   : in_.pickRoad == kPickThenARead
                       ? ", pressed while the sender waits, a read begun after it"
                       : ", its answers to two sends lost, the third's taken as the sender gives it up, a switch "
                         "turned then";
  }
  in_.targets.push_back({0x8E, {{1, in_.selectTarget}}, "the selection of preset " + std::to_string(in_.selectTarget)});
  for (int part = 1; part <= 8; ++part) {
    in_.targets.push_back({0x87, {{1, part}}, "the read of the unit's edit buffer part " + std::to_string(part)});
  }
}

void ChainRoads::PrepareDoubt() {
  // The road is the step's whole point: no fault of its own.
  in_.quiet = true;
  in_.ownSlot = rig_.UnitCurrent();
  in_.doubtRoad = rig_.Pick(kDoubtRoads);
  in_.framesLost = rig_.Chance(50);
  in_.actWhileSilent = rig_.Chance(25);
  do {
    in_.slot = rig_.Pick(kSimPresetCount);
  } while (in_.slot == in_.ownSlot || in_.slot == g_LoadedPresetIndex.load());
  do {
    in_.listTarget = rig_.Pick(kSimPresetCount);
  } while (in_.listTarget == in_.ownSlot || in_.listTarget == in_.slot);
  // A save's road: sometimes the preset picked holds what the unit plays
  // (the unit stores its edit buffer there, then goes back), so that where
  // the unit takes the pick it holds what the window shows, and the save
  // stores.
  in_.alike = in_.doubtRoad != kDoubtPress && rig_.Chance(40);
  if (in_.alike) {
    const int playing = in_.ownSlot;
    rig_.unit->Later(0, [this](SimUnit& u) { acts_.StoreInto(u, in_.slot, false); });
    rig_.unit->WaitForLaterActs(kEndBoundMs);
    acts_.UnitSelects(playing);
  }
  ++rig_.tag;
  in_.savedName = u"Doubt " + Utf8ToUtf16(std::to_string(rig_.tag));
  static const char* const kRoadNames[] = {"the FX LOOP switch pressed", "saved through the dialog",
                                           "another preset pressed, \"save it?\" answered Yes"};
  in_.stepNote = std::string(", the unit silent through the pick of preset ") + std::to_string(in_.slot) + " (" +
                 (in_.framesLost ? "its frames" : "its answers") + " lost" + (in_.alike ? ", a preset alike" : "") +
                 "), " + kRoadNames[in_.doubtRoad] + (in_.actWhileSilent ? " while it is silent" : " once it answers again");
}

bool ChainRoads::TurnUntil(const std::function<bool()>& done, const std::string& what) {
  const auto end = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (!done()) {
    if (Clock::now() >= end) {
      rig_.Problem(std::string(kChains[in_.chain].name) + ": " + what);
      return false;
    }
    window_.Turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void ChainRoads::UnitAnswersAgain() {
  rig_.writes->SetUnanswered(0x8E, false);
  rig_.writes->SetUnanswered(0x87, false);
  rig_.unit->SetSilent(false);
  in_.answeredAgainAt = rig_.unit->Payloads().size();
}

bool ChainRoads::StartDoubt() {
  auto reads = [this] { return rig_.EditBufferReads(0); };
  // No chain runs, the wait cursor is down, the sender waits for nothing
  // and no read of the link's own waits to begin (while the unit is silent
  // the doubt's read is wanted again at its pace): the user's press is
  // taken where nothing refuses it for the doubt.
  auto idle = [] {
    return g_ActiveChain.load() == ChainNone && !platform::IsBusy() && g_AwaitingReply.load() == 0 &&
           !OwnReadWanted();
  };
  // The unit falls silent: it answers nothing, and where its frames are
  // lost it takes none of the pick's and of the read's either.
  in_.selectionsBefore = rig_.unit->CountFrames(0x8E);
  const int readsBefore = reads();
  if (in_.framesLost) {
    rig_.writes->SetUnanswered(0x8E, true);
    rig_.writes->SetUnanswered(0x87, true);
  }
  rig_.unit->SetSilent(true);
  // The pick: its sends go unanswered, the sender gives it up, and the read
  // of the edit buffer the give-up asks for goes unanswered too.
  PressListRow(in_.slot, platform::AnswerNo);
  if (!TurnUntil(
          [&] {
            return rig_.unit->CountFrames(0x8E) >= in_.selectionsBefore + kSendsPerRequest && reads() > readsBefore &&
                   idle();
          },
          "the pick through the silence did not end with its read unanswered")) {
    UnitAnswersAgain();
    return false;
  }
  in_.doubtPlaying = rig_.UnitCurrent();
  // A save's road: a knob turned on the unit, its report the one frame the
  // unit sends, shows in the window (the preset is modified); the read it
  // may ask for goes unanswered too.
  if (in_.doubtRoad != kDoubtPress) {
    Planned knob;
    PickKnob(rig_, &knob);
    const uint16_t value = static_cast<uint16_t>(rig_.UnitEdit().modules[knob.knobModule].words[knob.knobWord] + 1);
    rig_.writes->TurnKnob(*rig_.unit, knob.knobModule, knob.knobWord, value);
    if (!TurnUntil(
            [&] {
              std::lock_guard<StateMutex> lock(g_StateMutex);
              return g_EditPreset.modules[knob.knobModule].words[knob.knobWord] == value;
            },
            "the knob turned on the unit while it was silent never showed") ||
        !TurnUntil(idle, "the link did not come to rest after the knob")) {
      UnitAnswersAgain();
      return false;
    }
  }
  if (!in_.actWhileSilent) UnitAnswersAgain();  // it sends nothing: no read is wanted by it
  // What the window shows and the unit holds as the user acts.
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    in_.shown = g_EditPreset;
    in_.shownMerge.assign(g_MergeStore.current.Bytes(), g_MergeStore.current.Bytes() + kMergeDataSize);
  }
  in_.unitEditAtAct = rig_.UnitEdit();
  in_.fxLoopWritesBefore = rig_.unit->CountFrames(0x9E);
  in_.savesBefore = rig_.unit->CountFrames(0xA5);
  in_.slotBefore = rig_.UnitSlot(in_.slot);
  notes_.lastSave.preset = rig_.UnitEdit();
  notes_.lastSave.merge = rig_.UnitEditMerge();
  const int readsAtAct = reads();
  switch (in_.doubtRoad) {
    case kDoubtPress: {
      int selected;
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        selected = g_SelectedModule;
        g_SelectedModule = ModuleFxLoop;
      }
      window_.Press(kFxLoopX, kFxLoopY);
      std::lock_guard<StateMutex> lock(g_StateMutex);
      in_.pressTaken = !Same(&g_EditPreset, &in_.shown, sizeof in_.shown);
      g_SelectedModule = selected;
      break;
    }
    case kDoubtSaveDialog:
      platform::ScriptSavePresetDialogs({{{platform::SaveDialogStep::PressSave, 0, in_.savedName}}});
      window_.Press(kSaveButtonX, kToolbarY);
      platform::StopSavePresetDialogScript();
      break;
    default:
      PressListRow(in_.listTarget, platform::AnswerYes);
      break;
  }
  window_.KeepShown();
  in_.roadShown = window_.shown.size();
  if (in_.actWhileSilent) {
    // What the act set off runs into the silence: a refused press asks for
    // the doubt's read at once, a save reads before it stores.
    if (in_.doubtRoad == kDoubtPress &&
        !TurnUntil([&] { return reads() > readsAtAct && idle(); },
                   "a press refused while the unit's preset was in doubt asked for no read of its edit buffer")) {
      UnitAnswersAgain();
      return false;
    }
    if (in_.doubtRoad != kDoubtPress &&
        !TurnUntil([&] { return idle() && GetPendingRequest(kSaveFlag) == 0; },
                   "the save asked while the unit was silent did not end")) {
      UnitAnswersAgain();
      return false;
    }
    UnitAnswersAgain();
  }
  return true;
}

bool ChainRoads::DoubtRoadEnded() { return g_AwaitingReply.load() == 0; }

int ChainRoads::PickMergeModePreset() {
  for (;;) {
    const int s = rig_.Pick(kSimPresetCount);
    if (PedalInMergeMode(rig_.UnitSlot(s))) return s;
  }
}

// ---- the user's roads into the chains -------------------------------------------------

bool ChainRoads::StartExport() {
  window_.SelectPresets(in_.exportSlots);
  window_.ScriptChooser(window_.chooser);
  window_.Press(kExportButtonX, kToolbarY);
  return true;
}

void ChainRoads::PressSave() {
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    in_.shown = g_EditPreset;
  }
  platform::ScriptSavePresetDialogs({{
      {platform::SaveDialogStep::PickSlot, in_.slot, u""},
      {platform::SaveDialogStep::PressSave, 0, in_.savedName},
  }});
  window_.Press(kSaveButtonX, kToolbarY);
  platform::StopSavePresetDialogScript();
}

bool ChainRoads::StartSave() {
  if (in_.saveRoad == kSaveBufferUnknown) {
    // As the link asks for the read where the unit acted on a request
    // whose answer was lost; the user presses Save before the window's
    // timer begins it.
    MarkEditBufferUnknown(kPictureWhole);
    // Where which preset the unit has current is still in doubt (a pick
    // given up or answered in doubt, whose read the unit did not answer),
    // the window takes no press until that read has begun: the press opens
    // nothing and the save does not start.
    in_.saveRefused = UnitPresetInDoubt();
    in_.savesBefore = rig_.unit->CountFrames(0xA5);
    in_.slotBefore = rig_.UnitSlot(in_.slot);
  }
  if (in_.saveRoad != kSaveWhileWaiting) {
    PressSave();
    return !in_.saveRefused;
  }
  const Planned act = in_.waitAct;
  const bool unsent = in_.unsentEdit;
  auto done = in_.waitActDone;
  auto at = in_.waitActAt;
  auto edit = std::make_shared<UserEdit>();
  auto before = std::make_shared<PresetRecord>();
  auto onWindow = [this, unsent, edit] {
    if (unsent) {
      Planned p;
      p.knobModule = in_.waitEditModule;
      *edit = acts_.UserTurnsSwitch(p, EditNote::kCaller);
    }
    PressSave();
    in_.begunOnWindow = g_ActiveChain.load() == ChainSave;
  };
  auto unitAfter = [this, act, unsent, edit, done, at, before](SimUnit& u) {
    *before = rig_.UnitEdit();
    *at = rig_.unit->Payloads().size();
    if (act.fault == kPresetChange) {
      if (unsent) {
        acts_.NoteDropped(edit.get(), nullptr,
                          "the switch the user turned in the editor (module " + std::to_string(edit->module) + " to " +
                              std::to_string(edit->enabled) + "), unsent when the unit loaded preset " +
                              std::to_string(act.newPreset) + " while the save waited,",
                          true);
      }
      acts_.Footswitch(u, act.newPreset);
    } else {
      acts_.StoreInto(u, act.reportSlot, act.fault == kReportOwn);
    }
    *done = true;
  };
  if (!WhileTheSenderWaits("save", in_.waitWrite, onWindow, unitAfter)) return false;
  // Should the save go on, it stores the unit's edit buffer as it was
  // before the unit's act, with the edit not yet sent then.
  PresetRecord stored = *before;
  if (unsent) stored.modules[edit->module] = AsWritten(stored.modules[edit->module], edit->enabled);
  notes_.lastSave.preset = stored;
  return true;
}

bool ChainRoads::StartImport() {
  ArmTransferEdit();
  // The capture the import carries replaces the unit's, should the import
  // ask.
  window_.ScriptChooser(window_.chooser);
  window_.ScriptBoxes({platform::AnswerYes});
  window_.Press(kImportButtonX, kToolbarY);
  if (g_OpenView.load() == kToneCapOverlayView) {
    if (in_.questionSlot >= 0) {
      // The user takes a moment to answer; the unit stores meanwhile, and
      // the window's timer ticks on.
      const int slot = in_.questionSlot;
      window_.questionShown = true;
      rig_.unit->Later(0, [this, slot](SimUnit& u) { acts_.StoreInto(u, slot, false); });
      rig_.unit->WaitForLaterActs(kEndBoundMs);
      for (int turn = 0; turn < 60; ++turn) {
        window_.Turn();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      window_.questionShown = false;
      rig_.steps << " -the unit's store into slot " << slot << " while the capture question was open-";
      // The link reads the slot's MERGE data once the import has ended,
      // unless the unit stops answering first (the step's fault).
      if (IsAnswerFault(in_.plan.fault)) {
        notes_.NoteUnsettledSlots({slot}, "the unit's store into it while the capture question was open (its MERGE "
                                          "data not read before the unit stopped answering)");
      }
    }
    window_.Press(kOverlaySendX, kOverlaySendY);
  }
  window_.ScriptBoxes({});
  return true;
}

bool ChainRoads::StartUploadByLink() {
  if (in_.uploadData.size() > 1 && PickUserFilesForUpload(in_.uploadKind) != static_cast<int>(in_.uploadData.size())) {
    rig_.Problem("the DS/NR chooser did not take the chosen files");
    return false;
  }
  g_UserSlotNumber.store(in_.uploadSlot);
  g_TransferPercent.store(0);
  BeginUserFileUpload();
  return true;
}

bool ChainRoads::StartFromCabList() {
  // The CAB model list is open, scrolled to the user slot: its load icon
  // or its clear icon.
  window_.ScriptChooser(window_.chooser);
  const DropDownList& list = g_DropDownLists[kCabModelList];
  const int item = in_.uploadSlot - 1;
  const int offset = std::max(0, std::min(item - 2, static_cast<int>(list.scrollRange)));
  const int viewBefore = g_OpenView.load();
  const int moduleBefore = g_SelectedModule.load();
  g_SelectedModule = ModuleCab;
  g_OpenView = 12;
  g_ListScrollMemory[kCabScrollMemory] = offset;
  window_.Press(in_.chain == kUploadIr ? list.right - 52 : list.right - 33,
                list.top + kListRowHeight * (item - offset) + 12);
  g_OpenView = viewBefore;
  g_SelectedModule = moduleBefore;
  return true;
}

bool ChainRoads::StartClearByLink() {
  BeginClearUserSlot(in_.clearModule, in_.uploadSlot);
  return true;
}

bool ChainRoads::StartReset() {
  window_.ScriptBoxes({in_.resetDeclined ? platform::AnswerNo : platform::AnswerYes});
  g_OpenView = ControlSystemPage;
  g_OpenPopup = 0;
  window_.Press(kResetButtonX, kResetButtonY);
  g_OpenView = 0;
  g_OpenPopup = 0;
  g_ClickedControlId = 0;
  window_.ScriptBoxes({});
  return true;
}

bool ChainRoads::StartLooperUp() {
  BeginLooperUpload();
  return true;
}

bool ChainRoads::StartLooperDown() {
  BeginLooperDownload();
  return true;
}

bool ChainRoads::StartRead() {
  // The link asks for it, as it does after a write the unit took on
  // another preset or a selection the unit acted on around an edit of its
  // own; the window begins it.
  MarkEditBufferUnknown(kPictureWhole);
  return true;
}

bool ChainRoads::StartListSave() {
  // The press of another preset's row while the current one is modified,
  // and Yes to saving it first.
  in_.selectionsBefore = rig_.unit->CountFrames(0x8E);
  in_.payloadMark = rig_.unit->Payloads().size();
  if (in_.pickRoad == kPickPlain) {
    // Where which preset the unit has current is in doubt and the read of
    // its edit buffer the doubt wants has not begun, the window takes no
    // press: the row's press asks nothing, and neither the save nor the
    // selection goes out.
    in_.saveRefused = UnitPresetInDoubt() && EditBufferReadWanted();
    PressListRow(in_.listTarget, platform::AnswerYes);
    return !in_.saveRefused;
  }
  auto unsent = std::make_shared<UserEdit>();
  auto onWindow = [this, unsent] {
    Planned p;
    p.knobModule = in_.waitEditModule;
    *unsent = acts_.UserTurnsSwitch(p, EditNote::kCaller);
    PressListRow(in_.listTarget, platform::AnswerYes);
  };
  if (!WhileTheSenderWaits("list save", in_.waitWrite, onWindow, nullptr)) return false;
  // The save stores both switches.
  PresetRecord& saved = notes_.lastSave.preset;
  for (const UserEdit* e : {&in_.waitWriteMade, unsent.get()}) {
    saved.modules[e->module] = AsWritten(saved.modules[e->module], e->enabled);
  }
  return true;
}

void ChainRoads::PickWaitEdits() {
  PickKnob(rig_, &in_.waitWrite);
  Planned other;
  do {
    PickKnob(rig_, &other);
  } while (other.knobModule == in_.waitWrite.knobModule);
  in_.waitEditModule = other.knobModule;
}

bool ChainRoads::WhileTheSenderWaits(const char* road, const Planned& write, const std::function<void()>& onWindow,
                                     const std::function<void(SimUnit&)>& unitAfter) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The press is judged against what the window took: a wait cursor up at
  // it (a read of the link's own that began after the walk found the
  // window free) drops it, as it drops the user's.
  auto pressed = [this, road, onWindow] {
    if (platform::IsBusy()) {
      rig_.Problem(std::string(road) + ": the wait cursor was up (" + LinkChainName(g_ActiveChain.load()) +
                   ") at the user's press while the sender waited: the window dropped it");
    }
    onWindow();
    window_.KeepShown();
    in_.roadShown = window_.shown.size();
  };
  rig_.unit->AfterActing(
      0x90 + write.knobModule, [](const SimBytes&) { return true; },
      [this, pressed, unitAfter, done](SimUnit& u) {
        window_.RequestOnWindow(pressed);
        if (unitAfter) unitAfter(u);
        *done = true;
      });
  in_.waitWriteMade = acts_.UserTurnsSwitch(write);
  const auto end = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (!*done && Clock::now() < end) {
    window_.Turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (*done) return true;
  rig_.Problem(std::string(road) + ": the unit never acted on the user's write of module " +
               std::to_string(write.knobModule) + "'s switch");
  return false;
}

void ChainRoads::PressListRow(int row, int answer) {
  window_.ScriptBoxes({answer});
  const int top = std::max(0, std::min(row - 3, kPresetSlotCount - kPresetListRows));
  g_PresetListTop = top;
  window_.Press(kPresetListX, kPresetRowTop + kPresetRowPitch * (row - top) + 10);
  window_.ScriptBoxes({});
}

bool ChainRoads::StartEdit() {
  // The chain's own edit, apart from one the user makes at its write.
  if (in_.editMergeCell) {
    acts_.UserEditsMergeCell(in_.editPlan, EditNote::kChainsOwn);
  } else {
    acts_.UserTurnsSwitch(in_.editPlan, EditNote::kChainsOwn);
  }
  return true;
}

bool ChainRoads::EditWentOut() {
  // The unit has answered the write, or the sender gave it up, and no edit
  // is left to write.
  if (g_AwaitingReply.load() != 0) return false;
  std::lock_guard<StateMutex> lock(g_StateMutex);
  for (int code : kPresetWriteCodes) {
    if (PresetWritePending(code)) return false;
  }
  return true;
}

bool ChainRoads::StartSelect() {
  if (in_.pickRoad == kPickWithAnEditUnsent) {
    // No: the edit not yet sent goes nowhere.
    in_.selectionsBefore = rig_.unit->CountFrames(0x8E);
    auto onWindow = [this] {
      Planned p;
      p.knobModule = in_.waitEditModule;
      const UserEdit unsent = acts_.UserTurnsSwitch(p, EditNote::kCaller, true);
      PressListRow(in_.selectTarget, platform::AnswerNo);
      // From the No on (what the link wrote before, it wrote before it).
      acts_.NoteDropped(&unsent, nullptr,
                        "the switch the user turned in the editor (module " + std::to_string(unsent.module) + " to " +
                            std::to_string(unsent.enabled) + "), unsent when the user picked preset " +
                            std::to_string(in_.selectTarget) + " and answered No to saving it,");
    };
    return WhileTheSenderWaits("select", in_.waitWrite, onWindow, nullptr);
  }
  if (in_.pickRoad == kPickThenARead) {
    // The link wants the unit's edit buffer read (as where a write was
    // given up); the window's timer begins the read right after the press,
    // and its first part is answered before the selection goes out.
    in_.selectionsBefore = rig_.unit->CountFrames(0x8E);
    auto onWindow = [this] {
      PressListRow(in_.selectTarget, platform::AnswerNo);
      MarkEditBufferUnknown(kPictureWhole);
      rig_.tap->HoldSenderAfter(0x87, 1);
      window_.TickTimer();
    };
    return WhileTheSenderWaits("select", in_.waitWrite, onWindow, nullptr);
  }
  if (in_.pickRoad == kPickAnsweredAsGivenUp) {
    // The unit loads the preset at each send of the selection; its answers
    // to the first two are lost, and the sender, held in its write of the
    // last send, goes on to give the request up only once the link has
    // taken that send's answer and the user has turned a switch on the
    // preset loaded: a request answered is not given up, and the switch
    // goes out.
    const Target selection = in_.targets[0];
    auto sends = std::make_shared<int>(0);
    rig_.unit->BeforeReply(
        selection.code,
        [selection, sends](const SimBytes& payload) { return Matches(payload, selection) && ++*sends <= 2; },
        [](SimUnit& u) { u.DropReplies(1); });
    auto made = in_.editAtAnswer;
    const int module = in_.waitEditModule;
    rig_.tap->HoldSenderAfterAnswer(selection.code, in_.selectTarget, 2, [this, made, module] {
      Planned p;
      p.knobModule = module;
      const UserEdit edit = acts_.UserTurnsSwitch(p, EditNote::kCaller);
      std::lock_guard<std::mutex> lock(notes_.mu);
      *made = edit;
    });
  }
  // The press of another preset's row; where the current one is modified,
  // No to saving it first.
  in_.selectionsBefore = rig_.unit->CountFrames(0x8E);
  PressListRow(in_.selectTarget, platform::AnswerNo);
  return true;
}

bool ChainRoads::SelectionEnded() {
  // The selection has gone out and had its answer, or the sender gave it up.
  return looks_.Settled();
}

bool SelectionLooks::Settled() {
  const uint32_t turns = g_SenderTurns.load();
  if (GetPendingRequest(kSelectPresetFlag) != 0 || g_AwaitingReply.load() == 0x8E) {
    quietTurns = -1;
    return false;
  }
  if (quietTurns < 0) {
    quietTurns = turns;
    return false;
  }
  return turns != static_cast<uint32_t>(quietTurns);
}

}  // namespace fault_explore
