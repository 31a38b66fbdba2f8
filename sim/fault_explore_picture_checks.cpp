// What the fault exploration checks of the editor's picture of the unit
// once the link rests: the edit copy, the current MERGE rows and the
// editor's current preset against the unit's edit buffer; the bank, its
// MERGE rows and the capture kinds against the unit's slots; the knob
// turned on the unit and the user's edits in its edit buffer; the modified
// mark wherever the unit's edit buffer differs from its slot.

#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "files/capture_import.h"
#include "files/mo_file.h"
#include "link/frame.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"
#include "sim/fault_explore_records.h"
#include "sim/fault_explore_run.h"
#include "sim/sim_device.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "sim/writes_fixture.h"

namespace fault_explore {

void ExploreRun::NoteUnitSlot(int s, const std::string& how) {
  const PresetRecord now = UnitSlot(s);
  std::lock_guard<std::mutex> k(knownMu_);
  touched_.insert(s);
  known_[s].push_back(now);
  all_.push_back(now);
  allNames_.push_back("the unit's slot " + std::to_string(s) + " as " + how);
}

std::string ExploreRun::PartSource(const PresetRecord& edit, int part) {
  std::lock_guard<std::mutex> lock(knownMu_);
  for (size_t k = all_.size(); k-- > 0;) {
    if (SamePart(EditFormOf(all_[k], edit), edit, part)) return allNames_[k];
  }
  return "no preset the unit held";
}

std::string ExploreRun::EditCopyMismatch() {
  PresetRecord edit;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    edit = g_EditPreset;
  }
  const int index = g_CurrentPresetIndex.load();
  const int cur = UnitCurrent();
  const PresetRecord unitEdit = UnitEdit();
  PresetRecord expect = EditFormOf(unitEdit, edit);
  // The name: the unit's own, or the one typed for the last save while the
  // unit's preset is still the one the user saved (the editor names its
  // edit copy as the save starts and keeps the name however it ends).
  if (saveTyped_ && SameStored(unitEdit, userPreset_) && Same(edit.name, typedName_, sizeof edit.name)) {
    std::memcpy(expect.name, typedName_, sizeof expect.name);
  }
  // What the editor cannot know yet excuses the edit copy, but only until
  // the unit has answered a chain of the link's to its end.
  const bool excused = editUnsettled_ && !strict_;
  std::string why;
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    why = editUnsettledWhy_;
  }
  std::ostringstream m;
  if (index != cur && !excused) m << "the editor's current preset is " << index << ", the unit's " << cur << "; ";
  if (Same(&edit, &expect, sizeof edit)) {
    if (editUnsettled_) Settle();
    // The current MERGE rows: the unit's edit buffer's, but where a
    // transfer the unit stopped answering left its MERGE data half written
    // (then until the two are alike again, or the unit has answered).
    const std::string merge = MergeMismatch();
    if (!mergeUnsettled_ || strict_) {
      m << merge;
      if (!merge.empty() && mergeUnsettled_) m << StillUnsettled(why);
    } else if (merge.empty()) {
      mergeUnsettled_ = false;
    }
    return m.str();
  }
  if (excused) {
    // The whole preset the edit copy was when the unit stopped answering,
    // with the module records the unit reported since.
    std::lock_guard<std::mutex> lock(knownMu_);
    if (unsettledCopy_) {
      // The bytes the editor derives may follow what it learnt since (a
      // capture slot's kind).
      const PresetRecord was = WithDerivedBytesOf(*unsettledCopy_, edit);
      if (!SameBesidesName(edit, was)) {
        m << "the edit copy is not the preset it was when the unit stopped answering (" << DifferingFields(edit, was)
          << ")";
      }
      return m.str();
    }
    // A whole preset, with the module records the unit reported since the
    // footswitch that loaded it (a knob turned right after it) and the
    // switches the user turned in the editor since.
    bool whole = false;
    for (const PresetRecord& k : all_) {
      PresetRecord candidate = EditFormOf(k, edit);
      for (const Change& c : changedSince_) c(candidate);
      whole = whole || SameBesidesName(candidate, edit);
    }
    if (whole) {
      unsettledCopy_ = edit;
    } else {
      m << "the edit copy is no whole preset";
    }
    return m.str();
  }
  m << "the edit copy is not the unit's edit buffer, preset " << cur << " (";
  // Its differing parts, by the preset each comes from.
  std::vector<std::pair<std::string, std::string>> sources;
  for (int p = 0; p < kPresetPartCount; ++p) {
    if (SamePart(edit, expect, p)) continue;
    const std::string source = PartSource(edit, p);
    if (!sources.empty() && sources.back().second == source) {
      sources.back().first += " " + std::to_string(p + 1);
    } else {
      sources.push_back({std::to_string(p + 1), source});
    }
  }
  for (size_t k = 0; k < sources.size(); ++k) {
    m << (k == 0 ? "" : ", ") << "part " << sources[k].first << " from " << sources[k].second;
  }
  m << ": " << DifferingFields(edit, expect) << ")";
  if (!Same(edit.name, expect.name, sizeof edit.name)) {
    m << ", named \"" << Utf16ToUtf8(ReadFixedName(edit.name, kPresetNameSize)) << "\", not \""
      << Utf16ToUtf8(ReadFixedName(expect.name, kPresetNameSize)) << "\"";
  }
  std::lock_guard<std::mutex> lock(knownMu_);
  if (knob_.turned) {
    const uint16_t shown = edit.modules[knob_.module].words[knob_.word];
    const uint16_t held = unitEdit.modules[knob_.module].words[knob_.word];
    if (shown != held) {
      m << "; the knob turned on the unit (module " << knob_.module << " word " << knob_.word << ") shows " << shown
        << ", the unit holds " << held;
    }
  }
  // The unit's VOL report carries its switch and words 0 .. 3.
  const int vol = ModuleVol - 1;
  if (volumeMoved_ && !Same(&edit.modules[vol].words[4], &expect.modules[vol].words[4],
                            sizeof edit.modules[vol].words - 4 * sizeof edit.modules[vol].words[0])) {
    m << "; the unit's VOL report in this step carried its switch and words 0 .. 3, and the edit copy's VOL words "
         "beyond them are not the unit's";
  }
  // A switch the user turned that reached the unit, and is gone from the
  // edit copy (the edit chain's own: its write on its way as the unit
  // acted).
  for (const UserEdit* e : {&userEdit_, &editSwitch_}) {
    if (!e->made) continue;
    const uint8_t held = unitEdit.modules[e->module].enabled;
    if (held != e->enabled || edit.modules[e->module].enabled == held) continue;
    m << "; the switch the user turned in the editor (module " << e->module << " to " << int(e->enabled)
      << ") reached the unit";
    if (e == &editSwitch_ && !onItsWay_.empty()) m << ", its write on its way at the unit's " << onItsWay_;
    m << ", but is gone from the edit copy";
  }
  if (editUnsettled_) m << StillUnsettled(why);
  return m.str();
}

