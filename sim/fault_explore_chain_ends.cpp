// What the fault exploration checks of each chain's end
// (fault_explore_chain_ends.h).

#include "sim/fault_explore_chain_ends.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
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
#include "files/mo_file.h"
#include "files/preset_export.h"
#include "link/chain_flags.h"
#include "link/device_link.h"
#include "link/frame.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/unit_picture.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "platform/window/nested_loop.h"
#include "platform/window/save_preset_dialog.h"
#include "sim/fault_explore_records.h"
#include "sim/preset_file_entries.h"
#include "sim/sim_device.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "sim/writes_fixture.h"

namespace fault_explore {

// ---- the export's read and its files -----------------------------------------------------

void ChainEnds::NoteExportRead() {
  const SimDeviceData& d = rig_.device->Data();
  exportRead_ = ExportRead{};
  exportRead_.taken = true;
  std::unique_lock<std::mutex> lock = rig_.writes->Lock();
  const SimWriteMemory& mem = rig_.writes->Memory();
  for (int s : in_.exportSlots) {
    exportRead_.presets.push_back(mem.presets[s]);
    exportRead_.merge.emplace_back(mem.merge[s], mem.merge[s] + kSimMergeFlatSize);
    const int c = mem.presets[s].modules[ModuleToneCap - 1].model - 1;
    if (c >= 0 && c < kSimToneCapSlots) {
      exportRead_.capture.emplace_back(d.toneCapData[c], d.toneCapData[c] + kSimToneCapDataSize);
      exportRead_.kinds.push_back(d.toneCapKinds[c]);
    } else {
      exportRead_.capture.emplace_back();
      exportRead_.kinds.push_back(0xFF);
    }
  }
  exportRead_.unitKinds.assign(d.toneCapKinds, d.toneCapKinds + kSimToneCapSlots);
}

bool ChainEnds::LoadReadBeforeTheLastPart() const {
  // From the read's first part on (a footswitch before the chain selected
  // the exported preset).
  bool reading = false;
  for (const SimBytes& f : rig_.tap->Since(rig_.tapMark)) {
    const bool part = f.size() > 4 && f[0] == 0x87 && f[1] == StatusAck;
    if (part && f[4] == 1) reading = true;
    if (!reading) continue;
    if (f[0] == 0x0E) return true;
    if (part && f[4] == kPresetPartCount) return false;
  }
  return false;
}

std::string ChainEnds::ExportedFileMismatch(int s, const std::string& path) {
  MoFile file;
  if (!exportRead_.taken) return "no read of the unit's current preset came before the file";
  if (!file.Load(path)) return "the exported file cannot be read back";
  const size_t k =
      static_cast<size_t>(std::find(in_.exportSlots.begin(), in_.exportSlots.end(), s) - in_.exportSlots.begin());
  // The unit's preset of the slot, or a preset the unit stored in the slot
  // during the export. A slot a chain left unfinished is no exception: the
  // export reads what the editor does not know.
  std::vector<PresetRecord> accepted = {exportRead_.presets[k]};
  std::string unfinished;
  {
    std::lock_guard<std::mutex> lock(notes_.mu);
    for (const auto& st : notes_.storedDuring) {
      if (st.first == s) accepted.push_back(st.second);
    }
    if (notes_.unsettled.count(s) != 0) {
      unfinished = " (the slot as " + notes_.unsettledWhy[s] +
                   " left it, which the export wrote without reading it from the unit)";
    }
  }
  // Each with the capture kind the export takes from the slot its own
  // capture lies in, where the unit holds a capture there: the export fixes
  // the kind word of whichever preset the bank holds when it takes the
  // slot, and a preset the unit stored into the slot before the export came
  // to it (during an earlier preset's capture fetch) may name another
  // capture slot than the preset the slot held before.
  for (PresetRecord& e : accepted) {
    const int ec = e.modules[ModuleToneCap - 1].model - 1;
    if (ec >= 0 && ec < kSimToneCapSlots && exportRead_.unitKinds[static_cast<size_t>(ec)] < 3) {
      e.modules[ModuleToneCap - 1].words[kToneCaptureKindWord] = exportRead_.unitKinds[static_cast<size_t>(ec)];
    }
  }
  const int c = exportRead_.presets[k].modules[ModuleToneCap - 1].model - 1;
  const bool hasCapture = c >= 0 && c < kSimToneCapSlots && exportRead_.kinds[k] < 3;
  const PresetRecord& expect = accepted.front();
  const bool hasMerge = expect.expAssign.mode[0] == 1 || expect.expAssign.mode[1] == 1;
  std::ostringstream out;
  const PresetFileEntries entries = FindPresetFileEntries(file);
  const int merge = entries.merge, capture = entries.capture;
  PresetRecord got{};
  if (!ReadFilePreset(file, entries, &got)) {
    out << "no preset in the exported file; ";
  } else {
    bool any = false;
    for (const PresetRecord& e : accepted) any = any || Same(&got, &e, sizeof got);
    if (!any) {
      out << "the exported preset \"" << Utf16ToUtf8(ReadFixedName(got.name, kPresetNameSize))
          << "\" is not the unit's preset " << s << " (parts";
      for (int p = 0; p < kPresetPartCount; ++p) {
        if (!SamePart(got, expect, p)) out << " " << p + 1;
      }
      out << ")" << unfinished << "; ";
    }
  }
  // A stored preset brings its own MERGE data and capture.
  if (accepted.size() > 1) return out.str();
  if (hasMerge != (merge >= 0)) {
    out << (hasMerge ? "no MERGE data in the exported file; "
                     : "MERGE data in the exported file of a preset without; ");
  } else if (hasMerge) {
    // Its rows, which the flat form carries in its first kMergeDataSize bytes
    // (the rest carries nothing).
    std::vector<uint8_t> m(kMergeFlatSize);
    if (!file.CopyPayload(static_cast<uint32_t>(merge), m.data(), kMergeFlatSize) ||
        !Same(m.data(), exportRead_.merge[k].data(), kMergeDataSize)) {
      out << "the exported MERGE data is not the unit's" << unfinished << "; ";
    }
  }
  if (hasCapture != (capture >= 0)) {
    out << (hasCapture ? "no capture in the exported file of a preset on capture slot "
                       : "a capture in the exported file of a preset on the empty capture slot ")
        << c + 1 << "; ";
  } else if (hasCapture) {
    std::vector<uint8_t> bytes(kToneCaptureDataSize);
    if (!file.CopyPayload(static_cast<uint32_t>(capture), bytes.data(), kToneCaptureDataSize) ||
        !Same(bytes.data(), exportRead_.capture[k].data(), kToneCaptureDataSize)) {
      out << "the exported capture is not the one the unit holds in slot " << c + 1 << "; ";
    }
  }
  return out.str();
}

// ---- the chains: what the unit's acts explain ---------------------------------------------

bool ChainEnds::ExportActExplains(const Planned& p) {
  // A preset loaded or stored on the unit while the export reads its
  // current preset: the read takes no parts of two loads.
  return faults_.Happened() && LoadsAPreset(p.fault) && p.target.code == 0x87;
}

bool ChainEnds::SaveActExplains(const Planned& p) {
  // The edit copy the user saved was not the unit's edit buffer (a transfer
  // the unit stopped answering left them apart), which the unit stores.
  if (in_.savedUnsettled) return true;
  // The unit loaded or stored a preset while the save waited to send its
  // part 1.
  if (UnitActedBeforePartOne()) return true;
  // A store into another slot leaves the saved preset in the edit buffer,
  // which the unit then stores: it never explains a failure. Any other act
  // on what the unit holds does when the save's slot does not hold the
  // preset the user saved.
  if (!faults_.Happened() || !IsUnitAct(p.fault) || p.fault == kStoreElsewhere) return false;
  const SavedSlot saved = SlotTheSaveLeft(p);
  return !SameStored(saved.preset, notes_.lastSave.preset) ||
         !Same(saved.merge.data(), notes_.lastSave.merge.data(), kMergeDataSize);
}

bool ChainEnds::UnitActedBeforePartOne() const {
  return in_.saveRoad == kSaveWhileWaiting && in_.waitActDone->load();
}

ChainEnds::SavedSlot ChainEnds::SlotTheSaveLeft(const Planned& p) {
  // After the last part: at a frame after the save's parts, or after the
  // unit acted on its part 4.
  const bool afterTheSave = p.target.code != 0xA5 || (p.afterActing && p.target.match[1].second == kPresetPartCount);
  {
    std::lock_guard<std::mutex> lock(notes_.mu);
    if (faults_.Happened() && afterTheSave && notes_.savedSlotBefore.taken) {
      return {notes_.savedSlotBefore.preset, notes_.savedSlotBefore.merge};
    }
  }
  return {rig_.UnitSlot(in_.slot), rig_.UnitSlotMerge(in_.slot)};
}

bool ChainEnds::LooperUpActExplains(const Planned& p) { return faults_.Happened() && p.fault == kLooperAbort; }

PresetRecord ChainEnds::ImportAsTheUnitHoldsIt() {
  PresetRecord r = in_.imported[0];
  const bool writtenOver = checks_.KnobWrittenOver(kImportOne);
  std::lock_guard<std::mutex> lock(notes_.mu);
  if (!writtenOver && notes_.knob.turned) r.modules[notes_.knob.module].words[notes_.knob.word] = notes_.knob.value;
  // The switch the user turned while the import ran, made on the imported
  // record (after the import took it), which its write then carried.
  if (notes_.userEdit.made) {
    r.modules[notes_.userEdit.module] = AsWritten(r.modules[notes_.userEdit.module], notes_.userEdit.enabled);
  }
  return r;
}

SimBytes ChainEnds::ImportMergeAsTheUnitHoldsIt() {
  SimBytes merge = in_.importedMerge[0];
  // The MERGE cell the user edited once the import had written its MERGE
  // data.
  std::lock_guard<std::mutex> lock(notes_.mu);
  const UserCell& c = notes_.userCell;
  if (c.made) {
    std::memcpy(merge.data() + g_MergeRowOffsets[c.row] + c.column * kMergeCellSize, &c.cell, sizeof c.cell);
  }
  return merge;
}

// ---- the chains: their ends -------------------------------------------------------------

void ChainEnds::CheckEndMessages(int expected) {
  const int got = static_cast<int>(window_.handled.size());
  if (got != expected) rig_.Problem(std::string(Name()) + ": " + std::to_string(got) + " end messages");
}

void ChainEnds::CheckNotices(const Outcome& outcome) {
  const std::vector<platform::ShownMessage>& shown = window_.shown;
  bool same = shown.size() == outcome.notices.size();
  for (size_t i = 0; same && i < shown.size(); ++i) {
    same = Utf16ToUtf8(shown[i].text) == outcome.notices[i].text &&
           Utf16ToUtf8(shown[i].caption) == outcome.notices[i].caption;
  }
  if (same) return;
  std::ostringstream m;
  m << Name() << ": " << (outcome.success ? "succeeded" : "failed") << " and showed";
  if (shown.empty()) m << " no notice";
  for (const platform::ShownMessage& s : shown) m << " " << Quoted(s.text) << " (" << Utf16ToUtf8(s.caption) << ")";
  m << ", not";
  if (outcome.notices.empty()) m << " none";
  for (const Notice& n : outcome.notices) m << " " << Quoted(n.text) << " (" << n.caption << ")";
  rig_.Problem(m.str());
}

Outcome ChainEnds::CheckExport(const Planned& p) {
  const char* name = Name();
  Outcome o;
  const bool read = window_.Posted(LinkMsgExportPresets, 0, 0) == 1;
  bool all = true;
  bool gap = false;
  for (size_t k = 0; k < in_.exportSlots.size(); ++k) {
    if (in_.chain == kExportSeveral && !std::filesystem::exists(in_.exportPaths[k])) {
      // A preset the unit stored in the slot meanwhile names its file; so
      // does one the slot held before, where the export wrote the editor's
      // copy of a slot it did not know (which the file's check then names).
      const int s = in_.exportSlots[k];
      const std::string folder = std::filesystem::path(in_.exportPaths[k]).parent_path().string() + "/";
      std::lock_guard<std::mutex> lock(notes_.mu);
      std::vector<PresetRecord> named;
      for (const auto& st : notes_.storedDuring) {
        if (st.first == s) named.push_back(st.second);
      }
      named.insert(named.end(), notes_.known[s].begin(), notes_.known[s].end());
      for (const PresetRecord& r : named) {
        const std::string other = folder + Utf16ToUtf8(PresetFileName(s, r));
        if (!std::filesystem::exists(in_.exportPaths[k]) && std::filesystem::exists(other)) in_.exportPaths[k] = other;
      }
    }
    const bool written = std::filesystem::exists(in_.exportPaths[k]);
    if (written && gap) {
      rig_.Problem(std::string(name) + ": the file of slot " + std::to_string(in_.exportSlots[k]) +
                   " was written after one before it was not");
    }
    gap = gap || !written;
    all = all && written;
    if (written) {
      const std::string wrong = ExportedFileMismatch(in_.exportSlots[k], in_.exportPaths[k]);
      if (!wrong.empty()) {
        rig_.Problem(std::string(name) + ": the file of slot " + std::to_string(in_.exportSlots[k]) + ": " + wrong);
      }
    }
  }
  o.success = read && all && window_.shown.empty();
  // A read another preset interrupted says so; a read the unit did not
  // answer, a capture that did not come or a file not saved say that the
  // export failed.
  if (!o.success) o.notices = {!read && ExportActExplains(p) ? kExportPresetChanged : kExportFailed};
  // A preset loaded on the unit while the read takes its parts ends the
  // read (a preset stored into the current slot before its first part is
  // read whole). A footswitch some milliseconds after a knob may come once
  // the read has ended: only one the link had read before the read's last
  // part counts then.
  const bool storedFirst = p.fault == kReportOwn && p.target.match[0].second == 1;
  const bool loadInTheRead = p.fault != kKnobThenReload || LoadReadBeforeTheLastPart();
  if (read && ExportActExplains(p) && !storedFirst && loadInTheRead) {
    rig_.Problem(std::string(name) +
                 ": its read of the unit's current preset went on across a preset loaded on the unit (" + Label(p) +
                 ")");
  }
  CheckEndMessages(1);
  if (!o.success && all) rig_.Problem(std::string(name) + ": failed, but it wrote every file");
  const std::vector<std::u16string> chooser = {in_.chain == kExportOne ? u"Save as" : u"Select Dir"};
  if (read && window_.titles != chooser) {
    rig_.Problem(std::string(name) + ": " + std::to_string(window_.titles.size()) + " choosers opened, not its own " +
                 Quoted(chooser[0]));
  }
  return o;
}

Outcome ChainEnds::SaveOutcome(const Planned& p) {
  Outcome o;
  const bool failed = window_.ChainFailedPosted(ChainSave);
  o.success = !failed;
  if (failed) o.notices = {SaveFailureNotice(p)};
  CheckEndMessages(failed ? 1 : 0);
  return o;
}

Notice ChainEnds::SaveFailureNotice(const Planned& p) {
  if (UnitActedBeforePartOne()) return kSavePresetChanged;
  // What happened at a frame of the save itself (its parts) came before
  // its verdict; what happened at the frames after it (the list's
  // selection, the read of the unit's edit buffer) came after.
  const bool atTheSave = p.target.code == 0xA5;
  // The unit stopped answering the save: it never had its verdict.
  if (atTheSave && faults_.StoppedAnswering(p)) return kSaveFailed;
  // The verdict: the unit acted on what it holds before its answer to part
  // 1, its store, came (a load or a store, or an edit of its edit buffer);
  // what it did after that left the slot as it was ...
  const bool beforeTheStore = atTheSave && p.target.match[1].second == 1;
  if (beforeTheStore && faults_.Happened() && IsUnitAct(p.fault)) {
    // (A knob then a footswitch: the footswitch comes some milliseconds
    // after the knob, once the unit has answered the store.)
    return LoadsAPreset(p.fault) && p.fault != kKnobThenReload ? kSavePresetChanged : kSaveEditedOnUnit;
  }
  // ... or it did nothing, and stored its edit buffer as it was, which was
  // not the edit copy the user saved.
  if (in_.savedUnsettled) return kSaveNotAsShown;
  return kSavePresetChanged;
}

Outcome ChainEnds::CheckSave(const Planned& p) {
  Outcome o = SaveOutcome(p);
  if (window_.dialogs.size() != 1) {
    rig_.Problem("save: " + std::to_string(window_.dialogs.size()) + " save dialogs, not one");
  }
  notes_.lastSave.typed = true;
  std::memset(notes_.lastSave.typedName, 0, sizeof notes_.lastSave.typedName);
  const std::string typed = WideToAnsi(in_.savedName);
  std::memcpy(notes_.lastSave.typedName, typed.data(), std::min(typed.size(), sizeof notes_.lastSave.typedName));
  const SavedSlot saved = SlotTheSaveLeft(p);
  const PresetRecord& unitSlot = saved.preset;
  if (o.success) {
    // The unit's slot holds the preset the user saved (the unit's edit
    // buffer then) under the typed name.
    if (!Same(unitSlot.name, notes_.lastSave.typedName, sizeof notes_.lastSave.typedName)) {
      rig_.Problem("save: success, but the unit's slot " + std::to_string(in_.slot) + " is named \"" +
                   Utf16ToUtf8(ReadFixedName(unitSlot.name, kPresetNameSize)) + "\", not \"" +
                   Utf16ToUtf8(in_.savedName) + "\"");
    } else if (!SameStored(unitSlot, notes_.lastSave.preset)) {
      std::ostringstream m;
      m << "save: success, but the unit's slot " << in_.slot << " does not hold the preset the user saved (parts";
      for (int q = 0; q < kPresetPartCount; ++q) {
        if (!SamePart(unitSlot, notes_.lastSave.preset, q)) m << " " << q + 1;
      }
      m << " differ: " << DifferingFields(unitSlot, notes_.lastSave.preset) << ")";
      rig_.Problem(m.str());
    } else if (!Same(saved.merge.data(), notes_.lastSave.merge.data(), kMergeDataSize)) {
      rig_.Problem("save: success, but the unit's slot " + std::to_string(in_.slot) +
                   " does not hold the MERGE data the user saved");
    }
    // ... and that is the preset the window showed when the user saved.
    if (!SameStored(EditFormOf(unitSlot, in_.shown), in_.shown)) {
      std::ostringstream m;
      m << "save: success, but the unit's slot " << in_.slot << " does not hold the preset the editor showed (parts";
      for (int q = 0; q < kPresetPartCount; ++q) {
        if (!SamePart(EditFormOf(unitSlot, in_.shown), in_.shown, q)) m << " " << q + 1;
      }
      m << ": " << DifferingFields(EditFormOf(unitSlot, in_.shown), in_.shown) << ")";
      rig_.Problem(m.str());
    }
  }
  if (UnitActedBeforePartOne()) {
    // The save asks, as a part goes out, whether the unit loaded or stored
    // a preset since it began: no part goes after that.
    const std::vector<SimBytes> frames = rig_.unit->Payloads();
    for (size_t i = *in_.waitActAt; i < frames.size(); ++i) {
      const SimBytes& f = frames[i];
      if (f.size() > 3 && f[0] == 0xA5 && f[1] == in_.slot && f[3] == 1) {
        const Planned& a = in_.waitAct;
        rig_.Problem(std::string("save: the unit ") +
                     (a.fault == kPresetChange ? "loaded preset " + std::to_string(a.newPreset)
                                               : "stored into slot " + std::to_string(a.reportSlot)) +
                     " while the save waited to send its part 1, and part 1 went out after it" +
                     (o.success ? " (the save succeeded)" : " (slot " + std::to_string(in_.slot) + " overwritten)"));
        break;
      }
    }
  }
  NoteUnitSlot(in_.slot, "a save left it");
  // A save the unit stopped answering leaves the bank slot as it was until
  // the link has read it; any other end leaves it as the unit holds it.
  (window_.Posted(LinkMsgChainFailed, ChainSave, kChainTimedOut) != 0 ? o.unsettled : o.settled).push_back(in_.slot);
  o.unsettledWhy = "a save into it the unit did not answer to its end";
  return o;
}

void ChainEnds::CheckImportedCapture(bool success) {
  if (!success || in_.captureSlot == 0) return;
  const int c = in_.captureSlot - 1;
  std::unique_lock<std::mutex> lock = rig_.writes->Lock();
  const SimWriteMemory& mem = rig_.writes->Memory();
  if (!Same(mem.captureData[c], in_.captureData.data(), kToneCaptureDataSize)) {
    rig_.Problem(std::string(Name()) + ": success, the unit's capture slot " + std::to_string(in_.captureSlot) +
                 " differs");
  }
  // The editor marks the slot with the kind of the capture the unit now
  // holds there.
  const int kind = mem.captureKind[c] <= 2 ? mem.captureKind[c] : -1;
  lock.unlock();
  std::lock_guard<StateMutex> state(g_StateMutex);
  if (ToneCapSlotKind(c) != kind) {
    rig_.Problem(std::string(Name()) + ": success, the capture slot " + std::to_string(in_.captureSlot) +
                 " is marked with kind " + std::to_string(ToneCapSlotKind(c)) + ", the unit holds kind " +
                 std::to_string(kind));
  }
}

void ChainEnds::NoteUnsettledCapture() {
  if (in_.captureSlot == 0) return;
  const int c = in_.captureSlot - 1;
  if (rig_.UnitCaptureKind(c) != in_.captureKindBefore) notes_.captureUnsettled[c] = in_.captureKindBefore;
}

Outcome ChainEnds::CheckImportOne(const Planned&) {
  Outcome o;
  o.success = window_.Posted(LinkMsgBulkDone, 1, 0) == 1;
  o.notices = {o.success ? kImportDone : kImportFailed};
  CheckEndMessages(1);
  if (o.success) {
    // The import is in the unit's edit buffer with its MERGE data, on
    // whatever chunk the unit loaded another preset there (the import is
    // written again from its first chunk then), with a knob turned on the
    // unit where the import did not write over it.
    const PresetRecord expect = ImportAsTheUnitHoldsIt();
    SimBytes expectMerge = ImportMergeAsTheUnitHoldsIt();
    PresetRecord edit;
    SimBytes merge;
    {
      std::unique_lock<std::mutex> lock = rig_.writes->Lock();
      edit = rig_.writes->Memory().edit;
      merge.assign(rig_.writes->Memory().editMerge, rig_.writes->Memory().editMerge + kSimMergeBytes);
    }
    // An edit whose fate a load or store of the unit's left open: the unit
    // holds the import with it or without it.
    PresetRecord withEdit = expect;
    SimBytes withCell = expectMerge;
    if (in_.transferEditFree && in_.freeEdit->made) {
      const UserEdit& w = *in_.freeEdit;
      withEdit.modules[w.module] = AsWritten(withEdit.modules[w.module], w.enabled);
    }
    if (in_.transferEditFree && in_.freeCell->made) {
      const UserCell& c = *in_.freeCell;
      std::memcpy(withCell.data() + g_MergeRowOffsets[c.row] + c.column * kMergeCellSize, &c.cell, sizeof c.cell);
    }
    if (merge == withCell) expectMerge = withCell;
    if (!Same(&edit, &expect, sizeof edit) && !Same(&edit, &withEdit, sizeof edit)) {
      std::ostringstream m;
      m << "import 1: success, but the unit's edit buffer does not hold the import (parts";
      for (int q = 0; q < kPresetPartCount; ++q) {
        if (!SamePart(edit, expect, q)) m << " " << q + 1;
      }
      m << ": " << DifferingFields(edit, expect) << ")";
      rig_.Problem(m.str());
    } else if (merge != expectMerge) {
      rig_.Problem("import 1: success, but the unit's edit buffer does not hold the import's MERGE data");
    }
  }
  CheckImportedCapture(o.success);
  // An import that failed may leave the unit's edit buffer half written.
  if (!o.success) {
    NoteUnsettledCapture();
    notes_.NoteEditUnsettled("a one-preset import the unit did not answer to its end");
  }
  return o;
}

Outcome ChainEnds::CheckImportSeveral(const Planned& p) {
  Outcome o;
  o.success = window_.Posted(LinkMsgBulkDone, 1, 0) == 1;
  o.notices = {o.success ? kImportDone : kImportFailed};
  CheckEndMessages(1);
  // A slot the unit stored a preset in after the transfer had written it
  // whole holds that preset (the later store wins).
  int storedAfter = -1;
  PresetRecord stored;
  const bool store =
      p.fault == kReportOwn || p.fault == kReportOther || p.fault == kStoreElsewhere || p.fault == kStoreFilesRecord;
  if (faults_.Happened() && store && p.target.code == 0xB0) {
    const int atSlot = p.target.match[0].second;
    const int atChunk = p.target.match[1].second;
    for (size_t l = 0; l < in_.importSlots.size(); ++l) {
      if (in_.importSlots[l] != p.reportSlot) continue;
      const size_t at = static_cast<size_t>(std::find(in_.importSlots.begin(), in_.importSlots.end(), atSlot) -
                                            in_.importSlots.begin());
      const int chunks = 8 + (l == 0 && in_.captureSlot != 0 ? 9 : 0);
      if (at > l || (at == l && atChunk > chunks)) storedAfter = static_cast<int>(l);
    }
    std::lock_guard<std::mutex> lock(notes_.mu);
    for (const auto& st : notes_.storedDuring) {
      if (st.first == p.reportSlot) stored = st.second;
    }
  }
  {
    std::unique_lock<std::mutex> lock = rig_.writes->Lock();
    const SimWriteMemory& mem = rig_.writes->Memory();
    for (size_t l = 0; l < in_.importSlots.size(); ++l) {
      const int s = in_.importSlots[l];
      const PresetRecord& u = mem.presets[s];
      const bool holds =
          static_cast<int>(l) == storedAfter
              ? Same(&u, &stored, sizeof u)
              : Same(&u, &in_.imported[l], sizeof u) && Same(mem.merge[s], in_.importedMerge[l].data(), kMergeFlatSize);
      if (o.success && !holds) {
        std::ostringstream m;
        m << "import n: success, unit slot " << s << " does not hold the import (parts";
        for (int q = 0; q < kPresetPartCount; ++q) {
          if (!SamePart(u, in_.imported[l], q)) m << " " << q + 1;
        }
        m << (Same(mem.merge[s], in_.importedMerge[l].data(), kMergeFlatSize) ? ")" : ", MERGE)");
        rig_.Problem(m.str());
      }
      (o.success ? o.settled : o.unsettled).push_back(s);
    }
  }
  o.unsettledWhy = "an import of several presets the unit did not answer to its end";
  CheckImportedCapture(o.success);
  if (!o.success) NoteUnsettledCapture();
  for (int s : in_.importSlots) NoteUnitSlot(s, "an import left it");
  // An import that failed may leave the unit's current preset half written.
  const int current = rig_.UnitCurrent();
  if (!o.success && std::find(in_.importSlots.begin(), in_.importSlots.end(), current) != in_.importSlots.end()) {
    notes_.NoteEditUnsettled("an import of several presets into the current slot the unit did not answer to its end");
  }
  return o;
}

Outcome ChainEnds::CheckUpload(const Planned&) {
  const char* name = Name();
  Outcome o;
  UploadKindInfo info{};
  GetUploadKindInfo(in_.uploadKind, &info);
  const uintptr_t w = static_cast<uintptr_t>(info.resultCode);
  o.success = window_.Posted(LinkMsgUserFileResult, w, 0) == 1;
  // Given up: the unit stopped answering, or the editor could not send it
  // a part (whose notice says so in the unit's place).
  const bool timedOut = window_.Posted(LinkMsgUserFileResult, w, kChainTimedOut) == 1 ||
                        window_.Posted(LinkMsgUserFileResult, w, kChainNotSent) == 1;
  int unreadable = -1;
  for (const PostedMessage& m : window_.handled) {
    if (m.message == LinkMsgUserFileResult && m.w == w && m.l >= 2) unreadable = static_cast<int>(m.l - 2);
  }
  if (timedOut) {
    o.notices = {kUploadFailed};
  } else if (unreadable >= 0) {
    if (in_.uploadKind == UploadIr) o.notices = {kIrUnreadable};
    if (in_.uploadKind == UploadNr) o.notices = {kNrUnreadable};
  } else if (o.success) {
    if (in_.uploadKind == UploadIr) o.notices = {kIrDone};
    if (in_.uploadKind == UploadNr) o.notices = {kNrDone};
  }
  CheckEndMessages(1);
  if (o.success && in_.unreadableFile >= 0) {
    rig_.Problem("upload: success, though file " + std::to_string(in_.unreadableFile + 1) + " cannot be read");
  }
  if (unreadable >= 0) {
    if (unreadable != in_.unreadableFile) {
      rig_.Problem("upload: file " + std::to_string(unreadable + 1) + " did not load, not the unreadable one");
    }
    // The files before it are in the unit; the batch is explained.
    o.explained = unreadable == in_.unreadableFile;
  }
  const size_t whole = o.success ? in_.uploadData.size() : unreadable >= 0 ? static_cast<size_t>(unreadable) : 0;
  for (size_t i = 0; i < whole; ++i) {
    if (rig_.writes->UploadedFile(in_.uploadKind, in_.uploadSlot + static_cast<int>(i)) != in_.uploadData[i]) {
      rig_.Problem(std::string("upload: ") + (o.success ? "success" : "a file that cannot be read") +
                   ", the unit's slot " + std::to_string(in_.uploadSlot + static_cast<int>(i)) + " differs");
    }
  }
  const std::vector<std::u16string> chooser = {u"Open"};
  if (in_.chain == kUploadIr || in_.uploadData.size() > 1) {
    if (window_.titles != chooser) {
      rig_.Problem(std::string(name) + ": " + std::to_string(window_.titles.size()) + " choosers, not its own");
    }
  }
  return o;
}

Outcome ChainEnds::CheckClear(const Planned&) {
  const char* name = Name();
  Outcome o;
  const bool failed = window_.ChainFailedPosted(ChainClearSlot);
  o.success = !failed;
  if (failed) o.notices = {kClearFailed};
  CheckEndMessages(failed ? 1 : 0);
  std::u16string label;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    label = in_.clearModule == ModuleDsOd  ? g_DriveModelNames[in_.uploadSlot - 1]
            : in_.clearModule == ModuleAmp ? g_AmpModelNames[in_.uploadSlot - 1]
                                           : g_CabModelNames[in_.uploadSlot - 1];
  }
  const std::u16string empty = Utf8ToUtf16(std::to_string(in_.uploadSlot) + ":Empty");
  if (o.success && rig_.writes->ClearsOf(in_.clearModule - 1, in_.uploadSlot) <= in_.clearsBefore) {
    rig_.Problem(std::string(name) + ": success, but the unit did not clear slot " + std::to_string(in_.uploadSlot));
  }
  if (o.success && label != empty) {
    rig_.Problem(std::string(name) + ": success, the label is " + Quoted(label) + ", not the cleared slot's");
  }
  return o;
}

