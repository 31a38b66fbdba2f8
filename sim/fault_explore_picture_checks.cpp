// What the fault exploration checks of the editor's picture of the unit
// (fault_explore_picture_checks.h).

#include "sim/fault_explore_picture_checks.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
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
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "files/capture_import.h"
#include "files/mo_file.h"
#include "link/frame.h"
#include "link/link_state.h"
#include "link/device_rules.h"
#include "link/link_ui_state.h"
#include "link/settings_reads.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"
#include "sim/fault_explore_records.h"
#include "sim/sim_device.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "sim/writes_fixture.h"

namespace fault_explore {

PictureChecks::EditLook PictureChecks::LookAtEditCopy() {
  EditLook look;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    look.edit = g_EditPreset;
  }
  look.index = g_CurrentPresetIndex.load();
  look.current = rig_.UnitCurrent();
  look.unitEdit = rig_.UnitEdit();
  look.expect = EditFormOf(look.unitEdit, look.edit);
  // The name: the unit's own, or the one typed for the last save while the
  // unit's preset is still the one the user saved (the editor names its
  // edit copy as the save starts and keeps the name however it ends).
  const Notes::LastSave& saved = notes_.lastSave;
  if (saved.typed && SameStored(look.unitEdit, saved.preset) &&
      Same(look.edit.name, saved.typedName, sizeof look.edit.name)) {
    std::memcpy(look.expect.name, saved.typedName, sizeof look.expect.name);
  }
  return look;
}

std::string PictureChecks::EditCopyMismatch() {
  const EditLook look = LookAtEditCopy();
  // What the editor cannot know yet excuses the edit copy, but only until
  // the unit has answered a chain of the link's to its end.
  const bool excused = notes_.editUnsettled && !strict;
  std::string why;
  {
    std::lock_guard<std::mutex> lock(notes_.mu);
    why = notes_.editUnsettledWhy;
  }
  const std::string index = CurrentPresetMismatch(look, excused);
  if (Same(&look.edit, &look.expect, sizeof look.edit)) return index + MergeRowsMismatch(why);
  if (excused) return index + UnsettledCopyMismatch(look.edit);
  std::string m = index + PartsMismatch(look) + KnobMismatch(look) + VolumeWordsMismatch(look) + UserSwitchesGone(look);
  if (notes_.editUnsettled) m += Notes::Notes::StillUnsettled(why);
  return m;
}

std::string PictureChecks::CurrentPresetMismatch(const EditLook& look, bool excused) {
  if (look.index == look.current || excused) return "";
  return "the editor's current preset is " + std::to_string(look.index) + ", the unit's " +
         std::to_string(look.current) + "; ";
}

std::string PictureChecks::MergeRowsMismatch(const std::string& why) {
  if (notes_.editUnsettled) notes_.Settle();
  const std::string merge = MergeMismatch();
  if (!notes_.mergeUnsettled || strict) {
    return merge + (!merge.empty() && notes_.mergeUnsettled ? Notes::Notes::StillUnsettled(why) : "");
  }
  // Settled once the rows are the unit's, whether or not they count (a save
  // judges MERGE data the editor holds unknown all the same).
  if (merge.empty() && MergeRowsAreTheUnits()) notes_.mergeUnsettled = false;
  return "";
}

std::string PictureChecks::UnsettledCopyMismatch(const PresetRecord& edit) {
  std::lock_guard<std::mutex> lock(notes_.mu);
  if (notes_.unsettledCopy) {
    // The bytes the editor derives may follow what it learnt since (a
    // capture slot's kind).
    const PresetRecord was = WithDerivedBytesOf(*notes_.unsettledCopy, edit);
    if (SameBesidesName(edit, was)) return "";
    return "the edit copy is not the preset it was when the unit stopped answering (" + DifferingFields(edit, was) +
           ")";
  }
  // A whole preset, with the module records the unit reported since the
  // footswitch that loaded it (a knob turned right after it) and the
  // switches the user turned in the editor since.
  bool whole = false;
  for (const PresetRecord& k : notes_.all) {
    PresetRecord candidate = EditFormOf(k, edit);
    for (const Change& c : notes_.changedSince) c(candidate);
    whole = whole || SameBesidesName(candidate, edit);
  }
  if (!whole) return "the edit copy is no whole preset";
  notes_.unsettledCopy = edit;
  return "";
}