std::string ExploreRun::MergeMismatch() {
  MergeRecord current;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    current = g_MergeStore.current;
  }
  const SimBytes unit = UnitEditMerge();
  if (Same(current.Bytes(), unit.data(), kMergeDataSize)) return "";
  // Whose rows they are: a slot's of the unit, or none.
  std::string whose = "no slot's";
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    const SimWriteMemory& mem = writes_->Memory();
    for (int s = 0; s < kSimBulkSlots; ++s) {
      if (Same(current.Bytes(), mem.merge[s], kMergeDataSize)) {
        whose = "slot " + std::to_string(s) + "'s" + (s == mem.current ? " as stored" : "");
        break;
      }
    }
  }
  std::string m = "the current MERGE rows are not the unit's edit buffer's (they are " + whose + ")";
  // A MERGE cell the user edited that reached the unit, and is gone from
  // the editor's rows (the edit chain's own: its write on its way as the
  // unit acted).
  std::lock_guard<std::mutex> lock(knownMu_);
  for (const UserCell* c : {&userCell_, &editCell_}) {
    if (!c->made) continue;
    const int at = g_MergeRowOffsets[c->row] + c->column * kMergeCellSize;
    const bool reached = Same(unit.data() + at, &c->cell, kMergeCellSize);
    if (!reached || Same(current.Bytes() + at, unit.data() + at, kMergeCellSize)) continue;
    m += "; the MERGE cell the user edited in the editor (row " + std::to_string(c->row) + " column " +
         std::to_string(c->column) + ") reached the unit";
    if (c == &editCell_ && !onItsWay_.empty()) m += ", its write on its way at the unit's " + onItsWay_;
    m += ", but is gone from the editor's rows";
  }
  return m;
}