Outcome ChainEnds::CheckReset(const Planned&) {
  Outcome o;
  const bool failed = window_.ChainFailedPosted(ChainFactoryReset);
  o.success = !failed;
  if (failed) o.notices = {kResetFailed};
  CheckEndMessages(failed ? 1 : 0);
  if (o.success && rig_.unit->CountFrames(0xAF) <= in_.resetsBefore) {
    rig_.Problem("reset: success, but the unit received no reset");
  }
  return o;
}

Outcome ChainEnds::CheckLooperUp(const Planned&) {
  Outcome o;
  o.success = window_.Posted(LinkMsgLooperNotice, 1, kLooperImportDone) == 1;
  o.notices = {o.success ? kLooperUpDone : kLooperUpFailed};
  CheckEndMessages(1);
  if (o.success && rig_.writes->LooperUploaded() != in_.looperAudio) {
    rig_.Problem("looper up: success, the unit's audio differs");
  }
  return o;
}

Outcome ChainEnds::CheckSaysNothing(const Planned&) {
  // The link's own read and a write of the user's say nothing, however they
  // end; what they leave is looked at as every chain's (the edit copy, the
  // knob, the edit on the unit, the mark, the bank).
  Outcome o;
  o.success = true;
  CheckEndMessages(0);
  return o;
}

