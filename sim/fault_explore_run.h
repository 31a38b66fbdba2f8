#pragma once
// One run of the fault exploration (fault_explore_sim_test.cpp says what it
// drives and checks): the link set up against a fresh unit, the start-up,
// the steps, the probe at the end. Its parts, each in a file of its own
// with the state it keeps, are joined here:
//   fault_explore_rig.h              what every part holds: the unit, the
//                                    link's port, the seed's random numbers,
//                                    the record of steps and problems
//   fault_explore_notes.h            what the run notes of the unit's acts,
//                                    the user's edits and what the editor
//                                    cannot know yet, for the checks
//   fault_explore_window.*           the main window: its turns, the busy
//                                    lock, the nested loop, the user's presses
//   fault_explore_chains.*           the chains' table, each chain's inputs,
//                                    frames and road
//   fault_explore_faults.*           the fault of a step: planned, armed at
//                                    its frame, made there, ended
//   fault_explore_unit_acts.*        the unit's own acts and the user's edits
//                                    in the editor, and what the run notes of them
//   fault_explore_picture_checks.*   what the editor shows of the unit against
//                                    what the unit holds
//   fault_explore_chain_ends.*       each chain's end: its messages, notices,
//                                    files and what the unit holds, and what
//                                    explains its failure
//   fault_explore_program_end.*      the program's end asked during a transfer
//                                    or an upload: the stop, the unit's slots
//                                    and framing after it

#include <cstdint>
#include <string>

#include "sim/fault_explore_chain_ends.h"
#include "sim/fault_explore_chains.h"
#include "sim/fault_explore_faults.h"
#include "sim/fault_explore_notes.h"
#include "sim/fault_explore_picture_checks.h"
#include "sim/fault_explore_program_end.h"
#include "sim/fault_explore_rig.h"
#include "sim/fault_explore_terms.h"
#include "sim/fault_explore_unit_acts.h"
#include "sim/fault_explore_window.h"

namespace fault_explore {

class ExploreRun {
 public:
  ExploreRun(uint64_t seed, std::string folder) : rig_(seed, std::move(folder)) {}

  // Runs the start-up, chains steps and the probe.
  void Go(int chains);
  const std::vector<std::string>& Problems() const { return rig_.problems; }
  std::string Steps() const { return rig_.steps.str(); }

 private:
  void SetUpLink();
  void TearDownLink();
  bool Startup();
  // The kind of the next step's chain.
  int PickChain();
  void RunChain(int chain);
  void Probe();
  // A step begins: what the last one noted of the unit is forgotten.
  void BeginStep();
  // The user's road into chain; false when no chain started.
  bool StartChain(int chain);
  // The save's press the window refused (the unit's preset in doubt): it
  // opened no dialog and asked nothing, showed nothing, began no save, sent
  // the unit no save frame (nor the list's selection) and left the slot as
  // it was.
  void CheckSaveRefused();
  // A save whose press came once the unit had answered again since its
  // last silence and the link had come to rest (no doubt of the unit's
  // preset outlives that silence by more than one read) is not refused for
  // the doubt: the window took the press, and the save did not end before
  // its part 1 went out unless the unit's own act explains it.
  void CheckSaveNotRefusedForTheDoubt(const Planned& p, bool refused);
  // Waits until chain has ended as rules say; false when it did not.
  bool WaitForChainEnd(const ChainRules& rules);
  // As a user waits for the wait cursor to go before starting a job: the
  // window's turns until the link is at rest (LinkAtRest) and which preset
  // the unit plays is no longer in doubt (the window refuses most presses
  // then; the doubt's read comes at its pace once the unit answers, within
  // the end bound, else a problem). Only a turn of
  // the window begins a read of the link's own, so a press made after this
  // with no turn between finds the window free: the caller presses then.
  void WaitForTheWindowToBeFree(const char* before);
  // The link at rest, at one look: no chain runs, no read of the link's own
  // is wanted, the busy lock is down, the sender waits for no answer and has
  // no request nor edit of the user's to send, and the unit has nothing on
  // its way: it has acted
  // on and answered every frame the link wrote, no act of its own waits,
  // and the link's reading thread waits on an empty port, having taken
  // every frame the unit sent (a late answer the link has yet to take may
  // make a read of its own wanted). The unit's side is looked at before and
  // after the link's, and nothing moved between.
  bool LinkAtRest();
  // True when a fault that happened explains chain's failure: the unit
  // stopped answering, or the chain's own rules.
  bool FailureExplained(int chain, const Planned& p);

  Rig rig_;
  Notes notes_;
  ExploreWindow window_{rig_};
  UnitActs acts_{rig_, notes_, window_};
  Faults faults_{rig_, notes_, window_, acts_};
  PictureChecks checks_{rig_, notes_, window_};
  ChainInputs in_;
  SelectionLooks looks_;
  ChainRoads roads_{rig_, notes_, window_, acts_, in_, looks_};
  ChainEnds ends_{rig_, notes_, window_, faults_, checks_, in_, looks_};
  ProgramEnd ending_{rig_, window_, faults_, in_};
};

}  // namespace fault_explore
