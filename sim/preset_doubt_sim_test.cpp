// Every doubt of what the unit holds ends, and costs one read of its edit
// buffer, against the simulated unit with its own edit buffer and the
// fixture's window running its read loop as the program's does (the link's
// ask, and the timer's look):
// - the unit silent through a pick's three sends and through the read of
//   its edit buffer the give-up asks for, then sending anything again (a
//   keep-alive, the answer to a write of a setting): the editor reads the
//   edit buffer once and names and shows the preset the unit plays, and a
//   save stores what it shows;
// - a save asked while which preset the unit plays is in doubt reads the
//   edit buffer first: it stores only where the unit plays the preset the
//   editor named and holds what it showed, and otherwise says why it did
//   not (the unit still silent: it did not answer; the unit on another
//   preset than the one named, or holding other data: it held other data
//   than the editor showed), the slot as it was; so does the list's "save
//   it?" Yes;
// - one lost answer, or one answer late past the reply wait, to a write of
//   the preset costs one read of the edit buffer, and two where the user's
//   writes of that code go on through the doubt: the read waits for the
//   doubt while the wire is busy with its code, and the window takes the
//   user's presses meanwhile.

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "editor/main_window_proc.h"
#include "link/device_link.h"
#include "link/request_answers.h"
#include "link/sender.h"
#include "link/transfer_chain.h"
#include "platform/window/main_window.h"
#include "sim/own_reads_fixture.h"
#include "sim/sim_host_port.h"
#include "sim/sim_notify.h"

namespace {

constexpr int kReadCode = 0x87;
constexpr int kSelectionCode = 0x8E;
constexpr int kSaveCode = 0xA5;
// The word of a module's record the user drags (a knob; WordIs finds the
// frame carrying a value of it).
constexpr int kWord = kDraggedWord;
// The FX LOOP switch in the window (design coordinates), and its write.
constexpr int kFxLoopX = 100, kFxLoopY = 130;
constexpr int kFxLoopCode = 0x9E;

class PresetDoubtSimTest : public OwnReadsSimTest {
 protected:
  void SetUp() override {
    OwnReadsSimTest::SetUp();
    ASSERT_EQ(g_DeviceLink.Attach(host_), 1);
  }
  void TearDown() override {
    unit_.SetSilent(false);
    OwnReadsSimTest::TearDown();
    g_LateAnswerMs.store(kLateAnswerMs);
  }

  // The reads of the unit's edit buffer the unit has been asked for: the
  // part 1 requests of 0x87 it received.
  int ReadsBegun() const {
    int n = 0;
    for (const SimBytes& p : unit_.Payloads()) n += p[0] == kReadCode && p.size() > 1 && p[1] == 1 ? 1 : 0;
    return n;
  }
  // The save's part 1 requests the unit received.
  int PartOnes() const {
    int n = 0;
    for (const SimBytes& p : unit_.Payloads()) n += p[0] == kSaveCode && p.size() > 3 && p[3] == 1 ? 1 : 0;
    return n;
  }

  // The unit falls silent: it answers nothing, and where framesLost it
  // takes none of the frames of the pick and of the read of its edit
  // buffer either (else it acts on them). The editor's waits for it are
  // short from now on.
  void FallSilent(bool framesLost) {
    ShortenWaits();
    if (framesLost) {
      writes_.SetUnanswered(kSelectionCode, true);
      writes_.SetUnanswered(kReadCode, true);
    }
    unit_.SetSilent(true);
  }
  void AnswerAgain() {
    writes_.SetUnanswered(kSelectionCode, false);
    writes_.SetUnanswered(kReadCode, false);
    unit_.SetSilent(false);
    GenerousWaits();
  }

  // The user picks kChanged while the unit is silent: the pick's three
  // sends go, the sender gives it up, and the read of the edit buffer the
  // give-up asks for goes unanswered too. Returns once the link rests.
  void PickThroughTheSilence() {
    const int picks = unit_.CountFrames(kSelectionCode);
    const int reads = ReadsBegun();
    Select(kChanged);
    ASSERT_TRUE(unit_.WaitForFrames(kSelectionCode, picks + kSendsPerRequest));
    ASSERT_TRUE(unit_.WaitUntil([this, reads](const SimUnit&) { return ReadsBegun() > reads; }))
        << "the give-up asked for no read of the edit buffer";
    ASSERT_TRUE(WaitForLinkAtRest());
  }

  // An edit of the output EQ (no preset's), whose write the unit answers.
  static void EditOutputEq() {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_OutputSettings.eqGroups[0][0] = static_cast<uint16_t>(g_OutputSettings.eqGroups[0][0] ^ 1);
  }

  PresetRecord Shown() {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    return g_EditPreset;
  }

