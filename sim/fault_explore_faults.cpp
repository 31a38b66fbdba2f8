// The fault of a step of the fault exploration (fault_explore_faults.h).

#include "sim/fault_explore_faults.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "files/mo_file.h"
#include "link/frame.h"
#include "link/link_state.h"
#include "link/sender.h"
#include "link/transfer_chain.h"
#include "platform/hid/memory_port.h"
#include "sim/fault_explore_chains.h"
#include "sim/fault_explore_records.h"
#include "sim/sim_device.h"
#include "sim/sim_notify.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"

namespace fault_explore {

void PickKnob(Rig& rig, Planned* p) {
  // Any module record the unit reports as a knob turns but TONE CAP's.
  do {
    p->knobModule = rig.Pick(ModuleReverb);
  } while (p->knobModule == ModuleToneCap - 1);
  p->knobWord = rig.Pick(kModuleWordCount);
  p->knobStep = 1 + rig.Pick(100);
  p->knobDelayMs = 1 + rig.Pick(20);
}

Planned Faults::Plan(int chain, const std::vector<Target>& targets, int ownSlot, const StopHint& hint) {
  static const int onlyFault = EnvInt("KV_EXPLORE_ONLY_FAULT", -1);
  Planned p;
  if ((onlyFault < 0 && rig_.Chance(10)) || targets.empty()) return p;
  p.fault = onlyFault > 0 && onlyFault < kFaultCount ? onlyFault : 1 + rig_.Pick(kFaultCount - 1);
  // An act of the unit's between its acting on the frame and its answer;
  // the window's nested loop beside a store of the unit's.
  if (p.fault == kAfterActing) {
    p.fault = kActsAfterActing[rig_.Pick(static_cast<int>(std::size(kActsAfterActing)))];
    p.afterActing = true;
  } else if (p.fault == kNestedLoop) {
    p.fault = kStoreElsewhere;
    p.nestedLoop = true;
  }
  // A switch turned in the editor during the chains that do not write the
  // unit's edit buffer themselves (below).
  const bool userMayEdit =
      chain == kReadBuffer || chain == kExportOne || chain == kExportSeveral || IsSave(chain) || chain == kEdit;
  if (p.fault == kUserEditThenStore && !userMayEdit) p.fault = kStoreElsewhere;
  // The file's own record goes into a slot an import of several presets
  // writes: the slot of the chunk at hand.
  if (p.fault == kStoreFilesRecord && chain != kImportSeveral) p.fault = kStoreElsewhere;
  if (p.fault == kUserEditThenFootswitch && !userMayEdit) p.fault = kPresetChange;
  p.target = targets[static_cast<size_t>(rig_.Pick(static_cast<int>(targets.size())))];
  p.delayMs = kDelays[rig_.Pick(4)];
  p.reportSlot = p.fault == kReportOwn ? ownSlot : rig_.Pick(kSimPresetCount);
  while (p.fault == kStoreElsewhere && p.reportSlot == ownSlot) p.reportSlot = rig_.Pick(kSimPresetCount);
  p.newPreset = rig_.Pick(kSimPresetCount);
  p.click = rig_.Pick(kClickCount);
  if (p.fault == kStoreFilesRecord) p.reportSlot = p.target.match[0].second;
  if (p.fault == kWriteFault) PickWriteFault(&p);
  PickKnob(rig_, &p);
  p.editKind = rig_.Pick(kBufferEditKinds);
  if (p.fault == kLateThenChange && !SentAgain(p.target.code)) p.fault = kPresetChange;
  // The switch turned then a footswitch: the edit is unsent at the load
  // only where the sender waits for the frame's answer; elsewhere (a read's
  // part, a capture fetch) the store's road.
  if (p.fault == kUserEditThenFootswitch && !SenderWaitsForAnswer(p.target.code)) p.fault = kUserEditThenStore;
  // A late answer, then the same edit again: the edit chain's own write.
  if (p.fault == kLateThenEdit && chain != kEdit) p.fault = kDelay;
  if (p.fault == kLateThenEdit) p.delayMs = kLateAnswers[rig_.Pick(static_cast<int>(std::size(kLateAnswers)))];
  // The unit's edits of its part-4 fields and MERGE data are made during
  // saves, whose verdict they decide, and while the user's own write is
  // on its way.
  if (p.fault == kBufferEdit && !IsSave(chain) && chain != kEdit) p.fault = kKnob;
  if ((p.fault == kUserEdit || p.fault == kUserMergeEdit || p.fault == kUserEditUnsent) && !userMayEdit) {
    p.fault = kKnob;
  }
  // The switch turned while the sender waits for the answer to a read's
  // part 4, which takes the record: the edit not yet sent is kept there.
  if (p.fault == kUserEditUnsent) {
    const auto part4 = std::find_if(targets.begin(), targets.end(), [](const Target& t) {
      return t.code == 0x87 && t.match.size() == 1 && t.match[0] == std::make_pair(1, kPresetPartCount);
    });
    if (part4 != targets.end()) {
      p.target = *part4;
    } else {
      p.fault = kUserEdit;
    }
  }
  // An import writes the knob's or the VOL's word over in the unit's edit
  // buffer or not by the order of the unit's reports (KnobWrittenOver),
  // which an act after the unit acted on a chunk does not follow; the VOL
  // report carries more words than that one.
  if (IsImport(chain) && p.afterActing && (p.fault == kKnob || p.fault == kVolume)) p.fault = kPresetChange;
  if (IsImport(chain) && p.fault == kVolume) p.fault = kKnob;
  // A knob, then a footswitch some milliseconds later, within a read of
  // the unit's current preset: in the chains that read it (the footswitch
  // may come once such a chain has ended, which others' checks do not
  // model).
  if (p.fault == kKnobThenReload && (!userMayEdit || chain == kEdit)) p.fault = kKnob;
  Steer(&p, chain, targets, ownSlot, hint);
  const bool answerFault = p.fault == kDrop || p.fault == kDuplicate || p.fault == kDelay || p.fault == kCorrupt ||
                           p.fault == kStaleReply;
  if (chain == kEdit && answerFault && p.target.code >= 0x90 && p.target.code <= 0x9C) p.dragTurns = rig_.Pick(6);
  // The preset the footswitch loads holds the switch as it was before the
  // user turned it (the edit, were it kept, would change it there).
  if (p.fault == kUserEditThenFootswitch) {
    const uint8_t before = rig_.UnitEdit().modules[p.knobModule].enabled;
    for (int i = 0; i < kSimPresetCount; ++i) {
      const int s = (p.newPreset + i) % kSimPresetCount;
      if (rig_.UnitSlot(s).modules[p.knobModule].enabled == before) {
        p.newPreset = s;
        break;
      }
    }
  }
  return p;
}

void Faults::Steer(Planned* p, int chain, const std::vector<Target>& targets, int ownSlot, const StopHint& hint) {
  static const int onlyFault = EnvInt("KV_EXPLORE_ONLY_FAULT", -1);
  if (onlyFault >= 0) return;
  // Another of the targets that pred holds for, where there is one.
  auto retarget = [&](const std::function<bool(const Target&)>& pred) {
    std::vector<const Target*> found;
    for (const Target& t : targets) {
      if (pred(t)) found.push_back(&t);
    }
    if (found.empty()) return false;
    p->target = *found[static_cast<size_t>(rig_.Pick(static_cast<int>(found.size())))];
    return true;
  };
  auto becomes = [p](int fault) {
    p->fault = fault;
    p->afterActing = false;
    p->nestedLoop = false;
  };
  switch (chain) {
    case kEdit:
      // The unit acts while the user's write is on its way, before it acts
      // on it: it stores its edit buffer (into another slot, or a new
      // preset into its current slot, which the store report brings while
      // the write is unanswered), it loads a preset (which the write then
      // goes into), or the user turns another switch that the store report
      // finds not yet sent.
      // Or its answer is lost or late, and the user edits the same field
      // again meanwhile (kLateThenEdit).
      // (A switch's more often: the unit's edit of a MERGE cell has the
      // editor read the MERGE data anyway.)
      switch (rig_.Pick(10) + (p->target.code == 0xA9 ? 4 : 0)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
          becomes(kLateThenEdit);
          p->delayMs = kLateAnswers[rig_.Pick(static_cast<int>(std::size(kLateAnswers)))];
          break;
        case 6:
        case 7:
        case 8: {
          static const int acts[] = {kStoreElsewhere,    kReportOwn,         kPresetChange,
                                     kReload,            kUserEditThenStore, kUserEditThenStore,
                                     kUserEditThenFootswitch, kUserEditThenFootswitch, kUserEditThenFootswitch};
          becomes(acts[rig_.Pick(static_cast<int>(std::size(acts)))]);
          if (p->fault == kReportOwn) p->reportSlot = ownSlot;
          while (p->fault == kStoreElsewhere && p->reportSlot == ownSlot) p->reportSlot = rig_.Pick(kSimPresetCount);
          break;
        }
        default: break;
      }
      break;
    case kImportOne:
    case kImportSeveral:
      // The user's edit while the import writes the unit's edit buffer, on
      // a part it has not yet taken: the unit stops answering before it
      // takes it.
      if (chain == kImportSeveral && rig_.Chance(30)) {
        // The unit stores the file's own record into the slot being
        // written, with its edit buffer's MERGE data: the slot is the
        // file's preset only where its MERGE data are too.
        becomes(kStoreFilesRecord);
        p->reportSlot = p->target.match[0].second;
      } else if (hint.from >= 0 && rig_.Chance(75)) {
        p->target = targets[static_cast<size_t>(hint.from + rig_.Pick(hint.to - hint.from + 1))];
        becomes(rig_.Chance(50) ? kSilent : kDrop);
      } else if (rig_.Chance(20)) {
        // A report of a chunk's write fails or lands late.
        becomes(kWriteFault);
        PickWriteFault(p);
      }
      break;
    case kUploadDs:
    case kUploadNr:
    case kUploadIr:
    case kLooperUp:
      if (rig_.Chance(25)) {
        becomes(kWriteFault);
        PickWriteFault(p);
      }
      break;
    case kSelect:
      // The unit acts on the selection and stops answering before its
      // answer goes out: the editor cannot know what it loaded.
      if (rig_.Chance(40) && retarget([](const Target& t) { return t.code == 0x8E; })) becomes(kSilent);
      break;
    case kSave:
    case kSaveFromList: {
      auto laterPart = [](const Target& t) { return t.code == 0xA5 && t.match.size() > 1 && t.match[1].second > 1; };
      auto anyPart = [](const Target& t) { return t.code == 0xA5; };
      const int r = rig_.Pick(100);
      if (r < 25) {
        // The unit stores at part 1, then stops answering before the last
        // part: the slot holds what the editor cannot know.
        if (retarget(laterPart)) becomes(kSilent);
      } else if (r < 45) {
        // The user turns a switch while the sender waits for a part's
        // answer, and the unit loads a preset while it is unsent: the
        // save fails, and the edit goes nowhere.
        if (retarget(anyPart)) becomes(kUserEditThenFootswitch);
      }
      break;
    }
    case kReadBuffer: {
      auto readPart = [](int part) {
        return [part](const Target& t) { return t.code == 0x87 && t.match.size() == 1 && t.match[0].second == part; };
      };
      if (notes_.editUnsettled) {
        // A read of a preset the editor does not hold takes in the unit's
        // VOL report, or a knob, made while it reads the record.
        if (rig_.Chance(50) && retarget(readPart(1 + rig_.Pick(kPresetPartCount)))) {
          becomes(rig_.Chance(70) ? kVolume : kKnob);
          p->afterActing = rig_.Chance(30);
        }
        break;
      }
      if (!rig_.Chance(60)) break;
      switch (rig_.Pick(3)) {
        case 0: {
          // The user turns a switch whose byte the unit has already sent
          // in an answered part of the record; its write goes out before
          // the read takes the record (part 4).
          int module;
          do {
            module = rig_.Pick(ModuleReverb);
          } while (module == ModuleToneCap - 1);
          const int first = (16 + module * static_cast<int>(sizeof(ModuleRecord))) / kPresetPartSize + 1;
          if (retarget(readPart(first + rig_.Pick(kPresetPartCount - first)))) {
            becomes(kUserEdit);
            p->knobModule = module;
          }
          break;
        }
        case 1: {
          // The same with a MERGE cell in an answered segment of the MERGE
          // data, its write out before the read takes them (part 8).
          int row;
          int column;
          int segment;
          do {
            row = rig_.Pick(kMergeRowCount);
            column = rig_.Pick(g_MergeRowCells[row]);
            segment = (g_MergeRowOffsets[row] + column * kMergeCellSize) / kMergeSegmentSize;
          } while (segment >= kMergeSegmentCount - 1);
          if (retarget(readPart(kPresetPartCount + 1 + segment + rig_.Pick(kMergeSegmentCount - 1 - segment)))) {
            becomes(kUserMergeEdit);
            p->knobModule = row;
            p->knobWord = column;
          }
          break;
        }
        default:
          // A switch turned, then the unit's store report while it is not
          // yet sent.
          becomes(kUserEditThenStore);
          break;
      }
      break;
    }
    default:
      break;
  }
}

void Faults::PickWriteFault(Planned* p) {
  // Of a frame of several reports (a chunk, an upload's part, a looper
  // frame), often one past its first: the frame is cut there.
  p->writeReport = 1 + rig_.Pick(3);
  static const int kLandsLate[] = {250, 350, 400, 1200};
  static const int kLostLate[] = {150, 400};
  switch (rig_.Pick(3)) {
    case 0:
      p->writeHeldMs = 0;
      break;
    case 1:
      p->writeHeldMs = kLandsLate[rig_.Pick(static_cast<int>(std::size(kLandsLate)))];
      p->writeLands = true;
      break;
    default:
      p->writeHeldMs = kLostLate[rig_.Pick(static_cast<int>(std::size(kLostLate)))];
      p->writeLands = false;
      break;
  }
}

std::string Label(const Planned& p) {
  std::ostringstream s;
  s << kFaultNames[p.fault];
  if (p.fault == kNoFault) return s.str();
  if (p.fault == kDelay) {
    if (p.delayMs == kHoldPastLimit) {
      s << " until the chain has ended";
    } else {
      s << " " << p.delayMs << "ms";
    }
  }
  if (p.fault == kUserEditThenStore || p.fault == kUserEditThenFootswitch) s << " (module " << p.knobModule << ")";
  if (p.fault == kUserEditThenFootswitch) s << " to " << p.newPreset << " while it is unsent";
  if (p.fault == kLateThenEdit) {
    const bool cell = p.target.code == 0xA9;
    if (p.delayMs == 0) {
      s << " lost";
    } else {
      s << " late " << p.delayMs << "ms";
    }
    s << ", the same " << (cell ? "MERGE cell edited" : "switch turned") << " again in the editor, then "
      << (cell ? "the unit's edit of that cell" : "a knob (word " + std::to_string(p.knobWord) + ") of that module")
      << " before the unit acts on that write (whose answer is lost),";
  }
  if (p.fault == kReportOwn || p.fault == kReportOther || p.fault == kStoreElsewhere || p.fault == kUserEditThenStore ||
      p.fault == kStoreFilesRecord) {
    s << " into slot " << p.reportSlot;
  }
  if (p.fault == kStoreFilesRecord) s << " (the unit's edit buffer's MERGE data with it)";
  if (p.fault == kPresetChange || p.fault == kLateThenChange || p.fault == kChangeThenKnob) s << " to " << p.newPreset;
  if (p.fault == kKnob || p.fault == kKnobThenReload) {
    s << " (module " << p.knobModule << " word " << p.knobWord << ")";
  }
  if (p.fault == kKnobThenReload) s << " " << p.knobDelayMs << " ms apart";
  if (p.fault == kBufferEdit) s << " (" << kBufferEditNames[p.editKind] << ")";
  if (p.fault == kUserEdit || p.fault == kUserEditUnsent) s << " (module " << p.knobModule << ")";
  if (p.fault == kChangeThenKnob) {
    s << ", a knob (module " << p.knobModule << " word " << p.knobWord << ") " << p.knobDelayMs << " ms later,";
  }
  if (p.fault == kSecondClick) s << " of " << kClickNames[p.click];
  if (p.fault == kWriteFault) {
    s << " (report " << p.writeReport << ") ";
    if (p.writeHeldMs == 0) {
      s << "failing at once";
    } else {
      s << "held " << p.writeHeldMs << " ms, then " << (p.writeLands ? "landing" : "never landing");
    }
  }
  if (p.fault == kUserMergeEdit) {
    const int row = p.knobModule % kMergeRowCount;
    s << " (row " << row << " column " << p.knobWord % g_MergeRowCells[row] << ")";
  }
  if (p.nestedLoop) s << ", the window in a nested loop from then until the chain's end,";
  if (p.fault == kUserEditUnsent) {
    s << " while the sender waits for the answer to " << p.target.label;
  } else if (p.afterActing) {
    s << " after the unit acted on " << p.target.label << ", before its answer";
  } else {
    s << " before " << (p.fault == kLateThenChange ? "the repeat of " : "") << p.target.label;
  }
  if (p.send > 1) s << " (its send " << p.send << ")";
  if (p.dragTurns > 0) s << ", the switch turned " << p.dragTurns << " more times, " << kDragApartMs << " ms apart";
  return s.str();
}

bool Faults::StoppedAnswering(const Planned& p) const {
  if (!happened_.load()) return false;
  switch (p.fault) {
    case kSilent:
    case kVanish:
      return true;
    case kDrop:
    case kCorrupt:
    case kStaleReply:
      return !SentAgain(p.target.code) && framesAtEnd == framesAtFault_.load();
    case kDelay:
      return endedInHold_.load();
    default:
      return false;
  }
}

void Faults::Act(const Planned& p, int chain, SimUnit& u) {
  acting_.fetch_add(1);
  framesAtFault_ = ChainFrames(rig_, chain);
  activeAtFault_ = g_ActiveChain.load();
  endedInHold_ = false;
  happened_ = true;
  // The edit chain's write is on its way: the unit acts before it acts on
  // that write, which it then takes into whatever its act left (a load
  // drops what was edited before it, but not this write).
  const bool beforeTheWrite = chain == kEdit && !p.afterActing;
  UserEdit writtenSwitch;
  UserCell writtenCell;
  if (beforeTheWrite) {
    std::lock_guard<std::mutex> lock(notes_.mu);
    writtenSwitch = notes_.editSwitch;
    writtenCell = notes_.editCell;
  }
  switch (p.fault) {
    case kReportOwn:
    case kReportOther:
      acts_.StoreInto(u, p.reportSlot, true);
      break;
    case kStoreFilesRecord:
      acts_.StoreInto(u, p.reportSlot, true, p.storedRecord.get());
      break;
    case kStoreElsewhere:
      acts_.StoreInto(u, p.reportSlot, false);
      // The window's nested loop begins at its next turn; the unit goes on.
      if (p.nestedLoop) window_.AskNestedLoop();
      break;
    case kPresetChange:
      acts_.Footswitch(u, p.newPreset);
      break;
    case kReload:
      acts_.Footswitch(u, rig_.UnitCurrent());
      break;
    case kKnob:
      acts_.TurnKnob(u, p, !p.afterActing);
      break;
    case kVolume:
      acts_.MoveVolume(u, p);
      break;
    case kBufferEdit:
      acts_.BufferEdit(u, p);
      break;
    case kUserEdit:
    case kUserEditUnsent:
      acts_.UserTurnsSwitch(p);
      break;
    case kUserMergeEdit:
      acts_.UserEditsMergeCell(p);
      break;
    case kUserEditThenStore:
      acts_.UserEditThenStore(u, p);
      break;
    case kUserEditThenFootswitch:
      acts_.UserEditThenFootswitch(u, p);
      break;
    case kLateThenEdit:
      LateThenEdit(u, p);
      break;
    case kKnobThenReload:
      // Both within one read of the unit's current preset, when one runs:
      // the footswitch loads the slot again, dropping the knob.
      acts_.TurnKnob(u, p, true);
      u.Later(p.knobDelayMs, [this](SimUnit& later) { acts_.Footswitch(later, rig_.UnitCurrent()); });
      break;
    case kChangeThenKnob:
      // The unit's reports paced as on the wire from now until the step has
      // ended, so that the knob lands among its frames as on the unit.
      u.SetPaced(true);
      acts_.Footswitch(u, p.newPreset);
      u.Later(p.knobDelayMs, [this, p](SimUnit& later) { acts_.TurnKnob(later, p, false); });
      break;
    case kPageChange:
      u.Notify(SimPageChanged(ModuleAmp + 1));
      break;
    case kDrop:
      u.DropReplies(1);
      break;
    case kDuplicate:
      u.DuplicateReplies(1);
      break;
    case kDelay: {
      const int active = activeAtFault_.load();
      if (p.delayMs == kHoldPastLimit) {
        const auto end = Clock::now() + std::chrono::milliseconds(kHoldBoundMs);
        while (g_ActiveChain.load() == active && Clock::now() < end) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(p.delayMs));
      }
      endedInHold_ = active != ChainNone && g_ActiveChain.load() != active;
      break;
    }
    case kCorrupt:
      u.CorruptReplies(1);
      break;
    case kSilent:
      u.SetSilent(true);
      break;
    case kVanish:
      rig_.vanished = true;
      u.Disappear();
      break;
    case kLooperAbort:
      u.Notify(SimLooperImportAborted());
      break;
    case kStaleReply:
      // The answer is lost; a late answer to another request (a write)
      // comes in its place.
      u.DropReplies(1);
      u.Notify({0x90, 0x80});
      break;
    // The user clicks while the unit holds its answer.
    case kSecondClick:
      window_.RequestClick(p.click);
      break;
    case kLateThenChange: {
      // The answer comes late, after the sender sent the request again; the
      // unit changes its preset before it answers the repeat.
      const Target t = p.target;
      auto seen = std::make_shared<int>(0);
      const int index = p.newPreset;
      u.BeforeReply(
          t.code, [seen, t](const SimBytes& payload) { return Matches(payload, t) && ++*seen == 1; },
          [this, index](SimUnit& unit) { acts_.Footswitch(unit, index); });
      std::this_thread::sleep_for(std::chrono::milliseconds(kReplyWaitMs + 200));
      break;
    }
    default:
      break;
  }
  // The user turns the switch again as the doubt lasts (the unit's thread
  // goes on meanwhile: kDelay has slept already).
  for (int i = 1; i <= p.dragTurns; ++i) {
    u.Later(kDragApartMs * i, [this, p](SimUnit&) {
      Planned again = p;
      again.knobModule = p.target.code - 0x90;
      acts_.UserTurnsSwitch(again);
    });
  }
  if (beforeTheWrite && IsUnitAct(p.fault)) {
    std::lock_guard<std::mutex> lock(notes_.mu);
    notes_.editSwitch = writtenSwitch;
    notes_.editCell = writtenCell;
    notes_.onItsWay = Label(p);
  }
  acting_.fetch_sub(1);
}

