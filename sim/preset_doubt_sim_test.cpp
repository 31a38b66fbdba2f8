// Every doubt of what the unit holds ends, and costs one read of its edit
// buffer, against the simulated unit with its own edit buffer and the
// fixture's window running its read loop as the program's does (the link's
// ask, and the timer's look):
// - the unit silent through a pick's three sends and through the read of
//   its edit buffer the give-up asks for, then sending anything again (a
//   keep-alive, the answer to a write of a setting): the editor reads the
//   edit buffer once and names and shows the preset the unit plays, and a
//   save stores what it shows;
// - a save asked while which preset the unit plays is in doubt, by the Save
//   button's dialog or by the list's "save it?" Yes, reads the edit buffer
//   first: it stores only where the unit plays the preset the editor named
//   and holds what it showed, and otherwise says why it did not (the unit
//   still silent: it did not answer; the unit on another preset than the
//   one named, or holding other data: it held other data than the editor
//   showed), the slot as it was, the editor then naming and showing the
//   preset the unit plays;
// - while that doubt lasts the window takes no edit of the preset (a press
//   on a panel, a tap of the tempo): the refused edit asks for the doubt's
//   read at once, and once the unit has answered it the edit is taken and
//   reaches the preset the unit plays; without a press the read is tried
//   again at its pace while the unit stays silent, and the doubt ends once
//   it answers, though it sends nothing;
// - an import while that doubt lasts takes no slot it writes for the one
//   the unit plays, nor does its write of the edit buffer name one: the
//   editor reads the edit buffer afterwards, and names and shows what the
//   unit plays;
// - the reads a silent unit left unanswered wait for it to send again,
//   the busy lock down meanwhile;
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

#include "catalogue/notice_texts.h"
#include "editor/main_window_proc.h"
#include "editor/notices.h"
#include "editor/tap_tempo.h"
#include "entry/save_preset.h"
#include "link/device_link.h"
#include "link/request_answers.h"
#include "link/sender.h"
#include "link/transfer_chain.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/main_window.h"
#include "platform/window/save_preset_dialog.h"
#include "sim/own_reads_fixture.h"
#include "sim/sim_host_port.h"
#include "sim/sim_notify.h"
#include "tests/e2e/ending_import_files.h"
#include "tests/support/file_test_support.h"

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
// The toolbar's Save and Import buttons (design coordinates).
constexpr int kSaveX = 570, kImportX = 760, kToolbarY = 56;
// A preset of the unit's alike to kStartPreset's, record and MERGE data: a
// pick of it the unit took leaves it holding what the editor shows.
constexpr int kAlike = 102;