std::string PictureChecks::PartsMismatch(const EditLook& look) {
  const PresetRecord& edit = look.edit;
  const PresetRecord& expect = look.expect;
  std::ostringstream m;
  m << "the edit copy is not the unit's edit buffer, preset " << look.current << " (";
  // Its differing parts, by the preset each comes from.
  std::vector<std::pair<std::string, std::string>> sources;
  for (int p = 0; p < kPresetPartCount; ++p) {
    if (SamePart(edit, expect, p)) continue;
    const std::string source = notes_.PartSource(edit, p);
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
  return m.str();
}

std::string PictureChecks::KnobMismatch(const EditLook& look) {
  std::lock_guard<std::mutex> lock(notes_.mu);
  const Knob& knob = notes_.knob;
  if (!knob.turned) return "";
  const uint16_t shown = look.edit.modules[knob.module].words[knob.word];
  const uint16_t held = look.unitEdit.modules[knob.module].words[knob.word];
  if (shown == held) return "";
  std::ostringstream m;
  m << "; the knob turned on the unit (module " << knob.module << " word " << knob.word << ") shows " << shown
    << ", the unit holds " << held;
  return m.str();
}

std::string PictureChecks::VolumeWordsMismatch(const EditLook& look) {
  // The unit's VOL report carries its switch and words 0 .. 3.
  const int vol = ModuleVol - 1;
  const ModuleRecord& shown = look.edit.modules[vol];
  const ModuleRecord& held = look.expect.modules[vol];
  if (!notes_.volumeMoved || Same(&shown.words[4], &held.words[4], sizeof shown.words - 4 * sizeof shown.words[0])) {
    return "";
  }
  return "; the unit's VOL report in this step carried its switch and words 0 .. 3, and the edit copy's VOL words "
         "beyond them are not the unit's";
}

std::string PictureChecks::UserSwitchesGone(const EditLook& look) {
  std::lock_guard<std::mutex> lock(notes_.mu);
  std::ostringstream m;
  for (const UserEdit* e : {&notes_.userEdit, &notes_.editSwitch}) {
    if (!e->made) continue;
    const uint8_t held = look.unitEdit.modules[e->module].enabled;
    if (held != e->enabled || look.edit.modules[e->module].enabled == held) continue;
    m << "; the switch the user turned in the editor (module " << e->module << " to " << int(e->enabled)
      << ") reached the unit";
    if (e == &notes_.editSwitch && !notes_.onItsWay.empty()) {
      m << ", its write on its way at the unit's " << notes_.onItsWay;
    }
    m << ", but is gone from the edit copy";
  }
  return m.str();
}

bool PictureChecks::MergeRowsAreTheUnits() {
  MergeRecord current;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    current = g_MergeStore.current;
  }
  const SimBytes unit = rig_.UnitEditMerge();
  return Same(current.Bytes(), unit.data(), kMergeDataSize);
}

std::string PictureChecks::MergeMismatch() {
  MergeRecord current;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    current = g_MergeStore.current;
  }
  const SimBytes unit = rig_.UnitEditMerge();
  // The rows count where a pedal is in MERGE mode (the panel shows them
  // then); else the editor need not have read them.
  if (!PedalInMergeMode(rig_.UnitEdit()) || Same(current.Bytes(), unit.data(), kMergeDataSize)) return "";
  // Whose rows they are: a slot's of the unit, or none.
  std::string whose = "no slot's";
  {
    std::unique_lock<std::mutex> lock = rig_.writes->Lock();
    const SimWriteMemory& mem = rig_.writes->Memory();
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
  std::lock_guard<std::mutex> lock(notes_.mu);
  for (const UserCell* c : {&notes_.userCell, &notes_.editCell}) {
    if (!c->made) continue;
    const int at = g_MergeRowOffsets[c->row] + c->column * kMergeCellSize;
    const bool reached = Same(unit.data() + at, &c->cell, kMergeCellSize);
    if (!reached || Same(current.Bytes() + at, unit.data() + at, kMergeCellSize)) continue;
    m += "; the MERGE cell the user edited in the editor (row " + std::to_string(c->row) + " column " +
         std::to_string(c->column) + ") reached the unit";
    if (c == &notes_.editCell && !notes_.onItsWay.empty()) {
      m += ", its write on its way at the unit's " + notes_.onItsWay;
    }
    m += ", but is gone from the editor's rows";
  }
  return m;
}

