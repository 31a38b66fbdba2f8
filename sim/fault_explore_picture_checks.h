#pragma once
// What the fault exploration checks of the editor's picture of the unit
// once the link rests: the edit copy, the current MERGE rows and the
// editor's current preset against the unit's edit buffer; the bank, its
// MERGE rows and the capture kinds against the unit's slots; the knob
// turned on the unit and the user's edits in its edit buffer; the modified
// mark wherever the unit's edit buffer differs from its slot.

#include <string>

#include "catalogue/preset_record.h"
#include "sim/fault_explore_notes.h"
#include "sim/fault_explore_rig.h"
#include "sim/fault_explore_window.h"

namespace fault_explore {

class PictureChecks {
 public:
  PictureChecks(Rig& rig, Notes& notes, ExploreWindow& window) : rig_(rig), notes_(notes), window_(window) {}

  // Set for the checks of a step in which the unit answered a chain of the
  // link's to its end, and every request of the step: the link has been
  // free to read whatever it did not know, so nothing is unsettled any
  // more (the notes' excuses are void, and forgotten after the checks).
  bool strict = false;

  // Waits until the link has ended every chain (a read of the unit's edit
  // buffer a chain handed on to included) and the edit copy is the unit's
  // edit buffer, whole, or the settle bound has passed; a problem when it
  // never is. Then the modified mark.
  void CheckEditCopy(const char* when);
  // The knob turned on the unit during the step is still in its edit
  // buffer, unless the step's chain or a write of the user's of the same
  // record the unit acted on after it wrote over it there.
  void CheckKnob(const char* when, int chain);
  // The switch the user turned in the editor during the step, and the
  // MERGE cell the user edited, reached the unit's edit buffer, unless the
  // unit loaded a preset after them.
  void CheckUserEdit(const char* when);
  // No edit that must never reach the unit (Notes::dropped) went out.
  void CheckDroppedEdits(const char* when);
  // The bank, its MERGE rows and the capture slots' kinds against the
  // unit's.
  void CheckCopies(const char* when);
  // The settings blocks the editor counts as known (the output equaliser,
  // the CTRL switches' global part, the system block, the MIDI tables, the
  // global tempo with the VOL position and the pedal settings) are what the
  // unit holds, as the window shows them.
  void CheckSettings(const char* when);
  // No write goes out that the user did not make: the user never edits the
  // TONE CAP record, whose bytes the editor derives (its kind word, its
  // switch while its capture is not active), so the unit receives no write
  // of it.
  void CheckUneditedWrites(const char* when);
  // The unit has answered a frame of the link's since its last silence
  // ended (Notes::Silence), and the requests of a read of its edit buffer
  // (0x87 part 1) it has received since.
  bool UnitAnsweredSinceSilence();
  int EditBufferReadsSinceSilence();
  // No doubt of the unit's preset outlives the unit's last silence by more
  // than one read: once the unit has answered again since it ended and the
  // link rests (which takes one read of its edit buffer), the preset the
  // window names and the record it shows are the unit's, whatever the
  // silence left unknown. Looked at once per silence, at the first rest
  // after the unit answered again.
  void CheckDoubtEnded(const char* when);
  // Once the link rests, the unit's framing is at a frame boundary: it
  // holds no bytes of a frame not yet whole (after the port has ended a
  // report it held).
  void CheckFraming(const char* when);
  // The reads a doubt costs: where the step's one fault was the unit's in
  // answering the user's write (its answer lost, repeated, late, corrupt
  // or a stale one in its place) and the unit did nothing of its own, the
  // reads of its edit buffer (0x87 part 1) it received from its frame from
  // on are one at most; two where, once the first read had begun, the unit
  // received another write of that code or an answer of it came (frames
  // the link wrote from writtenFrom, read from readFrom).
  void CheckDoubtReads(const char* when, const Planned& p, size_t from, size_t writtenFrom, size_t readFrom);
  // Whether chain wrote over the knob turned on the unit in its edit
  // buffer: the unit acknowledged, after the knob's report, a one-preset
  // import's chunk that carries the knob's word, or the fourth chunk of a
  // several-preset import's preset of the unit's current slot.
  bool KnobWrittenOver(int chain);

 private:
  // The edit copy against the unit's edit buffer at one look: the edit
  // copy, the editor's current preset index, the unit's current preset and
  // edit buffer, and that buffer as the edit copy should hold it.
  struct EditLook {
    PresetRecord edit;
    int index = -1;
    int current = -1;
    PresetRecord unitEdit;
    PresetRecord expect;
  };
  EditLook LookAtEditCopy();
  // Empty when the edit copy is the unit's edit buffer; else what differs,
  // by the checks below.
  std::string EditCopyMismatch();
  // The editor's current preset index against the unit's.
  std::string CurrentPresetMismatch(const EditLook& look, bool excused);
  // The edit copy is the unit's edit buffer: the current MERGE rows are its
  // MERGE data, but where a transfer the unit stopped answering left them
  // half written (then until the two are alike again, or the unit has
  // answered).
  std::string MergeRowsMismatch(const std::string& why);
  // The edit copy of an edit buffer the editor cannot know yet: the whole
  // preset it was when the unit stopped answering, or a whole preset with
  // the changes it took since the footswitch that loaded it.
  std::string UnsettledCopyMismatch(const PresetRecord& edit);
  // The edit copy's parts unlike the unit's edit buffer, by the preset each
  // comes from, the fields that differ and the name.
  std::string PartsMismatch(const EditLook& look);
  // The knob turned on the unit during the step, as the edit copy shows it.
  std::string KnobMismatch(const EditLook& look);
  // The VOL words beyond those the unit's VOL report carried in the step.
  std::string VolumeWordsMismatch(const EditLook& look);
  // A switch the user turned that reached the unit and is gone from the
  // edit copy (the edit chain's own: its write on its way as the unit
  // acted).
  std::string UserSwitchesGone(const EditLook& look);
  // Empty when the editor's current MERGE rows are the unit's edit
  // buffer's, or do not count (no pedal in MERGE mode); else whose they are.
  std::string MergeMismatch();
  // Whether the editor's current MERGE rows are the unit's, counted or not.
  bool MergeRowsAreTheUnits();
  // Once the edit copy is the unit's edit buffer: where that buffer's
  // record or MERGE data differ from the unit's slot of its current
  // preset, and no slot holds them (a save into another slot), the preset
  // is marked modified (a press on another preset asks "save it?").
  void CheckModifiedMark(const char* when);
  // The editor marks each capture slot with the kind of the capture the
  // unit holds there (none where it holds none); the kinds, -1 none, as
  // the unit holds them.
  void CheckCaptureKinds(const char* when, const int* editorKinds, const int* unitKinds);

  Rig& rig_;
  Notes& notes_;
  ExploreWindow& window_;
  // The unit's edit buffer the last problem of the modified mark named.
  std::string markNamedFor_;
  // The writes of the TONE CAP record the unit had received at the last
  // look.
  int toneCapWrites_ = 0;
};

}  // namespace fault_explore
