#pragma once
// What a fault exploration run notes as it goes, for its checks: what the
// unit and the user did during the step (written by the unit's acts on the
// unit's thread), what a chain the unit stopped answering left unknown to
// the editor (written by the chains' ends and the unit's acts, forgotten by
// the picture checks), every preset a slot has held, and what the user
// saved last. One lock (mu) for what the unit's thread writes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "sim/fault_explore_records.h"
#include "sim/sim_unit.h"

namespace fault_explore {

// The knob turned on the unit during the step: its module record and word,
// the value it turned it to, the unit's current preset then, and the first
// of the frames the unit had received that it acted on after the knob.
struct Knob {
  bool turned = false;
  int module = 0;
  int word = 0;
  uint16_t value = 0;
  int current = -1;
  size_t actedAfter = 0;
};

// A switch the user turned in the editor: its module record and the value
// it turned it to, and what the unit did while the edit was not yet sent
// (empty: nothing).
struct UserEdit {
  bool made = false;
  int module = 0;
  uint8_t enabled = 0;
  std::string whileUnsent;
};

// A MERGE cell the user edited in the editor: its row, column and what it
// became.
struct UserCell {
  bool made = false;
  int row = 0;
  int column = 0;
  MergeCell cell{};
};

// The save's slot as it was before the unit stored into it during the step.
struct SlotBefore {
  bool taken = false;
  PresetRecord preset{};
  SimBytes merge;
};

// An edit that must never reach the unit: the user made it on a preset the
// editor left before its write went out (a load the unit reported while it
// was unsent, the pick of another preset answered No), or on a part of the
// edit buffer a transfer wrote before the transfer took that part. A write
// of its switch (of its MERGE cell) that the link wrote from `from` on (a
// count of the frames it wrote, TapPort::Written) is a problem, until the
// user made the same edit again (`until`). Where a load the unit reported
// drops it, `from` is when the link took that report, the first the link
// read from `loadReportFrom` (a count of the frames it read) on: what it
// wrote before, it wrote before it knew of the load.
struct DroppedEdit {
  bool cell = false;
  int module = 0;
  int row = 0;
  int column = 0;
  std::string what;
  size_t from = 0;
  size_t until = SIZE_MAX;
  size_t loadReportFrom = SIZE_MAX;
  // The steps whose checks looked for it (it is looked for in two).
  int looks = 0;
};

// A change the edit copy took, as it writes the edit copy.
using Change = std::function<void(PresetRecord&)>;

struct Notes {
  std::mutex mu;

  // ---- the step (under mu; a step's beginning clears it, a load of the unit's most of it) ----
  Knob knob;
  // The switch the user turned and the MERGE cell the user edited in the
  // editor during the step.
  UserEdit userEdit;
  UserCell userCell;
  // The edit chain's own edit, its switch or its MERGE cell, whose write
  // the step's fault happens at, and what the unit did while that write
  // was on its way, before it acted on it (empty: nothing): the unit takes
  // the write after that act.
  UserEdit editSwitch;
  UserCell editCell;
  std::string onItsWay;
  // The unit's VOL pedal moved during the step.
  std::atomic<bool> volumeMoved{false};
  // The save's slot before the unit stored into it during the step (the
  // list's road: after the save's last part).
  SlotBefore savedSlotBefore;
  // Presets the unit stored into slots during the step.
  std::vector<std::pair<int, PresetRecord>> storedDuring;
  // Edits that must never reach the unit (kept over two steps' checks).
  std::vector<DroppedEdit> dropped;

  // ---- what the editor cannot know yet (under mu) ----
  // Slots a failed save or several-preset import left unlike the unit's
  // (the bank keeps the preset as before, or as imported, until the link
  // has read the slot), and what left each so.
  std::set<int> unsettled;
  std::map<int, std::string> unsettledWhy;
  // Set while the unit's edit buffer holds what the editor cannot know yet
  // (a transfer the unit stopped answering left it so, or a load the unit
  // did not report): the edit copy is then the whole preset it was
  // (unsettledCopy, once seen whole), with the changes it took since
  // (changedSince), until the two are alike again; and what left it so.
  std::atomic<bool> editUnsettled{false};
  // The same for the edit buffer's MERGE data, which a store leaves as it is.
  std::atomic<bool> mergeUnsettled{false};
  std::optional<PresetRecord> unsettledCopy;
  std::string editUnsettledWhy;
  // What changed in the edit copy since a footswitch onto a slot a chain
  // left unlike the unit's, which the edit copy takes over that slot's
  // whole preset, each as it writes the edit copy: what the unit reported
  // (a module record, the VOL switch and words, the tempo, the pedal
  // assignment, the CTRL switches), or the switch of a module the user
  // turned in the editor.
  std::vector<Change> changedSince;
  // Capture slots a failed import left with another kind on the unit than
  // before it (the unit took some of its capture's chunks): the kind the
  // editor may still mark there, as before the import, until the unit has
  // answered a job of the link's to its end: the link reads that slot's
  // kind back (the test's thread only).
  std::map<int, int> captureUnsettled;