class PresetDoubtSimTest : public OwnReadsSimTest {
 protected:
  void SetUp() override {
    OwnReadsSimTest::SetUp();
    ASSERT_EQ(g_DeviceLink.Attach(host_), 1);
    SimDeviceData& d = device_.Data();
    d.presets[kAlike] = d.presets[kStartPreset];
    std::memcpy(d.merge[kAlike], d.merge[kStartPreset], sizeof d.merge[kAlike]);
    // The doubt's read is tried again at its pace only where a case asks
    // (a read that went out at a moment of the test's would change what
    // the cases count).
    g_DoubtReadRetryMs.store(600000);
    g_InputHooks.showSavePresetDialog = [] { ShowSavePresetDialog(); };
  }
  void TearDown() override {
    unit_.SetSilent(false);
    OwnReadsSimTest::TearDown();
    g_LateAnswerMs.store(kLateAnswerMs);
    g_DoubtReadRetryMs.store(kDoubtReadRetryMs);
    platform::StopSavePresetDialogScript();
    platform::StopChooserScript();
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

  // The user picks preset (kChanged) while the unit is silent: the pick's
  // three sends go, the sender gives it up, and the read of the edit buffer
  // the give-up asks for goes unanswered too. Returns once the link rests.
  void PickThroughTheSilence(int preset = kChanged) {
    const int picks = unit_.CountFrames(kSelectionCode);
    const int reads = ReadsBegun();
    Select(preset);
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

  // The unit turns a knob of its edit buffer to value while it answers
  // nothing: its report is the only frame it sends, which wants the
  // doubt's read again; that read goes unanswered too. Returns once the
  // link rests.
  void KnobTurnedWhileSilent(uint16_t value) {
    const int reads = ReadsBegun();
    SimWrites* const writes = &writes_;
    unit_.Later(0, [writes, value](SimUnit& u) { writes->TurnKnob(u, kKnobModule, kKnobWord, value); });
    ASSERT_TRUE(unit_.WaitUntil([this, reads](const SimUnit&) { return ReadsBegun() > reads; }))
        << "the knob's report wanted no read";
    ASSERT_TRUE(WaitForLinkAtRest());
  }

  // The window's handling of the save's failure: the notices it shows.
  std::vector<platform::ShownMessage> SaveFailureShown(intptr_t cause) {
    platform::TakeShownMessages();
    {
      WindowHeld window;
      OnChainFailed(ChainSave, cause);
    }
    return platform::TakeShownMessages();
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

enum class SaveRoad {
  Dialog,    // the Save button, and its dialog's Save on the slot it proposes
  ListsYes,  // a press on another row of the list, its "save it?" answered Yes
};

struct DoubtSaveCase {
  const char* what;
  bool framesLost;  // the unit took none of the pick's frames (else it loaded the preset picked)
  int picked;       // the preset picked through the silence, which the list then names
  SaveRoad road;
  bool silent;      // the save is asked while the unit is still silent (else once it answers again)
  bool stores;      // the save stores what the editor showed
  intptr_t cause;   // else the cause its notice says
  const char16_t* notice;
};

// The unit is silent through the pick and the read its give-up asks for;
// it turns a knob then (its report the one frame it sends, the read that
// asks for going unanswered too), so that the list names the preset picked
// while the panels show the preset the window showed before, with the
// knob: modified. The user saves, by the case's road, into the slot the
// editor names: the dialog proposes it, and the list's Yes saves the
// loaded preset before it goes on to the row pressed. Where the unit
// answers again it has sent nothing by then. The save reads the unit's
// edit buffer before any part of it goes: it stores what the editor showed
// only where the unit plays the preset named and holds what was shown;
// otherwise no part goes out, the slot keeps what it held, and the notice
// says what truly happened: the unit did not answer (it is still silent),
// or it held other data than the editor showed (it plays another preset
// than the one named, or the one named with other data). Once the unit
// sends again, the editor names and shows the preset it plays.
TEST_F(PresetDoubtSimTest, ASaveAskedWhileTheUnitsPresetIsInDoubtStoresOnlyWhereTheUnitPlaysThePresetNamed) {
  const DoubtSaveCase cases[] = {
      {"frames lost, the dialog once the unit answers again", true, kChanged, SaveRoad::Dialog, false, false,
       kChainNotAsShown, kMsgSaveNotAsShown},
      {"frames lost, the list's Yes once the unit answers again", true, kChanged, SaveRoad::ListsYes, false, false,
       kChainNotAsShown, kMsgSaveNotAsShown},
      {"answers lost, the dialog once the unit answers again", false, kChanged, SaveRoad::Dialog, false, false,
       kChainNotAsShown, kMsgSaveNotAsShown},
      {"answers lost, the dialog while the unit is silent", false, kChanged, SaveRoad::Dialog, true, false,
       kChainTimedOut, kMsgSaveNoAnswer},
      {"frames lost, the list's Yes while the unit is silent", true, kChanged, SaveRoad::ListsYes, true, false,
       kChainTimedOut, kMsgSaveNoAnswer},
      {"answers lost on a pick of a preset alike, the dialog", false, kAlike, SaveRoad::Dialog, false, true, 0,
       nullptr},
      {"answers lost on a pick of a preset alike, the list's Yes", false, kAlike, SaveRoad::ListsYes, false, true,
       0, nullptr},
  };
  RunStartup();
  WindowHooks hooks;
  uint16_t knob = 900;
  for (const DoubtSaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    LetTheLinkSettle();
    const UnitPicture before = Unit();
    const PostedMessage notice{LinkMsgChainFailed, ChainSave, c.cause};
    const int noticesBefore = Posted(notice);
    const int saveFrames = unit_.CountFrames(kSaveCode);
    const int partOnes = PartOnes();
    FallSilent(c.framesLost);
    PickThroughTheSilence(c.picked);
    KnobTurnedWhileSilent(++knob);
    ASSERT_EQ(Shown().modules[kKnobModule].words[kKnobWord], knob) << "the editor does not show the knob";
    if (!c.silent) AnswerAgain();  // nothing sent: no read is wanted
    // What the save would store: the unit's edit buffer (the knob turned
    // on it), under the name saved.
    PresetRecord saved = Unit().edit;
    std::memcpy(saved.name, Shown().name, sizeof saved.name);
    platform::TakeShownMessages();
    platform::TakeSavePresetDialogRuns();
    if (c.road == SaveRoad::Dialog) {
      SetPresetName(&saved, u"Saved");
      platform::ScriptSavePresetDialogs({{{platform::SaveDialogStep::PressSave, 0, u"Saved"}}});
      PressInTheWindow(kSaveX, kToolbarY);
      const std::vector<platform::SaveDialogRun> runs = platform::TakeSavePresetDialogRuns();
      ASSERT_EQ(runs.size(), 1u) << "the window refused the Save button's press";
      EXPECT_EQ(runs[0].selected, c.picked) << "the slot the dialog proposes";
    } else {
      platform::ScriptMessageAnswers({platform::AnswerYes});
      PressRowInTheWindow(kSelected);
      const std::vector<platform::ShownMessage> shown = platform::TakeShownMessages();
      ASSERT_EQ(shown.size(), 1u) << "the window refused the list's press, or asked nothing";
      EXPECT_EQ(shown[0].text, kMsgAskSaveModified);
    }
    if (c.silent) {
      ASSERT_TRUE(WaitFor([&] { return Posted(notice) > noticesBefore; })) << "the save's notice";
      AnswerAgain();
    }
    unit_.Notify(SimKeepAlive());
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    if (c.stores) {
      EXPECT_EQ(PartOnes() - partOnes, 1) << "the save's part 1";
      EXPECT_TRUE(SameRecord(u.slots[c.picked], saved))
          << "the slot does not hold what the editor showed: " << Differences(u.slots[c.picked], saved);
      EXPECT_EQ(Posted(notice), noticesBefore);
    } else {
      EXPECT_EQ(unit_.CountFrames(kSaveCode), saveFrames) << "a part of the save went out";
      EXPECT_TRUE(SameRecord(u.slots[c.picked], before.slots[c.picked]))
          << "the slot the editor named keeps what it held: " << Differences(u.slots[c.picked], before.slots[c.picked]);
      ASSERT_EQ(Posted(notice), noticesBefore + 1) << "the save's end";
      const std::vector<platform::ShownMessage> shown = SaveFailureShown(c.cause);
      ASSERT_EQ(shown.size(), 1u) << "the save's notice";
      EXPECT_EQ(shown[0].text, c.notice);
    }
    // The list's Yes goes on to the row pressed once the save stored.
    const int playing = c.road == SaveRoad::ListsYes && c.stores ? kSelected : c.framesLost ? kStartPreset : c.picked;
    EXPECT_EQ(u.current, playing);
    if (playing != kSelected) {
      EXPECT_EQ(u.edit.modules[kKnobModule].words[kKnobWord], knob) << "the knob on the unit";
    }
    ExpectEditCopyIsTheUnitsPreset();
    platform::ScriptMessageAnswers({});
  }
}

// ---- no edit while the unit's preset is in doubt ----------------------------------------

enum class DoubtEdit {
  FxLoopPress,  // a press on the FX LOOP switch in the window
  TempoTaps,    // two taps of the tempo, half a second apart
};

struct DoubtEditCase {
  const char* what;
  bool framesLost;  // the unit took none of the pick's frames (else it plays kChanged)
  DoubtEdit edit;
};

// The unit is silent through the pick of kChanged and the read its
// give-up asks for, then answers again but sends nothing: which preset it
// plays stays in doubt, the panels showing kStartPreset's record. The
// user's edit is refused (the window shows none and nothing reaches the
// unit: kChanged's edit buffer gets none of kStartPreset's FX LOOP record),
// and asks for the doubt's read at once; once the unit has answered it the
// window names and shows the preset the unit plays, and the same edit is
// taken and reaches that preset.
TEST_F(PresetDoubtSimTest, AnEditWhileTheUnitsPresetIsInDoubtIsRefusedAndAsksForTheReadAtOnce) {
  const DoubtEditCase cases[] = {
      {"answers lost, the FX LOOP switch", false, DoubtEdit::FxLoopPress},
      {"frames lost, the FX LOOP switch", true, DoubtEdit::FxLoopPress},
      {"answers lost, the tempo's taps", false, DoubtEdit::TempoTaps},
  };
  RunStartup();
  WindowHooks hooks(true);  // a tap sets the preset's tempo
  double tapAt = 10000.0;
  for (const DoubtEditCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    LetTheLinkSettle();
    OpenFxLoop();
    FallSilent(c.framesLost);
    PickThroughTheSilence();
    AnswerAgain();  // nothing sent: no read is wanted
    const int playing = c.framesLost ? kStartPreset : kChanged;
    const UnitPicture before = Unit();
    ASSERT_EQ(before.current, playing);
    const PresetRecord shown = Shown();
    const int fxLoops = unit_.CountFrames(kFxLoopCode);
    const int reads = ReadsBegun();
    const auto edit = [&c, &tapAt] {
      if (c.edit == DoubtEdit::FxLoopPress) {
        PressFxLoop();
      } else {
        WindowHeld window;
        TapTempo(tapAt);
        TapTempo(tapAt + 500.0);  // 120 beats a minute: 1200
        tapAt += 10000.0;
      }
    };
    {
      WindowHeld window;  // the read the edit asks for begins once the window is free
      edit();
      EXPECT_TRUE(SameRecord(Shown(), shown)) << "the window took the edit: " << Differences(Shown(), shown);
    }
    ASSERT_TRUE(unit_.WaitUntil([this, reads](const SimUnit&) { return ReadsBegun() > reads; }))
        << "the refused edit did not ask for the doubt's read";
    LetTheLinkSettle();
    EXPECT_EQ(unit_.CountFrames(kFxLoopCode), fxLoops) << "the FX LOOP switch was written";
    const UnitPicture read = Unit();
    EXPECT_TRUE(SameRecord(read.edit, before.edit))
        << "the refused edit reached the unit: " << Differences(read.edit, before.edit);
    EXPECT_EQ(std::memcmp(&read.edit.fxLoop, &read.slots[playing].fxLoop, sizeof read.edit.fxLoop), 0)
        << "the FX LOOP record of the preset the unit plays is not its own";
    ExpectEditCopyIsTheUnitsPreset();
    // The doubt has ended: the same edit is taken, on the preset the unit
    // plays.
    edit();
    LetTheLinkSettle();
    const UnitPicture after = Unit();
    if (c.edit == DoubtEdit::FxLoopPress) {
      EXPECT_NE(after.edit.fxLoop.enabled, read.edit.fxLoop.enabled) << "the switch did not reach the unit";
      PresetRecord expected = read.edit;
      expected.fxLoop.enabled = after.edit.fxLoop.enabled;
      EXPECT_TRUE(SameRecord(after.edit, expected)) << Differences(after.edit, expected);
    } else {
      EXPECT_EQ(after.edit.tempo, 1200) << "the taps did not reach the unit";
    }
    EXPECT_EQ(after.current, playing);
    ExpectEditCopyIsTheUnitsPreset();
  }
}

// ---- the doubt's read, tried again while the unit is silent -------------------------------

// The unit is silent through the pick of kChanged and the read its
// give-up asks for. While it stays silent the read is tried again at its
// pace (kDoubtReadRetryMs); then it answers again but sends nothing, and
// the user does nothing: the next try is answered, and the window names
// and shows the preset the unit plays.
TEST_F(PresetDoubtSimTest, TheDoubtsReadIsTriedAgainWhileTheUnitIsSilentSoTheDoubtEndsWithoutThePress) {
  RunStartup();
  g_DoubtReadRetryMs.store(kDoubtReadRetryMs);
  for (const bool framesLost : {true, false}) {
    SCOPED_TRACE(framesLost ? "frames lost" : "answers lost");
    StartFromTheStartPreset();
    LetTheLinkSettle();
    FallSilent(framesLost);
    PickThroughTheSilence();
    const int reads = ReadsBegun();
    ASSERT_TRUE(unit_.WaitUntil([this, reads](const SimUnit&) { return ReadsBegun() > reads; }))
        << "the doubt's read was not tried again while the unit was silent";
    ASSERT_TRUE(WaitForLinkAtRest());
    int tries;
    {
      WindowHeld window;  // no read begins meanwhile
      AnswerAgain();      // nothing sent
      tries = ReadsBegun();
    }
    ASSERT_TRUE(unit_.WaitUntil([this, tries](const SimUnit&) { return ReadsBegun() > tries; }))
        << "the doubt's read was not tried again once the unit answered";
    LetTheLinkSettle();
    EXPECT_EQ(Unit().current, framesLost ? kStartPreset : kChanged);
    ExpectEditCopyIsTheUnitsPreset();
  }
}

// ---- an import while the unit's preset is in doubt --------------------------------------

// The unit is silent through the pick of kChanged, its frames lost: it
// plays kStartPreset while the list names kChanged. It answers again,
// sending nothing, and the user imports (the Import button, the files
// chosen) two files into kStartPreset and kChanged, or one file, which goes
// into the unit's edit buffer. The unit takes what the import writes into
// the slot it plays into its edit buffer too. The import takes no slot it
// writes for the one the unit plays, nor does the edit buffer it writes
// name one: once it has ended the editor reads the unit's edit buffer, and
// names and shows the preset the unit plays, which holds the file's.
TEST_F(PresetDoubtSimTest, AnImportWhileTheUnitsPresetIsInDoubtTakesNoSlotForTheOneTheUnitPlays) {
  UseImports();
  RunStartup();
  WindowHooks hooks;
  for (const int files : {2, 1}) {
    SCOPED_TRACE(files == 2 ? "two files, into their slots" : "one file, into the edit buffer");
    StartFromTheStartPreset();
    LetTheLinkSettle();
    ScratchFolder dir;
    const int slots[] = {kStartPreset, kChanged};
    EndingImportFile written[2];
    std::vector<std::u16string> paths;
    for (int l = 0; l < files; ++l) {
      PresetRecord source;
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        source = g_PresetBank[60 + 2 * files + l];
      }
      written[l] = WriteEndingImportFile(dir.Folder(), slots[l], l, source);
      ASSERT_FALSE(written[l].path.empty());
      paths.push_back(Utf8ToUtf16(written[l].path));
    }
    const UnitPicture before = Unit();
    FallSilent(true);
    PickThroughTheSilence();
    AnswerAgain();  // nothing sent: no read is wanted
    platform::ScriptChooserAnswers({paths});
    const int reads = ReadsBegun();
    PressInTheWindow(kImportX, kToolbarY);
    ASSERT_TRUE(WaitForPost({LinkMsgBulkDone, 1, 0})) << "the import did not end whole";
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    EXPECT_EQ(u.current, kStartPreset);
    EXPECT_EQ(std::memcmp(&u.edit, written[0].record.data(), kPresetRecordSize), 0)
        << "the unit's edit buffer does not hold the file's preset";
    if (files == 2) {
      for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(std::memcmp(&u.slots[slots[l]], written[l].record.data(), kPresetRecordSize), 0)
            << "slot " << slots[l] << " does not hold its file's preset";
      }
    } else {
      EXPECT_TRUE(SameRecord(u.slots[kStartPreset], before.slots[kStartPreset])) << "the import wrote a slot";
    }
    EXPECT_GT(ReadsBegun(), reads) << "the editor did not read the unit's edit buffer";
    ExpectEditCopyIsTheUnitsPreset();
    platform::TakeShownMessages();
  }
}

// ---- the reads a silent unit leaves unanswered -----------------------------------------

// The unit falls silent as the user imports three files: the transfer's
// first chunk goes unanswered, the import fails, and the window's end of
// it leaves the three slots unknown. The read of the first goes unanswered
// too; the other two wait for the unit to send (each would hold the link
// and the busy lock for the chain's limit), so that the busy lock goes
// down and the next job's file chooser opens. Once the unit sends again,
// they are read, and the editor's bank holds what the unit holds in each.
TEST_F(PresetDoubtSimTest, TheReadsASilentUnitLeavesWaitForItToSendAgain) {
  UseImports();
  RunStartup();
  WindowHooks hooks;
  StartFromTheStartPreset();
  LetTheLinkSettle();
  ScratchFolder dir;
  const int slots[] = {200, 201, 202};
  std::vector<std::u16string> paths;
  for (int l = 0; l < 3; ++l) {
    PresetRecord source;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      source = g_PresetBank[60 + l];
    }
    const EndingImportFile file = WriteEndingImportFile(dir.Folder(), slots[l], l, source);
    ASSERT_FALSE(file.path.empty());
    paths.push_back(Utf8ToUtf16(file.path));
  }
  // The part 1 requests of slot s's read the unit received from now on
  // (the start-up's read of the bank asked for each before).
  const size_t from = unit_.Payloads().size();
  const auto slotReads = [this, from](int s) {
    const std::vector<SimBytes> payloads = unit_.Payloads();
    int n = 0;
    for (size_t i = from; i < payloads.size(); ++i) {
      const SimBytes& p = payloads[i];
      n += p.size() > 3 && p[0] == 0x88 && p[1] == s && p[3] == 1 ? 1 : 0;
    }
    return n;
  };
  platform::ScriptChooserAnswers({paths});
  FallSilent(false);
  PressInTheWindow(kImportX, kToolbarY);
  {
    WindowHeld window;  // the window's end of the import, before it takes anything else
    ASSERT_TRUE(WaitForPost({LinkMsgBulkDone, 0, kChainTimedOut})) << "the import did not fail";
    OnBulkDone(0, kChainTimedOut);
  }
  ASSERT_TRUE(unit_.WaitUntil([&](const SimUnit&) { return slotReads(slots[0]) > 0; }))
      << "the first slot was not read";
  ASSERT_TRUE(WaitForLinkAtRest());
  EXPECT_EQ(slotReads(slots[1]) + slotReads(slots[2]), 0)
      << "slots were read after a read went unanswered, the unit sending nothing since";
  platform::TakeChooserTitles();
  platform::ScriptChooserAnswers({{}});  // the next import, cancelled in its chooser
  PressInTheWindow(kImportX, kToolbarY);
  EXPECT_EQ(platform::TakeChooserTitles().size(), 1u) << "the next job's file chooser did not open";
  AnswerAgain();
  unit_.Notify(SimKeepAlive());
  LetTheLinkSettle();
  for (const int s : slots) {
    EXPECT_GT(slotReads(s), 0) << "slot " << s << " was not read";
    ExpectTheSlotsMergeRowsAreTheUnits(s, "once the unit sent again");
  }
  ExpectEditCopyIsTheUnitsPreset();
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