  // The FX LOOP view open, and a press on its switch in the window.
  static void OpenFxLoop() {
    WindowHeld window;
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_SelectedModule = ModuleFxLoop;
  }
  static void PressFxLoop() {
    WindowHeld window;
    MainWndLButtonDown(kFxLoopX, kFxLoopY);
    MainWndLButtonUp(kFxLoopX, kFxLoopY);
  }

  static void SetWord(int module, uint16_t v) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditPreset.modules[module - 1].words[kWord] = v;
  }

  // The link rests but for a read of the edit buffer that waits for a doubt
  // to end (request_answers.h): no chain runs, the sender awaits nothing,
  // the window has nothing in hand, and no read is wanted that the window
  // may begin.
  static bool RestingButForTheDoubtsRead() {
    return g_ActiveChain.load() == ChainNone && g_AwaitingReply.load() == 0 &&
           !(EditBufferReadWanted() && DoubtsLetReadBegin());
  }

  std::shared_ptr<SimHostPort> host_ = std::make_shared<SimHostPort>(port_);
};

// ---- a doubt left by the unit's silence ----------------------------------------------

struct SilenceCase {
  const char* what;
  bool framesLost;  // the unit took none of the pick's frames (else it loaded kChanged)
  bool keepAlive;   // its first frame after the silence is a keep-alive (else a write's answer)
};

// The unit is silent through the pick of kChanged and the read its
// give-up asks for, then sends again. The editor reads the unit's edit
// buffer once, and ends naming and showing the preset the unit plays
// (kStartPreset where it never took the pick, kChanged where it did); a
// save into kElsewhere then stores what the editor shows, with no notice.
TEST_F(PresetDoubtSimTest, ADoubtLeftByTheUnitsSilenceEndsWithOneReadOnceItSendsAgain) {
  const SilenceCase cases[] = {
      {"frames lost, then a keep-alive", true, true},
      {"answers lost, then a keep-alive", false, true},
      {"frames lost, then the answer to a write of a setting", true, false},
      {"answers lost, then the answer to a write of a setting", false, false},
  };
  RunStartup();
  for (const SilenceCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    LetTheLinkSettle();
    const PostedMessage failed[] = {{LinkMsgChainFailed, ChainSave, kChainNotAsShown},
                                    {LinkMsgChainFailed, ChainSave, kChainTimedOut}};
    const int failedBefore = Posted(failed[0]) + Posted(failed[1]);
    FallSilent(c.framesLost);
    PickThroughTheSilence();
    const int reads = ReadsBegun();
    AnswerAgain();
    if (c.keepAlive) {
      unit_.Notify(SimKeepAlive());
    } else {
      EditOutputEq();
    }
    LetTheLinkSettle();
    EXPECT_EQ(ReadsBegun() - reads, 1) << "reads of the edit buffer once the unit sent again";
    const UnitPicture u = Unit();
    EXPECT_EQ(u.current, c.framesLost ? kStartPreset : kChanged);
    ExpectEditCopyIsTheUnitsPreset();
    ASSERT_TRUE(BeginPresetSave(kElsewhere));
    LetTheLinkSettle();
    EXPECT_TRUE(SameRecord(Unit().slots[kElsewhere], u.edit))
        << "the save did not store what the editor showed: " << Differences(Unit().slots[kElsewhere], u.edit);
    EXPECT_EQ(Posted(failed[0]) + Posted(failed[1]), failedBefore) << "a save failed";
    ExpectEditCopyIsTheUnitsPreset();
  }
}

// ---- a save asked while the unit's preset is in doubt ---------------------------------

enum class SaveAsked {
  AfterTheUnitSendsAgain,  // its dialog answered once the unit sent again, before the read began
  WhileSilent,             // while the unit is still silent
  ListsYesWhileSilent,     // by the list's "save it?" Yes, while the unit is still silent
};

struct DoubtSaveCase {
  const char* what;
  bool framesLost;
  SaveAsked asked;
  bool stores;           // the save stores what the editor showed
  intptr_t cause;        // else the notice's cause
};