void PictureChecks::CheckEditCopy(const char* when) {
  static const int settleMs = EnvInt("KV_EXPLORE_SETTLE_MS", 30000);
  // The link ends what it does first: a read of its own that a chain handed
  // on to, or that it wanted (the window begins those once it runs no job
  // of the user's).
  const auto idle = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while ((g_ActiveChain.load() != ChainNone || OwnReadWanted()) && Clock::now() < idle) {
    window_.Turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (g_ActiveChain.load() != ChainNone) {
    rig_.Problem(std::string(when) + ": " + LinkChainName(g_ActiveChain.load()) + " did not end");
  } else if (OwnReadWanted()) {
    rig_.Problem(std::string(when) + ": a read the link wanted never began");
  } else if (window_.LoopLeftAReadUnbegun()) {
    rig_.Problem(std::string(when) +
                 ": the read the link wanted as the window's nested loop ended ran, but the window did not begin it");
  }
  window_.ForgetLoopEnd();
  const auto deadline = Clock::now() + std::chrono::milliseconds(settleMs);
  std::string wrong = EditCopyMismatch();
  while (!wrong.empty() && Clock::now() < deadline) {
    window_.Turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    wrong = EditCopyMismatch();
  }
  if (!wrong.empty()) {
    rig_.Problem(std::string(when) + ": " + wrong);
  } else {
    CheckModifiedMark(when);
  }
}

bool PictureChecks::UnitAnsweredSinceSilence() {
  if (!notes_.silence.noted) return false;
  // An answer carries the request's code (0x80 and up, the unit's own
  // reports below it) and its status.
  for (const SimBytes& f : rig_.tap->Since(notes_.silence.framesRead)) {
    if (f.size() > 1 && f[0] >= 0x80 && f[1] == StatusAck) return true;
  }
  return false;
}

int PictureChecks::EditBufferReadsSinceSilence() { return rig_.EditBufferReads(notes_.silence.framesReceived); }

void PictureChecks::CheckDoubtEnded(const char* when) {
  Notes::Silence& silence = notes_.silence;
  if (silence.looked || !UnitAnsweredSinceSilence()) return;
  silence.looked = true;
  const EditLook look = LookAtEditCopy();
  std::string wrong;
  if (look.index != look.current) {
    wrong = "the window names preset " + std::to_string(look.index) + ", the unit is on " +
            std::to_string(look.current);
  }
  if (!Same(&look.edit, &look.expect, sizeof look.edit)) {
    wrong += (wrong.empty() ? "" : "; ") + PartsMismatch(look);
  }
  if (wrong.empty()) return;
  const int reads = EditBufferReadsSinceSilence();
  rig_.Problem(std::string(when) + ": the unit's preset is still in doubt after its silence (" + silence.fault +
               ") ended: the unit has answered again since and the link rests, " + std::to_string(reads) +
               (reads == 1 ? " read" : " reads") + " of its edit buffer since, but " + wrong);
}

void PictureChecks::CheckFraming(const char* when) {
  const auto end = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (rig_.port->WriteHeld() && Clock::now() < end) {
    window_.Turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  rig_.unit->WaitUntil([](const SimUnit& u) { return u.CaughtUp(); }, kEndBoundMs);
  const int partial = rig_.unit->PartialFrameBytes();
  if (partial != 0) {
    rig_.Problem(std::string(when) + ": the link rests, and the unit holds " + std::to_string(partial) +
                 " bytes of a frame not yet whole: its framing is not at a frame boundary");
  }
}

void PictureChecks::CheckDoubtReads(const char* when, const Planned& p, size_t from, size_t writtenFrom,
                                    size_t readFrom) {
  const bool oneAnswerFault = p.fault == kDrop || p.fault == kDuplicate || p.fault == kDelay || p.fault == kCorrupt ||
                              p.fault == kStaleReply;
  if (!oneAnswerFault) return;
  const std::vector<SimBytes> frames = rig_.unit->Payloads();
  int reads = 0;
  size_t firstRead = frames.size();
  for (size_t i = from; i < frames.size(); ++i) {
    if (frames[i].size() > 1 && frames[i][0] == 0x87 && frames[i][1] == 1) {
      ++reads;
      firstRead = std::min(firstRead, i);
    }
  }
  // The writes of the code after the first read began (the editor's word
  // on an answer it could not take is none).
  int writes = 0;
  for (size_t i = firstRead; i < frames.size(); ++i) {
    const SimBytes& f = frames[i];
    const bool status = f.size() == 2 && (f[1] == StatusAck || f[1] == StatusCrcError ||
                                          f[1] == StatusUnknownCode || f[1] == StatusBadLength);
    if (!f.empty() && f[0] == p.target.code && !status) ++writes;
  }
  // The answers of the code the link took once it had written the first
  // read's part 1.
  bool answersAfter = false;
  const std::vector<SimBytes> written = rig_.tap->WrittenSince(writtenFrom);
  for (size_t k = 0; k < written.size(); ++k) {
    if (written[k].size() > 1 && written[k][0] == 0x87 && written[k][1] == 1) {
      answersAfter = rig_.tap->TakenAfter(readFrom, static_cast<uint8_t>(p.target.code), writtenFrom + k);
      break;
    }
  }
  const int allowed = writes > 0 || answersAfter ? 2 : 1;
  if (reads <= allowed) return;
  rig_.Problem(std::string(when) + ": one doubt cost " + std::to_string(reads) +
               " reads of the unit's edit buffer, not " + std::to_string(allowed) + " (once the first read had begun, " +
               std::to_string(writes) + " writes of its code went out, and " + (answersAfter ? "" : "no ") +
               "answers of it came)");
}

// The chunk of a one-preset import that carries word w of module record m.
int ChunkOfWord(int m, int w) {
  const PresetRecord r;
  const size_t offset = static_cast<size_t>(reinterpret_cast<const uint8_t*>(&r.modules[m].words[w]) -
                                            reinterpret_cast<const uint8_t*>(&r));
  return static_cast<int>(offset / kPresetPartSize) + 1;
}

bool PictureChecks::KnobWrittenOver(int chain) {
  Knob k;
  {
    std::lock_guard<std::mutex> lock(notes_.mu);
    k = notes_.knob;
  }
  if (!k.turned || !IsImport(chain)) return false;
  // The unit's reports since the step began, in the order it made them:
  // the knob's own (its module record), then the chunks it acknowledged.
  const std::vector<SimBytes> frames = rig_.tap->Since(rig_.tapMark);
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

void PictureChecks::CheckKnob(const char* when, int chain) {
  Knob k;
  {
    std::lock_guard<std::mutex> lock(notes_.mu);
    k = notes_.knob;
  }
  if (!k.turned || KnobWrittenOver(chain)) return;
  // A write of the user's of the knob's module record that the unit acted
  // on after the knob (one on its way as the unit turned it) carries the
  // record as the editor had it: the word it carried is the unit's then.
  uint16_t expect = k.value;
  int writtenBy = -1;
  const int code = 0x90 + k.module;
  if (code <= 0x9C && code != 0x98) {
    const std::vector<SimBytes> frames = rig_.unit->Payloads();
    const size_t at = 1 + offsetof(ModuleRecord, words) + 2 * static_cast<size_t>(k.word);
    for (size_t i = k.actedAfter; i < frames.size(); ++i) {
      const SimBytes& f = frames[i];
      if (f.size() < at + 2 || f[0] != code) continue;
      expect = static_cast<uint16_t>(f[at] | (f[at + 1] << 8));
      writtenBy = static_cast<int>(i);
    }
  }
  const uint16_t held = rig_.UnitEdit().modules[k.module].words[k.word];
  if (held != expect) {
    std::ostringstream m;
    m << when << ": the knob turned on the unit (module " << k.module << " word " << k.word << " to " << k.value
      << ") is gone from its edit buffer, which holds " << held;
    if (writtenBy >= 0) m << ", not " << expect << " as the user's write of that record after it carried";
    rig_.Problem(m.str());
  }
}

void PictureChecks::CheckDroppedEdits(const char* when) {
  const std::vector<SimBytes> frames = rig_.tap->WrittenSince(0);
  std::lock_guard<std::mutex> lock(notes_.mu);
  std::vector<DroppedEdit> kept;
  for (DroppedEdit& d : notes_.dropped) {
    // Dropped by a load: from the moment the link took its report (not yet:
    // nothing it wrote is judged).
    const size_t from = d.loadReportFrom == SIZE_MAX ? d.from : rig_.tap->WrittenWhenTaken(d.loadReportFrom, 0x0E);
    bool sent = false;
    for (size_t i = from; i < frames.size() && i < d.until && !sent; ++i) {
      const SimBytes& f = frames[i];
      if (d.cell) {
        sent = f.size() > 2 && f[0] == 0xA9 && f[1] == d.row && f[2] == d.column;
      } else {
        sent = !f.empty() && f[0] == 0x90 + d.module;
      }
    }
    if (sent) {
      rig_.Problem(std::string(when) + ": " + d.what + " went out to the unit after all");
    } else if (++d.looks < 2) {
      kept.push_back(d);
    }
  }
  notes_.dropped = kept;
}

void PictureChecks::CheckCopies(const char* when) {
  std::vector<PresetRecord> bank(kSimPresetCount);
  int editorKinds[kToneCaptureSlots];
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    for (int s = 0; s < kSimPresetCount; ++s) bank[s] = g_PresetBank[s];
    for (int c = 0; c < kToneCaptureSlots; ++c) editorKinds[c] = ToneCapSlotKind(c);
  }
  std::vector<PresetRecord> unit(kSimPresetCount);
  {
    std::unique_lock<std::mutex> lock = rig_.writes->Lock();
    for (int s = 0; s < kSimPresetCount; ++s) unit[s] = rig_.writes->Memory().presets[s];
  }
  int kinds[kToneCaptureSlots];
  for (int c = 0; c < kToneCaptureSlots; ++c) kinds[c] = rig_.UnitCaptureKind(c);
  CheckCaptureKinds(when, editorKinds, kinds);
  // A bank preset's kind word the editor fixed up by its marks: the unit's
  // kinds, or where a failed import left a capture slot unsettled the
  // editor's.
  auto bankHolds = [&](const PresetRecord& b, const PresetRecord& u) {
    const int c = CaptureSlotOf(u);
    return BankHolds(b, u, kinds) ||
           (!strict && c >= 0 && notes_.captureUnsettled.count(c) != 0 && BankHolds(b, u, editorKinds));
  };
  for (int s = 0; s < kSimPresetCount; ++s) {
    bool unsettled;
    std::string why;
    {
      std::lock_guard<std::mutex> lock(notes_.mu);
      unsettled = notes_.unsettled.count(s) != 0;
      if (unsettled) why = notes_.unsettledWhy[s];
    }
    if (unsettled && !strict) {
      // A chain left this slot unfinished: the bank holds one whole preset.
      std::lock_guard<std::mutex> lock(notes_.mu);
      bool whole = false;
      for (const PresetRecord& k : notes_.known[s]) whole = whole || bankHolds(bank[s], k);
      if (!whole) rig_.Problem(std::string(when) + ": bank slot " + std::to_string(s) + " is no whole preset");
      continue;
    }
    if (!bankHolds(bank[s], unit[s])) {
      std::ostringstream m;
      m << when << ": bank slot " << s << " differs from the unit's (parts";
      for (int p = 0; p < kPresetPartCount; ++p) {
        if (!SamePart(unit[s], bank[s], p)) m << " " << p + 1;
      }
      m << ": " << DifferingFields(bank[s], unit[s]) << ")";
      const int c = CaptureSlotOf(unit[s]);
      const uint16_t bankKind = bank[s].modules[ModuleToneCap - 1].words[kToneCaptureKindWord];
      const uint16_t unitKind = unit[s].modules[ModuleToneCap - 1].words[kToneCaptureKindWord];
      if (c >= 0 && bankKind != unitKind) {
        m << ", its kind word " << bankKind << " where the unit's is " << unitKind << " and capture slot " << c + 1
          << " holds kind " << kinds[c] << " (the editor marks kind " << editorKinds[c] << ")";
      }
      if (unsettled) m << Notes::StillUnsettled(why);
      rig_.Problem(m.str());
    }
  }
  // The MERGE rows of every slot a chain or the unit changed are the unit's,
  // where a pedal of its preset is in MERGE mode (else they travel with no
  // file and the editor need not have read them).
  std::set<int> touched;
  {
    std::lock_guard<std::mutex> lock(notes_.mu);
    for (int s : notes_.touched) {
      if ((notes_.unsettled.count(s) == 0 || strict) && PedalInMergeMode(unit[s])) touched.insert(s);
    }
  }
  for (int s : touched) {
    MergeRecord stored;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      stored = g_MergeStore.stored[s];
    }
    if (!Same(stored.Bytes(), rig_.UnitSlotMerge(s).data(), kMergeDataSize)) {
      rig_.Problem(std::string(when) + ": the MERGE rows of bank slot " + std::to_string(s) + " are not the unit's");
    }
  }
}

void PictureChecks::CheckSettings(const char* when) {
  OutputSettings eq;
  CtrlSettings ctrl;
  SystemSettings system;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    eq = g_OutputSettings;
    ctrl = g_CtrlSettings;
    system = g_SystemSettings;
  }
  // The unit's settings, as its reads of them carry them.
  struct {
    uint8_t eqGroups[sizeof SimDeviceData::eqGroups];
    uint8_t ctrlArrays[sizeof SimDeviceData::ctrlArrays];
    uint8_t general[sizeof SimDeviceData::general];
    uint8_t midiProgramMap[sizeof SimDeviceData::midiProgramMap];
    uint8_t midiProgramTable[sizeof SimDeviceData::midiProgramTable];
    uint16_t globalTempo;
    uint8_t volPosition;
    uint8_t pedalSetting[2];
  } unit;
  {
    std::unique_lock<std::mutex> lock = rig_.writes->Lock();
    const SimDeviceData& d = rig_.device->Data();
    std::memcpy(unit.eqGroups, d.eqGroups, sizeof unit.eqGroups);
    std::memcpy(unit.ctrlArrays, d.ctrlArrays, sizeof unit.ctrlArrays);
    std::memcpy(unit.general, d.general, sizeof unit.general);
    std::memcpy(unit.midiProgramMap, d.midiProgramMap, sizeof unit.midiProgramMap);
    std::memcpy(unit.midiProgramTable, d.midiProgramTable, sizeof unit.midiProgramTable);
    unit.globalTempo = d.globalTempo;
    unit.volPosition = d.volPosition;
    std::memcpy(unit.pedalSetting, d.pedalSetting, sizeof unit.pedalSetting);
  }
  // Each block's fields as the editor takes them from its read.
  CtrlSettings unitCtrl = ctrl;
  for (int i = 0; i < kCtrlSwitchCount; ++i) {
    unitCtrl.switchSource[i] = std::min<uint8_t>(unit.ctrlArrays[i], 1);
    unitCtrl.switchOption[i] = std::min<uint8_t>(unit.ctrlArrays[8 + i], 1);
    unitCtrl.switchColour[i] = std::min<uint8_t>(unit.ctrlArrays[16 + i], 7);
    unitCtrl.switchFunction[i] = std::min<uint8_t>(unit.ctrlArrays[24 + i], kMaxSwitchFunction);
  }
  static_assert(sizeof eq.eqGroups == sizeof unit.eqGroups, "the equaliser block as the unit sends it");
  struct Block {
    int read;
    const char* name;
    bool same;
  };
  const Block blocks[] = {
      {0x82, "the output equaliser", Same(eq.eqGroups, unit.eqGroups, sizeof unit.eqGroups)},
      {0x83, "the CTRL switches' global part",
       Same(ctrl.switchSource, unitCtrl.switchSource, sizeof ctrl.switchSource) &&
           Same(ctrl.switchOption, unitCtrl.switchOption, sizeof ctrl.switchOption) &&
           Same(ctrl.switchColour, unitCtrl.switchColour, sizeof ctrl.switchColour) &&
           Same(ctrl.switchFunction, unitCtrl.switchFunction, sizeof ctrl.switchFunction)},
      {0x84, "the system block", Same(system.general, unit.general, sizeof unit.general)},
      {0x85, "the MIDI tables",
       Same(system.midiProgramMap, unit.midiProgramMap, sizeof unit.midiProgramMap) &&
           Same(system.midiProgramTable, unit.midiProgramTable, sizeof unit.midiProgramTable)},
      {0x86, "the global tempo, VOL position and pedal settings",
       ctrl.globalTempo == std::clamp<uint16_t>(unit.globalTempo, kMinTempo, kMaxTempo) &&
           ctrl.volPosition == unit.volPosition && Same(ctrl.pedalSetting, unit.pedalSetting, sizeof unit.pedalSetting)},
  };
  for (const Block& b : blocks) {
    if (b.same || !SettingsBlockKnown(b.read)) continue;
    rig_.Problem(std::string(when) + ": " + b.name + " the editor counts as known are not what the unit holds");
  }
}