void Faults::LateThenEdit(SimUnit& u, const Planned& p) {
  // The user edits the field of the write at hand again while the sender
  // waits for its answer: the second write goes out once the sender lets
  // it, told from the first's repeats by what it carries. Before the unit
  // acts on it, the unit edits the same record or cell itself; the second
  // write's answer is lost (so that no late answer of its own shows the
  // editor that the unit's report came first).
  Target first{p.target.code, {}, "the first write's repeat"};
  Target second{p.target.code, {}, "the second write"};
  {
    std::lock_guard<std::mutex> lock(notes_.mu);
    if (p.target.code == 0xA9) {
      const UserCell& c = notes_.editCell;
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&c.cell);
      for (size_t i = 0; i < sizeof c.cell; ++i) first.match.push_back({3 + static_cast<int>(i), bytes[i]});
    } else {
      first.match = {{1, notes_.editSwitch.enabled}};
    }
  }
  Planned unitEdit = p;
  if (p.target.code == 0xA9) {
    Planned again = p;
    again.knobModule = p.target.match[0].second;
    again.knobWord = p.target.match[1].second;
    const UserCell cell = acts_.UserEditsMergeCell(again);
    second.match = {{1, cell.row}, {2, cell.column}};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&cell.cell);
    for (size_t i = 0; i < sizeof cell.cell; ++i) second.match.push_back({3 + static_cast<int>(i), bytes[i]});
    unitEdit.editKind = kEditMergeCell;
    unitEdit.knobModule = cell.row;
    unitEdit.knobWord = cell.column;
  } else {
    Planned again = p;
    again.knobModule = p.target.code - 0x90;
    const UserEdit edit = acts_.UserTurnsSwitch(again);
    second.match = {{1, edit.enabled}};
    unitEdit.knobModule = edit.module;
  }
  // The sender repeats the first write once its reply wait is over; the
  // unit answers that repeat late: once the second write went out (its act
  // sends the answer first), or 300 ms later, where the sender holds the
  // second write back meanwhile.
  auto repeats = std::make_shared<int>(0);
  u.BeforeReply(
      first.code, [first, repeats](const SimBytes& payload) { return Matches(payload, first) && ++*repeats == 1; },
      [](SimUnit& unit) {
        unit.HoldReply();
        unit.Later(300, [](SimUnit& later) { later.SendHeldReplies(); });
      });
  u.BeforeReply(
      second.code, [second](const SimBytes& payload) { return Matches(payload, second); },
      [this, unitEdit](SimUnit& later) {
        later.SendHeldReplies();
        if (unitEdit.target.code == 0xA9) {
          acts_.BufferEdit(later, unitEdit);
        } else {
          acts_.TurnKnob(later, unitEdit, true, true);
        }
        later.DropReplies(1);
      });
  if (p.delayMs == 0) {
    u.DropReplies(1);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(p.delayMs));
  }
}