// The unit is silent through the pick of kChanged and the read its give-up
// asks for; the user saves, as the case says. The save reads the unit's
// edit buffer before any part of it goes: it would store what the editor
// showed (kStartPreset's record) only where the unit plays kChanged, which
// the editor names, and holds it; here no part of it goes out, the slot
// keeps what it held, and the notice says what truly happened: the unit
// did not answer (it is still silent), or it held other preset data than
// the editor showed (it plays kStartPreset, not kChanged, or it had loaded
// kChanged). Once the unit sends again, the editor names and shows the
// preset it plays.
TEST_F(PresetDoubtSimTest, ASaveAskedWhileTheUnitsPresetIsInDoubtReadsItFirstAndSaysTrulyHowItEnded) {
  const DoubtSaveCase cases[] = {
      {"frames lost, saved once the unit sends again", true, SaveAsked::AfterTheUnitSendsAgain, false,
       kChainNotAsShown},
      {"answers lost, saved once the unit sends again", false, SaveAsked::AfterTheUnitSendsAgain, false,
       kChainNotAsShown},
      {"answers lost, saved while the unit is silent", false, SaveAsked::WhileSilent, false, kChainTimedOut},
      {"frames lost, the list's Yes while the unit is silent", true, SaveAsked::ListsYesWhileSilent, false,
       kChainTimedOut},
  };
  RunStartup();
  WindowHooks hooks;
  for (const DoubtSaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    LetTheLinkSettle();
    const UnitPicture before = Unit();
    const int target = c.asked == SaveAsked::ListsYesWhileSilent ? kChanged : kElsewhere;
    const PostedMessage notice{LinkMsgChainFailed, ChainSave, c.cause};
    const int noticesBefore = Posted(notice);
    const int saveFrames = unit_.CountFrames(kSaveCode);
    const int partOnes = PartOnes();
    FallSilent(c.framesLost);
    PickThroughTheSilence();
    if (c.asked == SaveAsked::AfterTheUnitSendsAgain) {
      WindowHeld window;  // the save dialog is open: no read of the link's own begins
      AnswerAgain();
      unit_.Notify(SimKeepAlive());
      LetReceiverCatchUp();
      ASSERT_TRUE(BeginPresetSave(target));
    } else if (c.asked == SaveAsked::WhileSilent) {
      {
        WindowHeld window;
        ASSERT_TRUE(BeginPresetSave(target));
      }
      ASSERT_TRUE(WaitFor([&] { return Posted(notice) > noticesBefore; })) << "the save's notice";
    } else {
      // An edit on the preset shown, then a press on another row: the
      // question, answered Yes, saves into the preset the list names.
      OpenFxLoop();
      PressFxLoop();
      ASSERT_NE(Shown().fxLoop.enabled, before.edit.fxLoop.enabled) << "the window refused the press";
      // Its write goes unanswered too, and so does the read it asks for.
      ASSERT_TRUE(WaitForLinkAtRest());
      platform::ScriptMessageAnswers({platform::AnswerYes});
      PressRow(kSelected);
      EXPECT_EQ(platform::TakeShownMessages().size(), 1u) << "the question";
      ASSERT_TRUE(WaitFor([&] { return Posted(notice) > noticesBefore; })) << "the save's notice";
    }
    if (c.asked != SaveAsked::AfterTheUnitSendsAgain) {
      AnswerAgain();
      unit_.Notify(SimKeepAlive());
    }
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    if (c.stores) {
      EXPECT_EQ(PartOnes() - partOnes, 1) << "the save's part 1";
      EXPECT_TRUE(SameRecord(u.slots[target], before.edit))
          << "the slot does not hold what the editor showed: " << Differences(u.slots[target], before.edit);
      EXPECT_EQ(Posted(notice), noticesBefore);
    } else {
      EXPECT_EQ(unit_.CountFrames(kSaveCode), saveFrames) << "a part of the save went out";
      EXPECT_TRUE(SameRecord(u.slots[target], before.slots[target]))
          << "the slot keeps what it held: " << Differences(u.slots[target], before.slots[target]);
      EXPECT_EQ(Posted(notice), noticesBefore + 1) << "the save's notice";
    }
    EXPECT_EQ(u.current, c.framesLost ? kStartPreset : kChanged);
    ExpectEditCopyIsTheUnitsPreset();
    platform::ScriptMessageAnswers({});
  }
}

// ---- one doubt, one read ---------------------------------------------------------------

enum class Doubt {
  LostAnswer,  // the unit loses its answer to a COMP write; the repeat is answered
  LateAnswer,  // it holds it until the repeat has been answered, then sends it
};

struct OneReadCase {
  const char* what;
  int module;  // whose knob the user drags (each case its own write code)
  Doubt doubt;
  int writesAfter;  // the user's writes of the knob after the doubt began, each answered
  int reads;        // the reads of the edit buffer the doubt costs
  // The doubt's bound passes while the sender waits for the answer to one
  // more write of the knob (the unit holds it meanwhile).
  bool boundPassesAsItWaits;
};

