#pragma once
// The fault exploration's road to the program's end: during a transfer of
// several presets or an upload, the user closes the main window as the
// unit gets one of the chain's frames, before it acts on it. The window's
// turn runs the stop sequence the close and the first end signal run
// (OnMainClose): the chain finishes the slot or file it writes and begins
// no further one, and the link stops. Sometimes the port fails or holds a
// report of a frame of that slot or file from then on, or the unit falls
// silent before a later frame of it. Sometimes a second end request comes
// as a second signal's handler asks for it (EndNowOrAfterTheFrame), landing
// on the link's writing thread at a report of a later frame of the slot or
// file at hand; the end it makes is a stand-in for the process's (nothing
// written from then on reaches the unit, no frame begins, the link's
// threads end).
//
// Checked once the stop sequence has returned:
//   - it took no longer than the stop's wait for a whole slot or file may
//     (its bound) and a moment for the link's stop;
//   - the window showed nothing (it is gone);
//   - the unit's framing is at a frame boundary once it has taken what
//     reached it: no bytes of a frame not yet whole;
//   - every slot the chain writes holds the file's preset, its MERGE data
//     (and the capture it carries) or its file whole, or what it held
//     before: those before the one at hand the file's, the one at hand the
//     file's (unless the unit fell silent or the port never let a report
//     of it land, or a second end request ended the program at a frame
//     boundary inside it), those after it what they held; no frame of a
//     later slot or file reached the unit after the close;
//   - a second end request that was asked was made, and ended the program
//     at a frame boundary.
// The close and the frame gate's end leave the process's window and end
// state as a program's end leaves them: the road is taken only in a process
// that runs one seed (tools/explore-faults.sh), as that run's last step,
// and the second end request once per process.

#include <atomic>
#include <cstddef>
#include <vector>

#include "catalogue/preset_record.h"
#include "sim/fault_explore_chains.h"
#include "sim/fault_explore_faults.h"
#include "sim/fault_explore_rig.h"
#include "sim/fault_explore_terms.h"
#include "sim/fault_explore_window.h"

namespace fault_explore {

class ProgramEnd {
 public:
  ProgramEnd(Rig& rig, ExploreWindow& window, Faults& faults, ChainInputs& in)
      : rig_(rig), window_(window), faults_(faults), in_(in) {}

  // Whether the running chain's step ends the program, and at which of its
  // frames; then the step's fault (none, the port's fault in writing a
  // report of a frame of the slot or file at hand, or the unit silent
  // before a later one), which *p becomes, and what the unit holds of the
  // chain's slots before it runs. False: the step is an ordinary one.
  bool Plan(Planned* p);
  // The step's line: where the window closes, and the second end request.
  std::string Note() const;
  // Arms the close (and the second end request) at their frames.
  void Arm();
  // Once the window has closed: the checks above.
  void Check(const Planned& p);

 private:
  // The second end request, on the link's writing thread at its report.
  void AskSecondEnd();
  // The stand-in for the process's end (the end the frame gate makes).
  static void EndTheProcess(int sig);
  // The slot or file at hand's index among the chain's, of target t.
  int IndexOf(const Target& t) const;
  bool Upload() const { return in_.chain != kImportSeveral; }

  Rig& rig_;
  ExploreWindow& window_;
  Faults& faults_;
  ChainInputs& in_;

  // The step's road: the target the window closes at, the one whose
  // report reportAt the second end request lands at (-1: none).
  int closeAt_ = -1;
  int secondAt_ = -1;
  int secondReport_ = 1;
  // The unit's slots of the chain before it ran (presets and MERGE data,
  // or user files), and the capture slot's data.
  std::vector<PresetRecord> presetsBefore_;
  std::vector<SimBytes> mergeBefore_;
  std::vector<SimBytes> filesBefore_;
  SimBytes captureBefore_;
  // The frames the unit had received when the window was asked to close;
  // whether it closed by then (the end asked), and whether the second end
  // was asked, made at once by its asking (no frame in hand) and made.
  std::atomic<size_t> framesAtClose_{0};
  std::atomic<bool> closeAsked_{false};
  std::atomic<bool> closeActDone_{false};
  std::atomic<bool> secondAsked_{false};
  std::atomic<bool> secondAtOnce_{false};
  std::atomic<bool> secondMade_{false};
};

}  // namespace fault_explore