Outcome ChainEnds::CheckListSave(const Planned& p) {
  Outcome o = SaveOutcome(p);
  if (!window_.dialogs.empty()) rig_.Problem("list save: the save dialog opened");
  const SavedSlot saved = SlotTheSaveLeft(p);
  if (o.success && !SameStored(saved.preset, notes_.lastSave.preset)) {
    rig_.Problem("list save: success, but the unit's slot " + std::to_string(in_.slot) +
                 " does not hold the modified preset");
  } else if (o.success && !Same(saved.merge.data(), notes_.lastSave.merge.data(), kMergeDataSize)) {
    rig_.Problem("list save: success, but the unit's slot " + std::to_string(in_.slot) +
                 " does not hold its MERGE data");
  }
  // The selection goes on after the save happened, and only then; a preset
  // the unit loaded of its own meanwhile is the current one instead. It is
  // a request, no chain: the link has sent it and had its answer once its
  // flag is down and nothing waits for that answer.
  const auto end = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  looks_.Forget();
  while (Clock::now() < end && (!looks_.Settled() || g_ActiveChain.load() != ChainNone || OwnReadWanted())) {
    window_.Turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::vector<SimBytes> frames = rig_.unit->Payloads();
  bool stored = false;
  int selected = 0;
  for (size_t i = in_.payloadMark; i < frames.size(); ++i) {
    const SimBytes& f = frames[i];
    if (f.size() > 3 && f[0] == 0xA5 && f[1] == in_.slot && f[3] == kPresetPartCount) stored = true;
    if (!f.empty() && f[0] == 0x8E) {
      ++selected;
      if (!stored) {
        rig_.Problem("list save: the selection of preset " + std::to_string(in_.listTarget) +
                     " went out before the save");
      }
    }
  }
  const std::string target = std::to_string(in_.listTarget);
  const bool unitLoaded = faults_.Happened() && LoadsAPreset(p.fault);
  if (selected != 0) {
    // The selection loaded another preset on the unit: what was edited in
    // its edit buffer before is gone with it (a knob the unit turned after
    // it acted on the selection is not).
    std::lock_guard<std::mutex> lock(notes_.mu);
    if (!(p.afterActing && p.target.code == 0x8E)) notes_.knob = Knob{};
    notes_.userEdit = UserEdit{};
    notes_.userCell = UserCell{};
    // A switch turned once the link had taken the selection's answer is
    // made on the preset loaded: it reaches the unit.
    if (in_.pickRoad == kPickAnsweredAsGivenUp) notes_.userEdit = *in_.editAtAnswer;
  }
  if (!o.success && selected != 0) {
    rig_.Problem("list save: failed, but the selection of preset " + target + " went on");
  }
  NoteSelectionUnanswered(p, selected != 0, target);
  if (o.success && !unitLoaded && !faults_.StoppedAnswering(p)) {
    if (selected == 0) {
      rig_.Problem("list save: saved, but preset " + target + " was never selected");
    } else if (rig_.UnitCurrent() != in_.listTarget) {
      rig_.Problem("list save: saved and selected, but the unit is on preset " + std::to_string(rig_.UnitCurrent()) +
                   ", not " + target);
    }
  }
  NoteUnitSlot(in_.slot, "the list's save left it");
  (window_.Posted(LinkMsgChainFailed, ChainSave, kChainTimedOut) != 0 ? o.unsettled : o.settled).push_back(in_.slot);
  o.unsettledWhy = "the list's save into it the unit did not answer to its end";
  return o;
}

Outcome ChainEnds::CheckLooperDown(const Planned&) {
  Outcome o;
  o.success = window_.Posted(LinkMsgLooperNotice, 0, kLooperExportDone) == 1;
  o.notices = {o.success ? kLooperDownDone : kLooperDownFailed};
  CheckEndMessages(1);
  std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
  if (o.success && (g_FakeFiles.written != in_.looperAudio || g_FakeFiles.headerSize != in_.looperAudio.size() ||
                    g_FakeFiles.finishes != 1)) {
    rig_.Problem("looper down: success, the file differs");
  }
  return o;
}

void ChainEnds::NoteSelectionUnanswered(const Planned& p, bool selected, const std::string& target) {
  if (!selected || !faults_.StoppedAnswering(p)) return;
  if (p.target.code == 0x8E) {
    // The unit acted on the selection or not, and did not say: the editor
    // cannot know its edit buffer until it answers again, and then reads it.
    notes_.NoteEditUnsettled("the selection of preset " + target + " the unit acted on without an answer");
  } else if (p.target.code == 0x87) {
    // The unit answered the selection and stopped answering the read of
    // the preset it loaded: the editor names that preset and cannot know
    // its record (its MERGE data) until the unit answers again.
    notes_.NoteEditUnsettled("the read of the unit's edit buffer after the selection of preset " + target +
                             ", which the unit did not answer to its end");
  }
}

Outcome ChainEnds::CheckSelect(const Planned& p) {
  // The selection says nothing either; it loads the preset picked on the
  // unit, unless the unit loaded one of its own meanwhile, and the editor
  // takes it once the unit has answered.
  Outcome o;
  o.success = true;
  CheckEndMessages(0);
  const std::string target = std::to_string(in_.selectTarget);
  const bool sent = rig_.unit->CountFrames(0x8E) > in_.selectionsBefore;
  if (!sent) rig_.Problem("select: the selection of preset " + target + " never went out");
  {
    // What was edited in the unit's edit buffer before the load is gone
    // with it (a knob the unit turned after it acted on the selection is
    // not).
    std::lock_guard<std::mutex> lock(notes_.mu);
    if (!(p.afterActing && p.target.code == 0x8E)) notes_.knob = Knob{};
    notes_.userEdit = UserEdit{};
    notes_.userCell = UserCell{};
    // A switch turned once the link had taken the selection's answer is
    // made on the preset loaded: it reaches the unit.
    if (in_.pickRoad == kPickAnsweredAsGivenUp) notes_.userEdit = *in_.editAtAnswer;
  }
  const bool unitLoaded = faults_.Happened() && LoadsAPreset(p.fault);
  NoteSelectionUnanswered(p, sent, target);
  if (sent && !unitLoaded && !faults_.StoppedAnswering(p) && rig_.UnitCurrent() != in_.selectTarget) {
    rig_.Problem("select: the unit is on preset " + std::to_string(rig_.UnitCurrent()) + ", not " + target);
  }
  return o;
}

Outcome ChainEnds::CheckDoubt(const Planned&) {
  static const int settleMs = EnvInt("KV_EXPLORE_SETTLE_MS", 30000);
  Outcome o;
  const std::string named = std::to_string(in_.slot);
  // The doubt ends once the unit answers again: the window names the preset
  // it plays and shows its edit buffer, with one read of that buffer.
  auto pictureRight = [this] {
    PresetRecord edit;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      edit = g_EditPreset;
    }
    const PresetRecord expect = EditFormOf(rig_.UnitEdit(), edit);
    return g_ActiveChain.load() == ChainNone && !OwnReadWanted() && g_AwaitingReply.load() == 0 &&
           g_CurrentPresetIndex.load() == rig_.UnitCurrent() && SameBesidesName(edit, expect);
  };
  const auto deadline = Clock::now() + std::chrono::milliseconds(settleMs);
  bool right = pictureRight();
  while (!right && Clock::now() < deadline) {
    window_.Turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    right = pictureRight();
  }
  const int reads = rig_.EditBufferReads(in_.answeredAgainAt);
  if (!right) {
    rig_.Problem(std::string("in doubt: the doubt did not end once the unit answered again: the window names preset ") +
                 std::to_string(g_CurrentPresetIndex.load()) + ", the unit plays " +
                 std::to_string(rig_.UnitCurrent()) + ", " + std::to_string(reads) +
                 " reads of its edit buffer since it answered again");
  } else if (in_.doubtRoad != kDoubtListYes && reads > 1) {
    // (None where the window showed what the unit plays all along: a
    // preset alike. The list's Yes goes on to the row pressed once its save
    // stored, and that pick has a read of its own.)
    rig_.Problem("in doubt: " + std::to_string(reads) +
                 " reads of the unit's edit buffer since it answered again ended the doubt, not one");
  }
  if (in_.doubtRoad == kDoubtPress) {
    o.success = true;
    std::string did;
    auto add = [&did](const std::string& what) { did += (did.empty() ? "" : "; ") + what; };
    if (in_.pressTaken) add("the window took it");
    const int writes = rig_.unit->CountFrames(0x9E) - in_.fxLoopWritesBefore;
    if (writes != 0) add("the unit received " + std::to_string(writes) + " writes of the FX LOOP record");
    const PresetRecord now = rig_.UnitEdit();
    if (!Same(&now, &in_.unitEditAtAct, sizeof now)) {
      add("the unit's edit buffer changed (" + DifferingFields(now, in_.unitEditAtAct) + ")");
    }
    if (!did.empty()) {
      rig_.Problem("in doubt: the FX LOOP switch pressed while the unit's preset was in doubt (the window naming " +
                   named + ", the unit playing " + std::to_string(in_.doubtPlaying) + "): " + did);
    }
    CheckEndMessages(0);
    return o;
  }
  // A save: it may store only where the unit played the preset named and
  // held what the window showed, and answered.
  const PresetRecord held = in_.unitEditAtAct;
  const SimBytes heldMerge = notes_.lastSave.merge;
  // (The MERGE rows count where a pedal is in MERGE mode: the window shows
  // them then.)
  const bool sameMerge =
      !PedalInMergeMode(in_.shown) || Same(heldMerge.data(), in_.shownMerge.data(), kMergeDataSize);
  const bool holdsShown = SameBesidesName(EditFormOf(held, in_.shown), in_.shown) && sameMerge;
  const bool mayStore = !in_.actWhileSilent && in_.doubtPlaying == in_.slot && holdsShown;
  const int saveFrames = rig_.unit->CountFrames(0xA5) - in_.savesBefore;
  const PresetRecord slotNow = rig_.UnitSlot(in_.slot);
  const bool slotChanged = !Same(&slotNow, &in_.slotBefore, sizeof slotNow);
  o.success = saveFrames != 0 && !window_.ChainFailedPosted(ChainSave);
  if (in_.doubtRoad == kDoubtSaveDialog) {
    if (window_.dialogs.size() != 1) {
      rig_.Problem("in doubt: " + std::to_string(window_.dialogs.size()) + " save dialogs, not one");
    } else if (window_.dialogs[0].selected != in_.slot) {
      rig_.Problem("in doubt: the save dialog proposed slot " + std::to_string(window_.dialogs[0].selected) +
                   ", not the preset the window named (" + named + ")");
    }
  }
  if (!mayStore && (saveFrames != 0 || slotChanged)) {
    std::string why = in_.actWhileSilent                 ? "the unit was silent"
                      : in_.doubtPlaying != in_.slot     ? "the unit played preset " + std::to_string(in_.doubtPlaying)
                                                         : "the unit did not hold what the window showed (" +
                                                               DifferingFields(EditFormOf(held, in_.shown), in_.shown) +
                                                               (sameMerge ? ")" : ", MERGE)");
    rig_.Problem("in doubt: a save asked while the unit's preset was in doubt (the window naming " + named + ") sent " +
                 std::to_string(saveFrames) + " save frames" +
                 (slotChanged ? " and changed slot " + named + " (" + DifferingFields(slotNow, in_.slotBefore) + ")"
                              : "") +
                 ", though " + why);
  } else if (mayStore && !o.success) {
    rig_.Problem("in doubt: the unit played the preset named (" + named +
                 ") and held what the window showed, but the save did not store");
  } else if (o.success && !SameStored(slotNow, held)) {
    rig_.Problem("in doubt: the save stored into slot " + named + " other than the unit held (" +
                 DifferingFields(slotNow, held) + ")");
  }
  if (!o.success) {
    // The road's own rules explain it: it says so truly.
    o.explained = true;
    o.notices = {in_.actWhileSilent ? kSaveFailed : kSaveNotAsShown};
  }
  // The list's Yes goes on to the row pressed once its save stored, and
  // only then.
  if (in_.doubtRoad == kDoubtListYes) {
    const int expect = o.success ? in_.listTarget : in_.doubtPlaying;
    if (rig_.UnitCurrent() != expect) {
      rig_.Problem("in doubt: the list's save " + std::string(o.success ? "stored" : "did not store") +
                   ", and the unit plays preset " + std::to_string(rig_.UnitCurrent()) + ", not " +
                   std::to_string(expect));
    }
  }
  if (in_.doubtRoad == kDoubtSaveDialog) {
    notes_.lastSave.typed = true;
    std::memset(notes_.lastSave.typedName, 0, sizeof notes_.lastSave.typedName);
    const std::string typed = WideToAnsi(in_.savedName);
    std::memcpy(notes_.lastSave.typedName, typed.data(), std::min(typed.size(), sizeof notes_.lastSave.typedName));
  }
  NoteUnitSlot(in_.slot, "the save asked in doubt left it");
  o.settled.push_back(in_.slot);
  return o;
}

}  // namespace fault_explore