void ExploreRun::CheckEditCopy(const char* when) {
  static const int settleMs = EnvInt("KV_EXPLORE_SETTLE_MS", 30000);
  // The link ends what it does first: a read of its own that a chain handed
  // on to, or that it wanted (the window begins those once it runs no job
  // of the user's).
  const auto idle = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while ((g_ActiveChain.load() != ChainNone || OwnReadWanted()) && Clock::now() < idle) {
    WindowTurn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (g_ActiveChain.load() != ChainNone) {
    Problem(std::string(when) + ": " + LinkChainName(g_ActiveChain.load()) + " did not end");
  } else if (OwnReadWanted()) {
    Problem(std::string(when) + ": a read the link wanted never began");
  } else if (loopLeftAReadWanted_ && readsBegunByWindow_ == readsAtLoopEnd_) {
    Problem(std::string(when) + ": the read the link wanted as the window's nested loop ended did not begin after it");
  }
  loopLeftAReadWanted_ = false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(settleMs);
  std::string wrong = EditCopyMismatch();
  while (!wrong.empty() && Clock::now() < deadline) {
    WindowTurn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    wrong = EditCopyMismatch();
  }
  if (!wrong.empty()) {
    Problem(std::string(when) + ": " + wrong);
  } else {
    CheckModifiedMark(when);
  }
}

// The chunk of a one-preset import that carries word w of module record m.
int ChunkOfWord(int m, int w) {
  const PresetRecord r;
  const size_t offset = static_cast<size_t>(reinterpret_cast<const uint8_t*>(&r.modules[m].words[w]) -
                                            reinterpret_cast<const uint8_t*>(&r));
  return static_cast<int>(offset / kPresetPartSize) + 1;
}

bool ExploreRun::KnobWrittenOver(int chain) {
  Knob k;
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    k = knob_;
  }
  if (!k.turned || !IsImport(chain)) return false;
  // The unit's reports since the step began, in the order it made them:
  // the knob's own (its module record), then the chunks it acknowledged.
  const std::vector<SimBytes> frames = tap_->Since(tapMark_);
  size_t at = frames.size();
  for (size_t i = 0; i < frames.size() && at == frames.size(); ++i) {
    if (frames[i][0] == 0x10 + k.module) at = i;
  }
  const int slot = chain == kImportOne ? 0 : k.current;
  const int chunk = chain == kImportOne ? ChunkOfWord(k.module, k.word) : 4;
  for (size_t i = at; i < frames.size(); ++i) {
    const SimBytes& f = frames[i];
    if (f.size() >= 5 && f[0] == 0xB0 && f[1] == StatusAck && f[2] == slot && f[4] == chunk) return true;
  }
  return false;
}

PresetRecord ExploreRun::ImportAsTheUnitHoldsIt() {
  PresetRecord r = imported_[0];
  if (!KnobWrittenOver(kImportOne)) {
    std::lock_guard<std::mutex> lock(knownMu_);
    if (knob_.turned) r.modules[knob_.module].words[knob_.word] = knob_.value;
  }
  return r;
}

void ExploreRun::CheckKnob(const char* when, int chain) {
  Knob k;
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    k = knob_;
  }
  if (!k.turned || KnobWrittenOver(chain)) return;
  const uint16_t held = UnitEdit().modules[k.module].words[k.word];
  if (held != k.value) {
    std::ostringstream m;
    m << when << ": the knob turned on the unit (module " << k.module << " word " << k.word << " to " << k.value
      << ") is gone from its edit buffer, which holds " << held;
    Problem(m.str());
  }
}