void PictureChecks::CheckUneditedWrites(const char* when) {
  const int writes = rig_.unit->CountFrames(0x98);
  if (writes == toneCapWrites_) return;
  toneCapWrites_ = writes;
  rig_.Problem(std::string(when) +
               ": the unit received a write of the TONE CAP record, which nobody edited (a derived byte went out)");
}

void PictureChecks::CheckUserEdit(const char* when) {
  UserEdit e;
  UserCell c;
  UserEdit written;
  UserCell writtenCell;
  std::string onItsWay;
  {
    std::lock_guard<std::mutex> lock(notes_.mu);
    e = notes_.userEdit;
    c = notes_.userCell;
    written = notes_.editSwitch;
    writtenCell = notes_.editCell;
    onItsWay = notes_.onItsWay;
  }
  // The edit chain's own edit, unless the user edited the same again.
  if (e.made && written.made && e.module == written.module) written.made = false;
  if (c.made && writtenCell.made && c.row == writtenCell.row && c.column == writtenCell.column) {
    writtenCell.made = false;
  }
  const PresetRecord unitEdit = rig_.UnitEdit();
  const SimBytes merge = rig_.UnitEditMerge();
  auto checkSwitch = [&](const UserEdit& s, const std::string& context) {
    const uint8_t held = unitEdit.modules[s.module].enabled;
    if (!s.made || held == s.enabled) return;
    std::ostringstream m;
    m << when << ": the switch the user turned in the editor (module " << s.module << " to " << int(s.enabled)
      << ") never reached the unit's edit buffer, which holds " << int(held) << context;
    rig_.Problem(m.str());
  };
  auto checkCell = [&](const UserCell& s, const std::string& context) {
    if (!s.made || Same(merge.data() + g_MergeRowOffsets[s.row] + s.column * kMergeCellSize, &s.cell, sizeof s.cell)) {
      return;
    }
    std::ostringstream m;
    m << when << ": the MERGE cell the user edited in the editor (row " << s.row << " column " << s.column
      << ") never reached the unit's edit buffer" << context;
    rig_.Problem(m.str());
  };
  checkSwitch(e, e.whileUnsent.empty() ? "" : " (" + e.whileUnsent + ")");
  checkCell(c, "");
  const std::string way = onItsWay.empty() ? "" : " (its write was on its way at the unit's " + onItsWay + ")";
  checkSwitch(written, way);
  checkCell(writtenCell, way);
}

