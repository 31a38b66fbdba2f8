#pragma once
// The fault exploration's main window, run on the test's thread: its turns
// (the link's messages handed to the window's procedure in order, the
// looper download watchdog of its timer, the read of the link's own that
// its timer begins, a click the unit's fault asked for), the busy lock at
// every turn, the nested loop of a dialog of the user's, the user's presses
// at design points, and what the window handled and showed for the running
// chain.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "platform/window/save_preset_dialog.h"
#include "sim/fault_explore_rig.h"
#include "sim/fault_explore_terms.h"
#include "sim/writes_fixture.h"

namespace fault_explore {

// What the link hands the main window: its posted messages, queued until the
// window's procedure takes them; the device-gone call; the looper download
// state its watchdog reads.
struct Window {
  std::mutex mu;
  std::vector<PostedMessage> queue;
  std::atomic<int> gone{0};
  std::atomic<int> downloadActive{0};
  std::atomic<uint32_t> downloadStart{0};
};
extern Window g_Window;

void Post(uint32_t message, uintptr_t w, intptr_t l);
bool TakeOnePost(PostedMessage* m);

// Ctrl as the pointer input asks for it (a selection in the preset list).
extern std::atomic<bool> g_CtrlHeld;

class ExploreWindow;
// The window the export's capture-fetch wait keeps turning.
extern ExploreWindow* g_PumpingWindow;
void PumpWindowFor(uint32_t ms);

class ExploreWindow {
 public:
  explicit ExploreWindow(Rig& rig) : rig_(rig) {}

  // The chain the window's turns run beside (-1: the start-up), as its
  // problems name it; the chooser answers its window road takes.
  int chain = -1;
  std::vector<std::vector<std::u16string>> chooser;
  // Called when the window handles the export's "presets read" message.
  std::function<void()> onExportRead;
  // Set while the window shows the import's capture question (the TONE CAP
  // overlay) the user has not yet answered: no read of the link's own may
  // begin then.
  bool questionShown = false;
  // An export's frames the unit had received when the window began a read
  // of the link's own after it (-1: no such read began).
  int exportFrames = -1;

  // The messages the window handled during the running chain, and what it
  // showed (the notices, choosers and save dialogs).
  std::vector<PostedMessage> handled;
  std::vector<platform::ShownMessage> shown;
  std::vector<std::u16string> titles;
  std::vector<platform::SaveDialogRun> dialogs;

  // A step begins: the busy lock's and the nested loop's notes are
  // forgotten.
  void BeginStep();
  // The main window's part: the messages the link posted, handed to the
  // window's procedure in order; the looper download watchdog of its timer;
  // a click the unit's fault asked for. Each message handled is kept in
  // handled. Every turn first looks at the busy lock.
  void Turn();
  // One pass of the export's capture-fetch wait: the main window's messages
  // and clicks, then the pass's own pause.
  void PumpFor(uint32_t ms);
  // A press and release at a design point, as the window delivers them.
  void Press(int x, int y);
  // Selects the current preset only in the preset list, then with Ctrl the
  // others of slots.
  void SelectPresets(const std::vector<int>& slots);
  // The notices, choosers and save dialogs shown so far, kept for the
  // running chain.
  void KeepShown();
  // The scripted answers of the choosers and boxes to come (a new script
  // forgets what the old one recorded: that is kept first).
  void ScriptChooser(const std::vector<std::vector<std::u16string>>& answers) {
    KeepShown();
    platform::ScriptChooserAnswers(answers);
  }
  void ScriptBoxes(const std::vector<int>& answers) {
    KeepShown();
    platform::ScriptMessageAnswers(answers);
  }
  // From the unit's thread: asks the window for the user's click and waits
  // until it has been made.
  void RequestClick(int click);
  // From the unit's thread: asks the window to make act (the user's presses
  // and edits) at its next turn, and waits until it has.
  void RequestOnWindow(const std::function<void()>& act);
  // The tick of the window's timer: it begins a read the link wants once
  // the window runs no job of the user's.
  void TickTimer();
  // From the unit's thread: a dialog of the user's opens, whose nested
  // loop the window runs at its next turn (RunNestedLoop).
  void AskNestedLoop() { nestedLoopAsked_ = true; }
  // From the unit's thread: the user closes the main window. Its next turn
  // runs the program's stop sequence as the close (or the first end
  // signal) runs it (OnMainClose), which returns once the link has
  // stopped; the turns after it do nothing: the window is gone.
  void AskClose() { closeAsked_ = true; }
  bool Closed() const { return closed_; }
  // How long the stop sequence took, from the close to the link's stop.
  int64_t closeTookMs = 0;
  // A read of the link's own was wanted as the window's nested loop ended,
  // and one ran since that the window did not begin (a read the unit's
  // answers or a load made needless meanwhile is no read to begin);
  // Forget... forgets that loop's end.
  bool LoopLeftAReadUnbegun() const {
    return loopLeftAReadWanted_ && readsBegunByWindow_ == readsAtLoopEnd_ && ReadFrames() > readFramesAtLoopEnd_;
  }
  void ForgetLoopEnd() { loopLeftAReadWanted_ = false; }