  // ---- the presets the unit held (under mu) ----
  // Every preset a slot has held (unit form), and all of them, named.
  std::vector<std::vector<PresetRecord>> known;
  std::vector<PresetRecord> all;
  std::vector<std::string> allNames;
  // Bank slots a chain or the unit changed, whose MERGE rows must be the
  // unit's once the link rests.
  std::set<int> touched;

  // ---- the unit's last silence (the test's thread only) ----
  // Where the unit last stopped answering a step's chain (silent, gone, its
  // answer to the chain's last request lost, or held past the chain's end):
  // the fault, as the step's line names it, and the frames the link had
  // read and the unit had received as the step ended it (the unit answers
  // every frame from then on). Whether the check that no doubt of the
  // unit's preset outlives it has looked, once the unit had answered again.
  struct Silence {
    bool noted = false;
    std::string fault;
    size_t framesRead = 0;
    size_t framesReceived = 0;
    bool looked = false;
  } silence;

  // ---- what the user saved last (the test's thread only) ----
  struct LastSave {
    // The unit's edit buffer and its MERGE data when the user saved.
    PresetRecord preset{};
    SimBytes merge;
    // The name typed for the last save, once a save has been started.
    bool typed = false;
    uint8_t typedName[kPresetNameSize] = {};
  } lastSave;

  // The edit copy takes change: the model of an unsettled edit copy with
  // it. Caller holds mu.
  void NoteEditCopyChange(const Change& change) {
    if (unsettledCopy) change(*unsettledCopy);
    if (editUnsettled) changedSince.push_back(change);
  }
  // The edit copy and the unit's edit buffer are alike again (the unit
  // loaded a whole preset).
  void Settle() {
    editUnsettled = false;
    std::lock_guard<std::mutex> lock(mu);
    unsettledCopy.reset();
    changedSince.clear();
  }
  // Notes that what a chain left of slots is unsettled, for why.
  void NoteUnsettledSlots(const std::vector<int>& slots, const std::string& why) {
    std::lock_guard<std::mutex> lock(mu);
    for (int s : slots) {
      unsettled.insert(s);
      unsettledWhy[s] = why;
    }
  }
  // The user edits a switch (a MERGE cell) again: a write of it from now
  // (frames the link wrote) on is the new edit's. Caller holds mu.
  void NoteEditedAgain(bool cell, int module, int row, int column, size_t now) {
    for (DroppedEdit& d : dropped) {
      const bool same = d.cell == cell && (cell ? d.row == row && d.column == column : d.module == module);
      if (same && now < d.until) d.until = now;
    }
  }
  // The edit buffer is unsettled for why. Whatever the editor took since an
  // earlier cause left it so (the unit answered again in between), the
  // edit copy is the whole preset it is at the next look.
  void NoteEditUnsettled(const std::string& why) {
    std::lock_guard<std::mutex> lock(mu);
    editUnsettled = true;
    mergeUnsettled = true;
    editUnsettledWhy = why;
    unsettledCopy.reset();
    changedSince.clear();
  }
  // The step's checks are over and the unit answered it whole: what was
  // unsettled is forgotten.
  void ForgetUnsettled() {
    std::lock_guard<std::mutex> lock(mu);
    unsettled.clear();
    unsettledWhy.clear();
    editUnsettled = false;
    mergeUnsettled = false;
    editUnsettledWhy.clear();
    unsettledCopy.reset();
    changedSince.clear();
    captureUnsettled.clear();
  }
  // What a problem adds where a check finds the edit buffer (a slot) still
  // unlike the unit's in a strict step.
  static std::string StillUnsettled(const std::string& why) {
    return "; " + why +
           " left it unknown to the editor, and the unit has since answered a job of the link's to its "
           "end";
  }
  // The unit's slot s holds now, as how left it: a preset it has held.
  void NoteHeld(int s, const PresetRecord& now, const std::string& how) {
    std::lock_guard<std::mutex> k(mu);
    touched.insert(s);
    known[s].push_back(now);
    all.push_back(now);
    allNames.push_back("the unit's slot " + std::to_string(s) + " as " + how);
  }
  // Names the preset part (0 .. 3) of the edit copy comes from.
  std::string PartSource(const PresetRecord& edit, int part) {
    std::lock_guard<std::mutex> lock(mu);
    for (size_t k = all.size(); k-- > 0;) {
      if (SamePart(EditFormOf(all[k], edit), edit, part)) return allNames[k];
    }
    return "no preset the unit held";
  }
};

}  // namespace fault_explore
