// The fault exploration's chains, each kind's rules in one table
// (ExploreRun::kChains): its inputs and the frames a fault may happen at
// (Prepare...), the user's road into it (Start...) and which of the unit's
// own acts explain its failure (...ActExplains). Their ends are looked at
// in fault_explore_chain_ends.cpp.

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
#include "sim/fault_explore_records.h"
#include "sim/fault_explore_run.h"
#include "sim/sim_device.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "sim/writes_fixture.h"
#include "ui/drop_down_list.h"
#include "ui/preset_list.h"
#include "ui/ui_state.h"

namespace fault_explore {

// The chains, in the order of enum Chain.
const ChainRules ExploreRun::kChains[kChainCount] = {
    {"export", {0x87, 0x8A}, 0, &ExploreRun::PrepareExport, &ExploreRun::StartExport,
     &ExploreRun::ExportActExplains, &ExploreRun::CheckExport},
    {"export n", {0x87, 0x8A}, 0, &ExploreRun::PrepareExport, &ExploreRun::StartExport,
     &ExploreRun::ExportActExplains, &ExploreRun::CheckExport},
    {"save", {0xA5}, kSaveFlag, &ExploreRun::PrepareSave, &ExploreRun::StartSave, &ExploreRun::SaveActExplains,
     &ExploreRun::CheckSave},
    {"import 1", {0xB0}, 0, &ExploreRun::PrepareImport, &ExploreRun::StartImport, &ExploreRun::NoActExplains,
     &ExploreRun::CheckImportOne},
    {"import n", {0xB0}, 0, &ExploreRun::PrepareImport, &ExploreRun::StartImport, &ExploreRun::NoActExplains,
     &ExploreRun::CheckImportSeveral},
    {"DS upload", {0xB1}, 0, &ExploreRun::PrepareUpload, &ExploreRun::StartUploadByLink,
     &ExploreRun::NoActExplains, &ExploreRun::CheckUpload},
    {"NR upload", {0xB1}, 0, &ExploreRun::PrepareUpload, &ExploreRun::StartUploadByLink,
     &ExploreRun::NoActExplains, &ExploreRun::CheckUpload},
    {"IR upload", {0xB1}, 0, &ExploreRun::PrepareUpload, &ExploreRun::StartFromCabList,
     &ExploreRun::NoActExplains, &ExploreRun::CheckUpload},
    {"DS/OD clear", {0xC1}, kClearSlotFlag, &ExploreRun::PrepareClear, &ExploreRun::StartClearByLink,
     &ExploreRun::NoActExplains, &ExploreRun::CheckClear},
    {"AMP clear", {0xC1}, kClearSlotFlag, &ExploreRun::PrepareClear, &ExploreRun::StartClearByLink,
     &ExploreRun::NoActExplains, &ExploreRun::CheckClear},
    {"CAB clear", {0xC1}, kClearSlotFlag, &ExploreRun::PrepareClear, &ExploreRun::StartFromCabList,
     &ExploreRun::NoActExplains, &ExploreRun::CheckClear},
    {"reset", {0xAF}, kFactoryResetFlag, &ExploreRun::PrepareReset, &ExploreRun::StartReset,
     &ExploreRun::NoActExplains, &ExploreRun::CheckReset},
    {"looper up", {0xFD, kLooperUploadDataCode}, 0, &ExploreRun::PrepareLooperUp, &ExploreRun::StartLooperUp,
     &ExploreRun::LooperUpActExplains, &ExploreRun::CheckLooperUp},
    {"looper down", {0xFE, kLooperDownloadDataCode}, 0, &ExploreRun::PrepareLooperDown,
     &ExploreRun::StartLooperDown, &ExploreRun::NoActExplains, &ExploreRun::CheckLooperDown},
    {"read", {0x87}, kCurrentPresetReadFlag, &ExploreRun::PrepareRead, &ExploreRun::StartRead,
     &ExploreRun::NoActExplains, &ExploreRun::CheckSaysNothing},
    {"list save", {0xA5, 0x8E}, kSaveFlag, &ExploreRun::PrepareListSave, &ExploreRun::StartListSave,
     &ExploreRun::SaveActExplains, &ExploreRun::CheckListSave, true},
    {"edit", {0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x99, 0x9A, 0x9B, 0x9C, 0xA9}, 0,
     &ExploreRun::PrepareEdit, &ExploreRun::StartEdit, &ExploreRun::NoActExplains, &ExploreRun::CheckSaysNothing, false,
     &ExploreRun::EditWentOut},
    {"select", {0x8E}, 0, &ExploreRun::PrepareSelect, &ExploreRun::StartSelect, &ExploreRun::NoActExplains,
     &ExploreRun::CheckSelect, false, &ExploreRun::SelectionEnded},
};

// ---- the chains: their inputs and the frames a fault may happen at ------------------------

PresetRecord ExploreRun::NewPreset(const char* name) {
  PresetRecord r = UnitSlot(Pick(kSimPresetCount));
  ++tag_;
  std::memset(r.name, 0, sizeof r.name);
  std::snprintf(reinterpret_cast<char*>(r.name), sizeof r.name, "%s %d", name, tag_);
  // Distinct bytes in every part: the spare byte of each module, the VOL
  // record's words beyond those its report carries, and the reserved tail.
  for (ModuleRecord& m : r.modules) m.spare = static_cast<uint8_t>(0x80 | (tag_ & 0x7F));
  for (int w = 4; w < kVolWordsHeld; ++w) {
    r.modules[ModuleVol - 1].words[w] = static_cast<uint16_t>(0x100 * (tag_ & 0x7F) + w);
  }
  for (size_t i = 0; i < sizeof r.reserved; ++i) {
    r.reserved[i] = static_cast<uint8_t>(tag_ * 7 + i);
  }
  std::lock_guard<std::mutex> lock(knownMu_);
  all_.push_back(r);
  allNames_.push_back(std::string("the new preset \"") + reinterpret_cast<const char*>(r.name) + "\"");
  return r;
}

bool ExploreRun::WriteImportFile(const std::string& path, const PresetRecord& r, const SimBytes& merge,
                                 bool withMerge, const SimBytes& capture) {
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

void ExploreRun::PrepareExport() {
  const SimDeviceData& d = device_->Data();
  // The capture slot of a preset, when the unit marks a capture there.
  auto captureOf = [&](int s) {
    const int c = UnitSlot(s).modules[ModuleToneCap - 1].model - 1;
    return c >= 0 && c < kSimToneCapSlots && d.toneCapKinds[c] < 3 ? c : -1;
  };
  // A footswitch on the unit selects a preset whose capture slot holds a
  // capture (the export fetches it), or one whose slot is empty.
  const bool withCapture = Chance(50);
  int index = -1;
  for (int tries = 0; tries < 1000 && index < 0; ++tries) {
    const int s = Pick(kSimPresetCount);
    if ((captureOf(s) >= 0) == withCapture) index = s;
  }
  if (index >= 0 && index != UnitCurrent()) UnitSelects(index);
  const int current = UnitCurrent();
  ownSlot_ = current;
  exportSlots_ = {current};
  if (chain_ == kExportSeveral) {
    // Often a slot a chain left unfinished, which the editor does not know.
    std::vector<int> unsettled;
    {
      std::lock_guard<std::mutex> lock(knownMu_);
      unsettled.assign(unsettled_.begin(), unsettled_.end());
    }
    unsettled.erase(std::remove(unsettled.begin(), unsettled.end(), current), unsettled.end());
    if (!unsettled.empty() && Chance(90)) {
      exportSlots_.push_back(unsettled[static_cast<size_t>(Pick(static_cast<int>(unsettled.size())))]);
    }
    const int more = 1 + Pick(2);
    while (static_cast<int>(exportSlots_.size()) < 1 + more) {
      const int s = Pick(kSimPresetCount);
      if (std::find(exportSlots_.begin(), exportSlots_.end(), s) == exportSlots_.end()) exportSlots_.push_back(s);
    }
    std::sort(exportSlots_.begin(), exportSlots_.end());
  }
  exportRead_.taken = false;
  for (int part = 1; part <= 4; ++part) {
    targets_.push_back({0x87, {{1, part}}, "the export's read part " + std::to_string(part)});
  }
  // The capture fetch of each preset's capture slot.
  for (int s : exportSlots_) {
    const int c = captureOf(s);
    if (c < 0) continue;
    for (int part = 1; part <= 8; ++part) {
      targets_.push_back({0x8A, {{1, 8}, {2, c + 1}, {3, part}},
                          "the capture fetch of slot " + std::to_string(c + 1) + " part " + std::to_string(part)});
    }
  }
  ++tag_;
  exportPaths_.clear();
  const std::string base = folder_ + "/export-" + std::to_string(seed_) + "-" + std::to_string(tag_);
  std::filesystem::create_directories(base);
  if (chain_ == kExportOne) {
    // A name of the form the import takes: the export writes no file under
    // another.
    PresetRecord named{};
    SetPresetName(&named, u"exported");
    exportPaths_.push_back(base + "/" + Utf16ToUtf8(PresetFileName(current, named)));
    chainChooser_ = {{Utf8ToUtf16(exportPaths_[0])}};
  } else {
    for (int s : exportSlots_) exportPaths_.push_back(base + "/" + Utf16ToUtf8(PresetFileName(s, UnitSlot(s))));
    chainChooser_ = {{Utf8ToUtf16(base)}};
  }
  for (const std::string& path : exportPaths_) std::filesystem::remove(path);
}

void ExploreRun::PrepareSave() {
  slot_ = Pick(kSimPresetCount);
  ownSlot_ = slot_;
  for (int part = 1; part <= 4; ++part) {
    targets_.push_back({0xA5, {{1, slot_}, {3, part}}, "save part " + std::to_string(part)});
  }
  ++tag_;
  savedName_ = u"Saved " + Utf8ToUtf16(std::to_string(tag_));
  userPreset_ = UnitEdit();
  userMerge_ = UnitEditMerge();
  savedUnsettled_ = editUnsettled_ || mergeUnsettled_;
}

void ExploreRun::PrepareImport() {
  const int n = chain_ == kImportOne ? 1 : 2 + Pick(2);
  while (static_cast<int>(importSlots_.size()) < n) {
    const int s = Pick(kSimPresetCount);
    if (std::find(importSlots_.begin(), importSlots_.end(), s) == importSlots_.end()) importSlots_.push_back(s);
  }
  ownSlot_ = chain_ == kImportOne ? UnitCurrent() : importSlots_[Pick(n)];
  ++tag_;
  const std::string dir = folder_ + "/import-" + std::to_string(seed_) + "-" + std::to_string(tag_);
  std::filesystem::create_directories(dir);
  std::vector<std::u16string> paths;
  for (int l = 0; l < n; ++l) {
    PresetRecord r = NewPreset("Imported");
    SimBytes merge(kMergeFlatSize, 0);
    for (int i = kSynthMergeRowBytes; i < kMergeDataSize; ++i) merge[i] = static_cast<uint8_t>((i * 5 + tag_) % 251);
    SimBytes capture;
    if (l == 0 && Chance(30)) {
      captureSlot_ = 1 + Pick(kToneCaptureSlots);
      captureKindBefore_ = UnitCaptureKind(captureSlot_ - 1);
      r.modules[ModuleToneCap - 1].model = static_cast<uint8_t>(captureSlot_);
      r.modules[ModuleToneCap - 1].words[5] = static_cast<uint16_t>(Pick(3));
      capture.resize(kToneCaptureDataSize);
      for (int i = 0; i < kToneCaptureDataSize; ++i) capture[i] = static_cast<uint8_t>((i * 3 + tag_) % 253);
      captureData_ = capture;
    }
    // A preset as the import leaves it (its normalisation and the kind
    // fix-up of a preset without a capture of its own change nothing
    // more), so that the unit must receive it byte for byte. A preset on
    // the capture slot the import's own capture goes to takes that
    // capture's kind.
    if (capture.empty() && captureSlot_ != 0 && r.modules[ModuleToneCap - 1].model == captureSlot_) {
      r.modules[ModuleToneCap - 1].words[5] = imported_[0].modules[ModuleToneCap - 1].words[5];
    } else if (capture.empty()) {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      CaptureKindFixUp(&r);
    }
    const bool withMerge = r.expAssign.mode[0] == 1 || r.expAssign.mode[1] == 1;
    NormalizeImportedPreset(&r, withMerge ? merge.data() : nullptr, false);
    PresetRecord again = r;
    SimBytes mergeAgain = merge;
    NormalizeImportedPreset(&again, withMerge ? mergeAgain.data() : nullptr, false);
    if (!Same(&again, &r, sizeof r) || mergeAgain != merge) Problem("import: a normalised preset is not normal");
    const std::string path = dir + "/" + Utf16ToUtf8(PresetFileName(importSlots_[l], r));
    if (!WriteImportFile(path, r, merge, withMerge, capture)) Problem("import: the file " + path + " was not written");
    paths.push_back(Utf8ToUtf16(path));
    imported_.push_back(r);
    importedMerge_.push_back(StoredMergeForm(withMerge ? merge : SimBytes(kMergeFlatSize, 0)));
    {
      std::lock_guard<std::mutex> k(knownMu_);
      known_[importSlots_[l]].push_back(r);
      all_.push_back(r);
      allNames_.push_back("the imported preset \"" + std::string(reinterpret_cast<const char*>(r.name)) + "\"");
    }
  }
  chainChooser_ = {paths};
  // One preset goes to the unit's edit buffer, its chunks named by slot 0.
  for (int l = 0; l < n; ++l) {
    const int s = chain_ == kImportOne ? 0 : importSlots_[l];
    const int chunks = 8 + (l == 0 && captureSlot_ != 0 ? 9 : 0);
    for (int c = 1; c <= chunks; ++c) {
      targets_.push_back({0xB0, {{1, s}, {3, c}},
                          (chain_ == kImportOne ? std::string("import chunk ")
                                                : "import of slot " + std::to_string(s) + " chunk ") +
                              std::to_string(c)});
    }
  }
}

void ExploreRun::PrepareUpload() {
  uploadKind_ = chain_ == kUploadDs ? UploadDs : chain_ == kUploadNr ? UploadNr : UploadIr;
  UploadKindInfo info{};
  GetUploadKindInfo(uploadKind_, &info);
  // One file, or a batch of two or three the upload loads itself (the
  // fake loaders: byte k of a file is (k + its first letter) mod 251;
  // an impulse response the same samples whatever its name).
  const int files = Chance(60) ? 1 : 2 + Pick(2);
  uploadSlot_ = info.firstSlot + Pick(info.lastSlot - info.firstSlot - files + 2);
  uploadData_.clear();
  std::vector<std::u16string> paths;
  for (int i = 0; i < files; ++i) {
    const std::u16string file = std::u16string(1, static_cast<char16_t>(u'A' + Pick(26))) + u"file";
    paths.push_back(u"/batch/" + file);
    const uint8_t letter = static_cast<uint8_t>(file[0]);
    SimBytes data;
    if (uploadKind_ == UploadIr) {
      for (int k = 0; k < kIrSampleCount; ++k) {
        const uint32_t v = static_cast<uint32_t>((k * 977) % 0x1000000 - 0x800000);
        for (int b = 0; b < 3; ++b) data.push_back(static_cast<uint8_t>((v >> (8 * b)) & 0xFF));
      }
    } else if (files > 1) {
      const int n = uploadKind_ == UploadDs ? kDsUploadBytes : kNrUploadBytes;
      for (int k = 0; k < n; ++k) data.push_back(static_cast<uint8_t>((k + letter) % 251));
    }
    uploadData_.push_back(data);
  }
  {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    g_FakeFiles.failingName.clear();
    if (files > 1 && Chance(20)) {
      // Sometimes the batch's last file cannot be read; a name the batch
      // has twice fails at its first.
      g_FakeFiles.failingName = paths.back().substr(7);
      for (int i = 0; i < files && unreadableFile_ < 0; ++i) {
        if (paths[i].substr(7) == g_FakeFiles.failingName) unreadableFile_ = i;
      }
    }
  }
  chainChooser_ = {paths};
  ScriptChooser(chainChooser_);
  if (files == 1 && uploadKind_ != UploadIr) {
    // A single DS or NR file, as the user slot list leaves it loaded.
    for (int k = 0; k < kDsUploadBytes; ++k) g_DsUploadData[k] = static_cast<uint8_t>(k * 7 + tag_);
    for (int k = 0; k < kNrUploadBytes / 2; ++k) g_NrUploadWords[k] = static_cast<uint16_t>(k * 9 + tag_);
    SimBytes& one = uploadData_[0];
    if (uploadKind_ == UploadDs) one.assign(g_DsUploadData, g_DsUploadData + kDsUploadBytes);
    if (uploadKind_ == UploadNr) {
      const uint8_t* b = reinterpret_cast<const uint8_t*>(g_NrUploadWords);
      one.assign(b, b + kNrUploadBytes);
    }
    std::memset(g_UploadFileTitle, 0, sizeof g_UploadFileTitle);
    std::memcpy(g_UploadFileTitle, "File", 4);
    g_UploadKind.store(static_cast<uint8_t>(uploadKind_));
    g_UploadFileCount.store(1);
  }
  for (int i = 0; i < files; ++i) {
    for (int part = 1; part <= info.parts; ++part) {
      targets_.push_back({0xB1, {{3, uploadSlot_ + i}, {5, part}},
                          "the upload into slot " + std::to_string(uploadSlot_ + i) + " part " + std::to_string(part)});
    }
  }
}

void ExploreRun::PrepareClear() {
  const int kind = chain_ == kClearDs ? UploadDs : chain_ == kClearAmp ? UploadNr : UploadIr;
  UploadKindInfo info{};
  GetUploadKindInfo(kind, &info);
  clearModule_ = info.moduleId;
  uploadSlot_ = info.firstSlot + Pick(info.lastSlot - info.firstSlot + 1);
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    SetUserSlotLabel(clearModule_, uploadSlot_ - 1, u"My Room");
  }
  clearsBefore_ = writes_->ClearsOf(clearModule_ - 1, uploadSlot_);
  targets_.push_back({0xC1, {{1, clearModule_ - 1}, {2, uploadSlot_}}, "the clear"});
}

void ExploreRun::PrepareReset() {
  resetsBefore_ = unit_->CountFrames(0xAF);
  resetDeclined_ = Chance(10);
  targets_.push_back({0xAF, {}, "the reset"});
}

void ExploreRun::PrepareLooperUp() {
  looperAudio_.resize(kLooperChunkBytes * 2 + 3000);
  for (size_t i = 0; i < looperAudio_.size(); ++i) looperAudio_[i] = static_cast<uint8_t>((i * 11 + tag_) % 253);
  {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    g_FakeFiles.source = looperAudio_;
    g_FakeFiles.readPos = 0;
  }
  g_LooperUploadSize.store(static_cast<uint32_t>(looperAudio_.size()));
  targets_.push_back({0xFD, {}, "the looper upload's announcement"});
  for (int k = 1; k <= 3; ++k) {
    for (int f = 0; f < (k < 3 ? 48 : 6); ++f) {
      targets_.push_back({kLooperUploadDataCode, {{1, k}, {2, 0}, {3, f}},
                          "looper chunk " + std::to_string(k) + " frame " + std::to_string(f)});
    }
  }
}

void ExploreRun::PrepareRead() {
  // The link asks for the read where it does not know what the unit's edit
  // buffer holds. Sometimes that is a preset the editor does not hold: the
  // unit acted on a request whose answer was lost, and loaded another
  // preset. Sometimes the user has edited a MERGE cell of a preset with a
  // pedal in MERGE mode, which the unit took: the preset stays modified.
  switch (Pick(4)) {
    case 0: {
      int index;
      do {
        index = Pick(kSimPresetCount);
      } while (index == UnitCurrent());
      UnitLoadsUnreported(index);
      stepNote_ = ", the unit on preset " + std::to_string(index) + " unreported";
      break;
    }
    case 1: {
      if (!PedalInMergeMode(UnitEdit())) UnitSelects(PickMergeModePreset());
      Planned edit;
      PickKnob(&edit);
      UserEditsMergeCell(edit);
      UserCell cell;
      {
        std::lock_guard<std::mutex> lock(knownMu_);
        cell = userCell_;
      }
      const int at = g_MergeRowOffsets[cell.row] + cell.column * kMergeCellSize;
      const auto end = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
      while (Clock::now() < end && (!Same(UnitEditMerge().data() + at, &cell.cell, sizeof cell.cell) ||
                                    g_AwaitingReply.load() != 0 || g_PresetModified.load() != 1)) {
        WindowTurn();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      stepNote_ = ", a MERGE cell (row " + std::to_string(cell.row) + " column " + std::to_string(cell.column) +
                  ") of preset " + std::to_string(UnitCurrent()) + " edited first";
      break;
    }
    default: break;
  }
  ownSlot_ = UnitCurrent();
  for (int part = 1; part <= 8; ++part) {
    targets_.push_back({0x87, {{1, part}}, "the read of the unit's edit buffer part " + std::to_string(part)});
  }
}

void ExploreRun::PrepareListSave() {
  slot_ = UnitCurrent();  // the loaded preset, saved into its own slot
  ownSlot_ = slot_;
  do {
    listTarget_ = Pick(kSimPresetCount);
  } while (listTarget_ == slot_);
  // The user turns a switch of the current preset, which the unit takes:
  // the preset is modified.
  Planned edit;
  PickKnob(&edit);
  UserTurnsSwitch(edit);
  const uint8_t enabled = userEdit_.enabled;
  const auto end = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (Clock::now() < end &&
         (UnitEdit().modules[edit.knobModule].enabled != enabled || g_PresetModified.load() != 1)) {
    WindowTurn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (g_PresetModified.load() != 1) Problem("list save: a switch turned did not mark the preset modified");
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    userEdit_ = UserEdit{};
  }
  userPreset_ = UnitEdit();
  userMerge_ = UnitEditMerge();
  savedUnsettled_ = editUnsettled_ || mergeUnsettled_;
  for (int part = 1; part <= 4; ++part) {
    targets_.push_back({0xA5, {{1, slot_}, {3, part}}, "the list's save part " + std::to_string(part)});
  }
  targets_.push_back({0x8E, {{1, listTarget_}}, "the selection of preset " + std::to_string(listTarget_)});
  for (int part = 1; part <= 8; ++part) {
    targets_.push_back({0x87, {{1, part}}, "the read of the unit's edit buffer part " + std::to_string(part)});
  }
}

void ExploreRun::PrepareLooperDown() {
  looperAudio_.resize(kLooperChunkBytes * 2 + 5000);
  for (size_t i = 0; i < looperAudio_.size(); ++i) looperAudio_[i] = static_cast<uint8_t>((i * 13 + tag_) % 251);
  writes_->SetLooperDownload(looperAudio_);
  {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    g_FakeFiles.written.clear();
    g_FakeFiles.headers = 0;
    g_FakeFiles.finishes = 0;
    g_FakeFiles.headerSize = 0xFFFFFFFF;
  }
  targets_.push_back({0xFE, {}, "the looper download's request"});
  for (int k = 1; k <= 3; ++k) {
    targets_.push_back({kLooperDownloadDataCode, {{2, k}}, "the acknowledgement of looper chunk " + std::to_string(k)});
  }
}

void ExploreRun::PrepareEdit() {
  // The user's edit in the editor on a free link, as a panel makes it: a
  // module's switch, or a MERGE cell; the fault happens at its write.
  ownSlot_ = UnitCurrent();
  editPlan_ = Planned{};
  PickKnob(&editPlan_);
  editMergeCell_ = Chance(35);
  if (editMergeCell_) {
    const int row = editPlan_.knobModule % kMergeRowCount;
    const int column = editPlan_.knobWord % g_MergeRowCells[row];
    targets_.push_back({0xA9, {{1, row}, {2, column}},
                        "the write of MERGE cell row " + std::to_string(row) + " column " + std::to_string(column)});
  } else {
    targets_.push_back({0x90 + editPlan_.knobModule, {},
                        "the write of module " + std::to_string(editPlan_.knobModule) + "'s switch"});
  }
}

void ExploreRun::PrepareSelect() {
  // Another preset picked in the list (often one with a pedal in MERGE
  // mode), its selection the frame a fault happens at, and the read of the
  // unit's edit buffer that may follow it.
  ownSlot_ = UnitCurrent();
  do {
    selectTarget_ = Chance(30) ? PickMergeModePreset() : Pick(kSimPresetCount);
  } while (selectTarget_ == UnitCurrent() || selectTarget_ == g_LoadedPresetIndex.load());
  targets_.push_back({0x8E, {{1, selectTarget_}}, "the selection of preset " + std::to_string(selectTarget_)});
  for (int part = 1; part <= 8; ++part) {
    targets_.push_back({0x87, {{1, part}}, "the read of the unit's edit buffer part " + std::to_string(part)});
  }
}

int ExploreRun::PickMergeModePreset() {
  for (;;) {
    const int s = Pick(kSimPresetCount);
    if (PedalInMergeMode(UnitSlot(s))) return s;
  }
}

// ---- the user's roads into the chains -------------------------------------------------

bool ExploreRun::StartExport() {
  SelectPresets(exportSlots_);
  ScriptChooser(chainChooser_);
  Press(kExportButtonX, kToolbarY);
  return true;
}

bool ExploreRun::StartSave() {
  platform::ScriptSavePresetDialogs({{
      {platform::SaveDialogStep::PickSlot, slot_, u""},
      {platform::SaveDialogStep::PressSave, 0, savedName_},
  }});
  Press(kSaveButtonX, kToolbarY);
  platform::StopSavePresetDialogScript();
  return true;
}

bool ExploreRun::StartImport() {
  // The capture the import carries replaces the unit's, should the import
  // ask.
  ScriptChooser(chainChooser_);
  ScriptBoxes({platform::AnswerYes});
  Press(kImportButtonX, kToolbarY);
  if (g_OpenView.load() == kToneCapOverlayView) Press(kOverlaySendX, kOverlaySendY);
  ScriptBoxes({});
  return true;
}

bool ExploreRun::StartUploadByLink() {
  if (uploadData_.size() > 1 && PickUserFilesForUpload(uploadKind_) != static_cast<int>(uploadData_.size())) {
    Problem("the DS/NR chooser did not take the chosen files");
    return false;
  }
  g_UserSlotNumber.store(uploadSlot_);
  g_TransferPercent.store(0);
  BeginUserFileUpload();
  return true;
}

bool ExploreRun::StartFromCabList() {
  // The CAB model list is open, scrolled to the user slot: its load icon
  // or its clear icon.
  ScriptChooser(chainChooser_);
  const DropDownList& list = g_DropDownLists[kCabModelList];
  const int item = uploadSlot_ - 1;
  const int offset = std::max(0, std::min(item - 2, static_cast<int>(list.scrollRange)));
  const int viewBefore = g_OpenView.load();
  const int moduleBefore = g_SelectedModule.load();
  g_SelectedModule = ModuleCab;
  g_OpenView = 12;
  g_ListScrollMemory[kCabScrollMemory] = offset;
  Press(chain_ == kUploadIr ? list.right - 52 : list.right - 33, list.top + kListRowHeight * (item - offset) + 12);
  g_OpenView = viewBefore;
  g_SelectedModule = moduleBefore;
  return true;
}

bool ExploreRun::StartClearByLink() {
  BeginClearUserSlot(clearModule_, uploadSlot_);
  return true;
}

bool ExploreRun::StartReset() {
  ScriptBoxes({resetDeclined_ ? platform::AnswerNo : platform::AnswerYes});
  g_OpenView = ControlSystemPage;
  g_OpenPopup = 0;
  Press(kResetButtonX, kResetButtonY);
  g_OpenView = 0;
  g_OpenPopup = 0;
  g_ClickedControlId = 0;
  ScriptBoxes({});
  return true;
}

bool ExploreRun::StartLooperUp() {
  BeginLooperUpload();
  return true;
}

bool ExploreRun::StartLooperDown() {
  BeginLooperDownload();
  return true;
}

bool ExploreRun::StartRead() {
  // The link asks for it, as it does after a write the unit took on
  // another preset or a selection the unit acted on around an edit of its
  // own; the window begins it.
  MarkEditBufferUnknown(kPictureWhole);
  return true;
}

bool ExploreRun::StartListSave() {
  // The press of another preset's row while the current one is modified,
  // and Yes to saving it first.
  selectionsBefore_ = unit_->CountFrames(0x8E);
  payloadMark_ = unit_->Payloads().size();
  PressListRow(listTarget_, platform::AnswerYes);
  return true;
}

void ExploreRun::PressListRow(int row, int answer) {
  ScriptBoxes({answer});
  const int top = std::max(0, std::min(row - 3, kPresetSlotCount - kPresetListRows));
  g_PresetListTop = top;
  Press(kPresetListX, kPresetRowTop + kPresetRowPitch * (row - top) + 10);
  ScriptBoxes({});
}

bool ExploreRun::StartEdit() {
  // The chain's own edit, apart from one the user makes at its write.
  if (editMergeCell_) {
    UserEditsMergeCell(editPlan_, true);
  } else {
    UserTurnsSwitch(editPlan_, true);
  }
  return true;
}

bool ExploreRun::EditWentOut() {
  // The unit has answered the write, or the sender gave it up, and no edit
  // is left to write.
  if (g_AwaitingReply.load() != 0) return false;
  std::lock_guard<StateMutex> lock(g_StateMutex);
  for (int code : kPresetWriteCodes) {
    if (PresetWritePending(code)) return false;
  }
  return true;
}

bool ExploreRun::StartSelect() {
  // The press of another preset's row; where the current one is modified,
  // No to saving it first.
  selectionsBefore_ = unit_->CountFrames(0x8E);
  PressListRow(selectTarget_, platform::AnswerNo);
  return true;
}

bool ExploreRun::SelectionEnded() {
  // The selection has gone out and had its answer, or the sender gave it up.
  return SelectionSettled();
}

bool ExploreRun::SelectionSettled() {
  const uint32_t turns = g_SenderTurns.load();
  if (GetPendingRequest(kSelectPresetFlag) != 0 || g_AwaitingReply.load() == 0x8E) {
    selectionQuietTurns_ = -1;
    return false;
  }
  if (selectionQuietTurns_ < 0) {
    selectionQuietTurns_ = turns;
    return false;
  }
  return turns != static_cast<uint32_t>(selectionQuietTurns_);
}

// ---- the chains: what the unit's acts explain ---------------------------------------------

bool ExploreRun::ExportActExplains(const Planned& p) {
  // A preset loaded or stored on the unit while the export reads its
  // current preset: the read takes no parts of two loads.
  return faultHappened_.load() && LoadsAPreset(p.fault) && p.target.code == 0x87;
}

bool ExploreRun::SaveActExplains(const Planned& p) {
  // The edit copy the user saved was not the unit's edit buffer (a transfer
  // the unit stopped answering left them apart), which the unit stores.
  if (savedUnsettled_) return true;
  // A store into another slot leaves the saved preset in the edit buffer,
  // which the unit then stores: it never explains a failure. Any other act
  // on what the unit holds does when the save's slot does not hold the
  // preset the user saved.
  if (!faultHappened_.load() || !IsUnitAct(p.fault) || p.fault == kStoreElsewhere) return false;
  const SavedSlot saved = SlotTheSaveLeft(p);
  return !SameStored(saved.preset, userPreset_) || !Same(saved.merge.data(), userMerge_.data(), kMergeDataSize);
}

ExploreRun::SavedSlot ExploreRun::SlotTheSaveLeft(const Planned& p) {
  // After the last part: at a frame after the save's parts, or after the
  // unit acted on its part 4.
  const bool afterTheSave =
      p.target.code != 0xA5 || (p.afterActing && p.target.match[1].second == kPresetPartCount);
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    if (faultHappened_.load() && afterTheSave && savedSlotBefore_.taken) {
      return {savedSlotBefore_.preset, savedSlotBefore_.merge};
    }
  }
  return {UnitSlot(slot_), UnitSlotMerge(slot_)};
}

bool ExploreRun::LooperUpActExplains(const Planned& p) {
  return faultHappened_.load() && p.fault == kLooperAbort;
}

}  // namespace fault_explore