  // The messages of the running chain handled by the window, by value.
  int Posted(uint32_t message, uintptr_t w, intptr_t l) const;
  bool ChainFailedPosted(uintptr_t kind) const;

 private:
  // While a chain runs, the wait cursor is up: the busy lock that drops
  // every press; a problem once per step and link chain when it is down.
  void CheckBusyLock();
  // The user's click of a second chain, made on the window's thread through
  // the window's press handlers while the chain runs.
  void Click(int click);
  // A call of the window's that may begin a read of the link's own (the
  // timer's tick, a message handled): a read that begins in it while the
  // window runs a nested loop is a problem; the reads it began are counted.
  void AsTheWindow(const std::function<void()>& call);
  // The nested loop a dialog of the user's runs on the window's thread,
  // asked for by the unit's act: the window's turns go on in it until the
  // chain has ended and the link's ask for the read it wants then has come
  // (or none is wanted).
  void RunNestedLoop();
  // The running chain's name, as the problems say it.
  const char* ChainName() const;

  Rig& rig_;
  // What the unit's act asked the window to make (a click, the user's
  // presses), and whether it is made.
  std::mutex askMu_;
  std::condition_variable askMade_;
  std::function<void()> asked_;
  bool askDone_ = false;
  // The busy lock: the link chains found running with the wait cursor down
  // in this step (named once each), and for the read of the edit buffer
  // the unit's reads counted when its cursor was first seen down (-1 up).
  std::set<int> busyDownNamed_;
  int busyDownReads_ = -1;
  // The nested loop: asked for by the unit's act, running on the window's
  // thread; the reads of the link's own the window began, and after the
  // loop whether a read was wanted as it ended and the reads begun then.
  std::atomic<bool> nestedLoopAsked_{false};
  std::atomic<bool> closeAsked_{false};
  bool closed_ = false;
  bool inNestedLoop_ = false;
  bool nestedReadNamed_ = false;
  // A read of the link's own named for beginning while the import's
  // capture question was open, in this step.
  bool questionReadNamed_ = false;
  int readsBegunByWindow_ = 0;
  bool loopLeftAReadWanted_ = false;
  int readsAtLoopEnd_ = 0;
  int readFramesAtLoopEnd_ = 0;
  // The requests of the link's own reads the unit has received (the edit
  // buffer's parts, a slot's, the capture list's).
  int ReadFrames() const;
  // When the link stopped after the unit vanished, as a wait of the window
  // first saw it; whether a wait too long after it was named.
  std::optional<Clock::time_point> linkStoppedAt_;
  bool vanishWaitNamed_ = false;
};

}  // namespace fault_explore