void PictureChecks::CheckModifiedMark(const char* when) {
  // Where a transfer the unit stopped answering left its edit buffer, the
  // editor cannot know it, until the unit has answered again.
  if ((notes_.editUnsettled || notes_.mergeUnsettled) && !strict) return;
  // So where it left the current slot (the editor settles the mark once it
  // has read the slot).
  {
    const int current = rig_.UnitCurrent();
    std::lock_guard<std::mutex> lock(notes_.mu);
    if (notes_.unsettled.count(current) != 0 && !strict) return;
  }
  PresetRecord edit;
  PresetRecord slot;
  int current;
  bool sameMerge;
  bool stored = false;
  {
    std::unique_lock<std::mutex> lock = rig_.writes->Lock();
    const SimWriteMemory& mem = rig_.writes->Memory();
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
  const SimBytes merge = rig_.UnitEditMerge();
  std::string state(reinterpret_cast<const char*>(&edit), sizeof edit);
  state.append(merge.begin(), merge.end());
  if (state == markNamedFor_) return;
  markNamedFor_ = state;
  rig_.Problem(std::string(when) + ": " + m.str());
}

void PictureChecks::CheckCaptureKinds(const char* when, const int* editorKinds, const int* unitKinds) {
  for (int c = 0; c < kToneCaptureSlots; ++c) {
    if (editorKinds[c] == unitKinds[c]) {
      notes_.captureUnsettled.erase(c);
      continue;
    }
    // The kind before a failed import the unit took part of, only until
    // the unit has answered a job of the link's to its end: the link reads
    // the capture list back where a transfer left a capture slot unknown.
    const auto before = notes_.captureUnsettled.find(c);
    if (!strict && before != notes_.captureUnsettled.end() && before->second == editorKinds[c]) continue;
    std::ostringstream m;
    m << when << ": capture slot " << c + 1 << " is marked with kind " << editorKinds[c] << ", the unit holds kind "
      << unitKinds[c];
    rig_.Problem(m.str());
  }
}

}  // namespace fault_explore