void ExploreRun::CheckCopies(const char* when) {
  std::vector<PresetRecord> bank(kSimPresetCount);
  int editorKinds[kToneCaptureSlots];
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    for (int s = 0; s < kSimPresetCount; ++s) bank[s] = g_PresetBank[s];
    for (int c = 0; c < kToneCaptureSlots; ++c) editorKinds[c] = ToneCapSlotKind(c);
  }
  std::vector<PresetRecord> unit(kSimPresetCount);
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    for (int s = 0; s < kSimPresetCount; ++s) unit[s] = writes_->Memory().presets[s];
  }
  int kinds[kToneCaptureSlots];
  for (int c = 0; c < kToneCaptureSlots; ++c) kinds[c] = UnitCaptureKind(c);
  CheckCaptureKinds(when, editorKinds, kinds);
  // A bank preset's kind word the editor fixed up by its marks: the unit's
  // kinds, or where a failed import left a capture slot unsettled the
  // editor's.
  auto bankHolds = [&](const PresetRecord& b, const PresetRecord& u) {
    const int c = CaptureSlotOf(u);
    return BankHolds(b, u, kinds) || (c >= 0 && captureUnsettled_.count(c) != 0 && BankHolds(b, u, editorKinds));
  };
  for (int s = 0; s < kSimPresetCount; ++s) {
    bool unsettled;
    std::string why;
    {
      std::lock_guard<std::mutex> lock(knownMu_);
      unsettled = unsettled_.count(s) != 0;
      if (unsettled) why = unsettledWhy_[s];
    }
    if (unsettled && !strict_) {
      // A chain left this slot unfinished: the bank holds one whole preset.
      std::lock_guard<std::mutex> lock(knownMu_);
      bool whole = false;
      for (const PresetRecord& k : known_[s]) whole = whole || bankHolds(bank[s], k);
      if (!whole) Problem(std::string(when) + ": bank slot " + std::to_string(s) + " is no whole preset");
      continue;
    }
    if (!bankHolds(bank[s], unit[s])) {
      std::ostringstream m;
      m << when << ": bank slot " << s << " differs from the unit's (parts";
      for (int p = 0; p < kPresetPartCount; ++p) {
        if (!SamePart(unit[s], bank[s], p)) m << " " << p + 1;
      }
      m << ": " << DifferingFields(bank[s], unit[s]) << ")";
      if (unsettled) m << StillUnsettled(why);
      Problem(m.str());
    }
  }
  // The MERGE rows of every slot a chain or the unit changed are the unit's.
  std::set<int> touched;
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    for (int s : touched_) {
      if (unsettled_.count(s) == 0 || strict_) touched.insert(s);
    }
  }
  for (int s : touched) {
    MergeRecord stored;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      stored = g_MergeStore.stored[s];
    }
    if (!Same(stored.Bytes(), UnitSlotMerge(s).data(), kMergeDataSize)) {
      Problem(std::string(when) + ": the MERGE rows of bank slot " + std::to_string(s) + " are not the unit's");
    }
  }
}

void ExploreRun::CheckUserEdit(const char* when) {
  UserEdit e;
  UserCell c;
  UserEdit written;
  UserCell writtenCell;
  std::string onItsWay;
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    e = userEdit_;
    c = userCell_;
    written = editSwitch_;
    writtenCell = editCell_;
    onItsWay = onItsWay_;
  }
  // The edit chain's own edit, unless the user edited the same again.
  if (e.made && written.made && e.module == written.module) written.made = false;
  if (c.made && writtenCell.made && c.row == writtenCell.row && c.column == writtenCell.column) {
    writtenCell.made = false;
  }
  const PresetRecord unitEdit = UnitEdit();
  const SimBytes merge = UnitEditMerge();
  auto checkSwitch = [&](const UserEdit& s, const std::string& context) {
    const uint8_t held = unitEdit.modules[s.module].enabled;
    if (!s.made || held == s.enabled) return;
    std::ostringstream m;
    m << when << ": the switch the user turned in the editor (module " << s.module << " to " << int(s.enabled)
      << ") never reached the unit's edit buffer, which holds " << int(held) << context;
    Problem(m.str());
  };
  auto checkCell = [&](const UserCell& s, const std::string& context) {
    if (!s.made || Same(merge.data() + g_MergeRowOffsets[s.row] + s.column * kMergeCellSize, &s.cell, sizeof s.cell)) {
      return;
    }
    std::ostringstream m;
    m << when << ": the MERGE cell the user edited in the editor (row " << s.row << " column " << s.column
      << ") never reached the unit's edit buffer" << context;
    Problem(m.str());
  };
  checkSwitch(e, e.whileUnsent.empty() ? "" : " (" + e.whileUnsent + ")");
  checkCell(c, "");
  const std::string way = onItsWay.empty() ? "" : " (its write was on its way at the unit's " + onItsWay + ")";
  checkSwitch(written, way);
  checkCell(writtenCell, way);
}