// After the doubt, the user writes the knob's word again and again (each
// write answered, and the link resting but for a read that waits for the
// doubt), with the doubt lasting the whole stream; then its bound passes.
// Each of those answers is in doubt. The wire is quiet as the doubt begins,
// so its read goes at once; the doubt costs that one read where no write of
// its code came after it began, and one more, once the bound has passed,
// where writes went on; where the bound passes as the sender waits for the
// answer to a write of its code, that read waits for the answer. The unit
// and the editor end on the last value; a press made while the read waits
// is taken and reaches the unit.
TEST_F(PresetDoubtSimTest, OneDoubtCostsOneReadOfTheEditBufferOrTwoWhereItsWritesGoOn) {
  const OneReadCase cases[] = {
      {"a lost answer, then one write", ModuleComp, Doubt::LostAnswer, 1, 1, false},
      {"a lost answer, then six writes", ModuleWah, Doubt::LostAnswer, 6, 2, false},
      {"a late answer, then no write", ModuleFxA, Doubt::LateAnswer, 0, 1, false},
      {"a late answer, then six writes", ModuleDsOd, Doubt::LateAnswer, 6, 2, false},
      {"a lost answer, six writes, the bound passing as one more waits", ModuleAmp, Doubt::LostAnswer, 6, 2, true},
  };
  RunStartup();
  WindowHooks hooks;
  uint16_t value = 0x0400;
  for (const OneReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    LetTheLinkSettle();
    g_LateAnswerMs.store(600000);  // the doubt lasts until the test ends it
    const int reads = ReadsBegun();
    const int code = 0x90 + c.module - 1;
    const uint16_t first = ++value;
    AnswerIsThenRepeatedAtOnce(*host_, c.doubt == Doubt::LostAnswer ? Answer::Lost : Answer::Held, code,
                               WordIs(first));
    const int firsts = unit_.CountFrames(code);
    SetWord(c.module, first);
    ASSERT_TRUE(unit_.WaitForFrames(code, firsts + 2));
    ASSERT_TRUE(WaitFor(RestingButForTheDoubtsRead));
    if (c.doubt == Doubt::LateAnswer) {
      unit_.SendHeldReplies();  // it finds no frame waiting: in doubt
      LetReceiverCatchUp();     // the editor has taken it
      ASSERT_TRUE(WaitFor(RestingButForTheDoubtsRead));
    }
    for (int i = 0; i < c.writesAfter; ++i) {
      const int frames = unit_.CountFrames(code);
      SetWord(c.module, ++value);
      ASSERT_TRUE(unit_.WaitForFrames(code, frames + 1));
      LetReceiverCatchUp();
      ASSERT_TRUE(WaitFor(RestingButForTheDoubtsRead));
      if (i == 2) {
        // The read waits: the window takes a press meanwhile.
        OpenFxLoop();
        const PresetRecord shown = Shown();
        const int switches = unit_.CountFrames(kFxLoopCode);
        PressFxLoop();
        EXPECT_NE(Shown().fxLoop.enabled, shown.fxLoop.enabled) << "the window refused a press";
        EXPECT_TRUE(unit_.WaitForFrames(kFxLoopCode, switches + 1)) << "the press did not reach the unit";
        LetReceiverCatchUp();
        ASSERT_TRUE(WaitFor(RestingButForTheDoubtsRead));
      }
    }
    // The wire was quiet as the doubt began: its read did not wait for the
    // bound.
    EXPECT_EQ(ReadsBegun() - reads, 1) << "reads of the edit buffer while the doubt lasts";
    if (c.boundPassesAsItWaits) {
      // The read waits for that answer, the window's busy lock down: a
      // press is taken.
      const uint16_t last = ++value;
      auto held = std::make_shared<std::atomic<bool>>(false);
      unit_.BeforeReply(code, WordIs(last), [held](SimUnit& u) {
        u.HoldReply();
        held->store(true);
      });
      SetWord(c.module, last);
      ASSERT_TRUE(WaitFor([held] { return held->load(); })) << "the unit took the write";
      g_LateAnswerMs.store(0);
      ASSERT_TRUE(WaitFor([] { return !(EditBufferReadWanted() && DoubtsLetReadBegin()); }));
      OpenFxLoop();
      const PresetRecord shown = Shown();
      PressFxLoop();
      EXPECT_NE(Shown().fxLoop.enabled, shown.fxLoop.enabled) << "the window refused a press as the sender waited";
      unit_.SendHeldReplies();
    }
    g_LateAnswerMs.store(0);  // the doubt's bound has passed
    LetTheLinkSettle();
    g_LateAnswerMs.store(kLateAnswerMs);
    EXPECT_EQ(ReadsBegun() - reads, c.reads) << "reads of the edit buffer";
    EXPECT_EQ(Unit().edit.modules[c.module - 1].words[kWord], value);
    ExpectEditCopyIsTheUnitsPreset();
    unit_.ClearBeforeReply();
  }
}

}  // namespace