void Faults::Arm(const Planned& p, int chain) {
  happened_ = false;
  endedInHold_ = false;
  if (p.fault == kNoFault) return;
  auto seen = std::make_shared<int>(0);
  const Target t = p.target;
  const int send = p.send;
  auto when = [seen, t, send](const SimBytes& payload) { return Matches(payload, t) && ++*seen == send; };
  auto act = [this, p, chain](SimUnit& u) { Act(p, chain, u); };
  // The sender stays in its write of the request until the link has taken
  // the answer: the switch turned meanwhile cannot go out before it.
  if (p.fault == kUserEditUnsent) rig_.tap->HoldSenderAfter(t.code, t.match[0].second);
  // The port's fault is made on the link's writing thread, at the report.
  if (p.fault == kWriteFault) {
    std::vector<std::pair<int, int>> match;
    for (const auto& m : t.match) match.emplace_back(m.first, m.second);
    rig_.tap->FaultReport(t.code, match, send, p.writeReport, p.writeHeldMs, p.writeLands, [this, chain] {
      framesAtFault_ = ChainFrames(rig_, chain);
      activeAtFault_ = g_ActiveChain.load();
      happened_ = true;
    });
    return;
  }
  if (p.afterActing) {
    rig_.unit->AfterActing(t.code, when, act);
  } else {
    rig_.unit->BeforeReply(t.code, when, act);
  }
}

void Faults::EndUnitActs() {
  rig_.unit->ClearBeforeReply();
  rig_.tap->ForgetHold();
  rig_.tap->ForgetReportFault();
  // A held reply goes out once the chain has ended; a click the unit asked
  // for is made by the window.
  const auto end = Clock::now() + std::chrono::milliseconds(kHoldBoundMs + kClickBoundMs);
  while (acting_.load() != 0 && Clock::now() < end) {
    window_.Turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!rig_.unit->WaitForLaterActs(kEndBoundMs)) rig_.Problem("the unit's later acts did not end");
  rig_.unit->SetPaced(false);
  // A fault the chain's frames gave no reply to take (the looper download's
  // acknowledgements get none) ends with the chain, not in the next one.
  rig_.unit->SetSilent(false);
  rig_.unit->DropReplies(0);
  rig_.unit->CorruptReplies(0);
  rig_.unit->DuplicateReplies(0);
}

}  // namespace fault_explore