void ExploreRun::CheckModifiedMark(const char* when) {
  // Where a transfer the unit stopped answering left its edit buffer, the
  // editor cannot know it, until the unit has answered again.
  if ((editUnsettled_ || mergeUnsettled_) && !strict_) return;
  PresetRecord edit;
  PresetRecord slot;
  int current;
  bool sameMerge;
  bool stored = false;
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    const SimWriteMemory& mem = writes_->Memory();
    current = mem.current;
    if (current < 0) return;
    edit = mem.edit;
    slot = mem.presets[current];
    // The MERGE data count where a pedal is in MERGE mode, as they travel
    // with a preset only then (the start-up reads them only then, a file
    // carries them only then).
    const bool mergeCounts = edit.expAssign.mode[0] != 0 || edit.expAssign.mode[1] != 0;
    sameMerge = !mergeCounts || Same(mem.editMerge, mem.merge[current], kMergeDataSize);
    // What a save put into another slot is kept there.
    for (int s = 0; s < kSimBulkSlots && !stored; ++s) {
      stored = SameStored(edit, mem.presets[s]) && (!mergeCounts || Same(mem.editMerge, mem.merge[s], kMergeDataSize));
    }
  }
  const bool sameRecord = SameStored(edit, slot);
  if (stored || g_PresetModified.load() != 0) return;
  std::ostringstream m;
  m << "the preset is not marked modified, but the unit's edit buffer differs from its slot " << current << " in";
  if (!sameRecord) {
    m << " part";
    for (int q = 0; q < kPresetPartCount; ++q) {
      if (!SamePart(edit, slot, q)) m << " " << q + 1;
    }
  }
  if (!sameMerge) m << (sameRecord ? "" : " and") << " its MERGE data";
  m << " (a press on another preset drops that without asking)";
  // Named once while the unit's edit buffer stays as it is.
  const SimBytes merge = UnitEditMerge();
  std::string state(reinterpret_cast<const char*>(&edit), sizeof edit);
  state.append(merge.begin(), merge.end());
  if (state == markNamedFor_) return;
  markNamedFor_ = state;
  Problem(std::string(when) + ": " + m.str());
}

int ExploreRun::UnitCaptureKind(int c) const {
  std::unique_lock<std::mutex> lock = writes_->Lock();
  const uint8_t kind = device_->Data().toneCapKinds[c];
  return kind <= 2 ? kind : -1;
}

void ExploreRun::CheckCaptureKinds(const char* when, const int* editorKinds, const int* unitKinds) {
  for (int c = 0; c < kToneCaptureSlots; ++c) {
    if (editorKinds[c] == unitKinds[c]) {
      captureUnsettled_.erase(c);
      continue;
    }
    const auto before = captureUnsettled_.find(c);
    if (before != captureUnsettled_.end() && before->second == editorKinds[c]) continue;
    std::ostringstream m;
    m << when << ": capture slot " << c + 1 << " is marked with kind " << editorKinds[c] << ", the unit holds kind "
      << unitKinds[c];
    Problem(m.str());
  }
}

void ExploreRun::NoteUnsettledSlots(const std::vector<int>& slots, const std::string& why) {
  std::lock_guard<std::mutex> lock(knownMu_);
  for (int s : slots) {
    unsettled_.insert(s);
    unsettledWhy_[s] = why;
  }
}

void ExploreRun::NoteEditUnsettled(const std::string& why) {
  std::lock_guard<std::mutex> lock(knownMu_);
  editUnsettled_ = true;
  mergeUnsettled_ = true;
  editUnsettledWhy_ = why;
}

std::string ExploreRun::StillUnsettled(const std::string& why) const {
  return "; " + why + " left it unknown to the editor, and the unit has since answered a job of the link's to its "
         "end";
}

void ExploreRun::ForgetUnsettled() {
  std::lock_guard<std::mutex> lock(knownMu_);
  unsettled_.clear();
  unsettledWhy_.clear();
  editUnsettled_ = false;
  mergeUnsettled_ = false;
  editUnsettledWhy_.clear();
  unsettledCopy_.reset();
  changedSince_.clear();
}

}  // namespace fault_explore
