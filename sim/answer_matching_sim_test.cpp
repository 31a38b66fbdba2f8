// Which request an answer of the unit answers, against the simulated unit
// with its own edit buffer:
// - after an answer the unit lost, the user's next write of that code goes
//   out at once, and the unit and the editor end on it; after an answer
//   lost, or a write the sender gave up, each later write of its code goes
//   out once;
// - an answer that may be another frame's confirms nothing until the unit
//   is asked: an answer the unit sends late, to an earlier frame of a code,
//   taken for a newer write whose frame the unit never got, leaves the
//   editor showing what the unit holds (an edit the unit reports while
//   the read that answer asks for runs, before it acts on a newer write
//   that reached it, is not taken over the read's parts); so do the
//   answers to a request given up, later than the bound after its first
//   frame but not after its last; and one taken for a pick whose frame was lost leaves the editor
//   on the preset the unit has current, where an edit and a save go (no
//   save stores while that is in doubt);
// - an answer to a write the sender stopped waiting for (a looper upload's
//   pause began meanwhile) is that write's: it confirms no newer write of
//   its code whose frame was lost, which goes again;
// - an answer that comes as the sender gives its request up after the
//   third send is that request's answer: the selection it answers is not
//   given up, and the edit the user made on the preset it loaded goes out;
// - a settings write the sender gives up leaves the setting unknown: the
//   editor reads it again and shows what the unit holds, and an edit the
//   user makes meanwhile reaches the unit.

#include <atomic>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "catalogue/settings_records.h"
#include "editor/editor_hooks.h"
#include "editor/main_window_proc.h"
#include "editor/main_window_state.h"
#include "input/pointer_input.h"
#include "link/link_ui_state.h"
#include "link/preset_selection.h"
#include "link/unit_picture.h"
#include "platform/window/main_window.h"
#include "link/device_link.h"
#include "link/request_answers.h"
#include "link/link_hooks.h"
#include "link/looper_transfer.h"
#include "link/transfer_state.h"
#include "link/chain_starters.h"
#include "link/sender.h"
#include "link/transfer_chain.h"
#include "sim/own_reads_fixture.h"
#include "sim/sim_host_port.h"

namespace {

// The COMP word the user drags and its values (WordIs finds the frame
// carrying one).
constexpr int kComp = ModuleComp - 1;
constexpr int kCompCode = 0x90 + kComp;
constexpr int kWord = kDraggedWord;
constexpr uint16_t kFirst = 0x0123;
constexpr uint16_t kNewer = 0x0456;

bool AnyPayload(const SimBytes&) { return true; }

// The FX LOOP switch in the window (design coordinates).
constexpr int kFxLoopX = 100, kFxLoopY = 130;

class AnswerMatchingSimTest : public OwnReadsSimTest {
 protected:
  void SetUp() override {
    OwnReadsSimTest::SetUp();
    // The editor writes through the test's hand on its frames.
    ASSERT_EQ(g_DeviceLink.Attach(host_), 1);
  }
  void TearDown() override {
    LetTheSenderGo();
    OwnReadsSimTest::TearDown();
    g_LateAnswerMs.store(kLateAnswerMs);
  }

  // No frame counts as lost while the test runs, whatever the machine's
  // load: an answer to an earlier frame is always taken for that frame.
  static void NoFrameCountsLost() { g_LateAnswerMs.store(600000); }

  // The sender is held as it begins to write the global tempo (at 0xA0)
  // until LetTheSenderGo: every edit the user makes meanwhile waits to be
  // sent, and the sender's cycle goes on from 0xA0. Returns once it is held.
  void HoldTheSenderAtATempoWrite() {
    auto held = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> go = go_;
    go->store(false);
    host_->BeforeFrame([](const SimBytes& p) { return !p.empty() && p[0] == 0xA0; },
                       [held, go] {
                         held->store(true);
                         EXPECT_TRUE(WaitFor([go] { return go->load(); }));
                         return SimHostPort::FirstReport::Sent;
                       });
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      g_CtrlSettings.globalTempo = static_cast<uint16_t>(g_CtrlSettings.globalTempo == 1200 ? 1300 : 1200);
    }
    ASSERT_TRUE(WaitFor([held] { return held->load(); }));
  }
  void LetTheSenderGo() { go_->store(true); }

  // A module after COMP in the sender's cycle whose page byte the unit
  // holds from 1 in slot.
  int LaterSwitchModule(int slot) {
    const UnitPicture u = Unit();
    for (int m : {ModuleWah, ModuleFxA, ModuleDsOd, ModuleAmp, ModuleCab, ModuleNs, ModuleEq}) {
      if (u.slots[slot].modules[m - 1].page != 0) return m;
    }
    return 0;
  }

  // How many frames of code satisfying which the unit received.
  int Count(int code, const std::function<bool(const SimBytes&)>& which) {
    int n = 0;
    for (const SimBytes& p : unit_.Payloads()) n += p[0] == code && which(p) ? 1 : 0;
    return n;
  }

  // Where the first frame of code satisfying which came among the frames
  // the unit received (-1: none).
  int Position(int code, const std::function<bool(const SimBytes&)>& which) {
    const std::vector<SimBytes> frames = unit_.Payloads();
    for (size_t i = 0; i < frames.size(); ++i) {
      if (frames[i][0] == code && which(frames[i])) return static_cast<int>(i);
    }
    return -1;
  }

  // Once the link rests: the unit's edit buffer holds the newer COMP
  // value, and the editor shows the unit's preset.
  void ExpectBothEndOnTheNewerWrite() {
    LetTheLinkSettle();
    EXPECT_EQ(Unit().edit.modules[kComp].words[kWord], kNewer);
    ExpectEditCopyIsTheUnitsPreset();
  }

  void SetCompWord(uint16_t v) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditPreset.modules[kComp].words[kWord] = v;
  }

  std::shared_ptr<SimHostPort> host_ = std::make_shared<SimHostPort>(port_);
  std::shared_ptr<std::atomic<bool>> go_ = std::make_shared<std::atomic<bool>>(true);
};

// ---- a lost answer, then a newer write of the same code --------------------------------

// The unit loses its answer to the COMP write; the editor sends it again
// and that is answered. The user's next COMP edit is made while the sender
// is held at the tempo write, together with a switch of a module after COMP
// in the cycle: the COMP write goes out before the switch's, as it would
// with no answer lost, however long an answer to its earlier frame may
// still take.
TEST_F(AnswerMatchingSimTest, AfterALostAnswerTheNextWriteOfItsCodeGoesOutAtOnce) {
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  NoFrameCountsLost();
  const int witness = LaterSwitchModule(kStartPreset);
  ASSERT_NE(witness, 0);
  const int witnessCode = 0x90 + witness - 1;
  AnswerIsThenRepeatedAtOnce(*host_, Answer::Lost, kCompCode, WordIs(kFirst));
  const int firsts = unit_.CountFrames(kCompCode);
  SetCompWord(kFirst);
  ASSERT_TRUE(unit_.WaitForFrames(kCompCode, firsts + 2));
  LetTheLinkSettle();

  HoldTheSenderAtATempoWrite();
  const int witnesses = unit_.CountFrames(witnessCode);
  SetCompWord(kNewer);
  TurnSwitchInTheEditor(witness);
  LetTheSenderGo();
  ASSERT_TRUE(unit_.WaitForFrames(witnessCode, witnesses + 1));
  const int newer = Position(kCompCode, WordIs(kNewer));
  EXPECT_NE(newer, -1) << "the newer COMP write had not gone out when the switch's went";
  EXPECT_LT(newer, Position(witnessCode, AnyPayload) + witnesses) << "the switch's write went first";

  ExpectBothEndOnTheNewerWrite();
  unit_.ClearBeforeReply();
}

// ---- each later write goes out once --------------------------------------------------

// The unit loses its answer to a COMP write (the editor sends the write
// again, and that is answered), or takes none of the three frames of one
// (the editor gives it up). Then the user sets COMP's word to one value
// after another, each once the link rests: the unit receives each value in
// one frame, and ends holding the last, which the editor shows.
TEST_F(AnswerMatchingSimTest, AfterALostAnswerOrAWriteGivenUpEachLaterWriteOfItsCodeGoesOutOnce) {
  struct Case {
    const char* what;
    bool givenUp;
    uint16_t lost;  // the value of the write whose answer, or whose frames, the unit loses
  };
  const Case cases[] = {{"an answer lost", false, 0x0211}, {"a write given up", true, 0x0212}};
  constexpr uint16_t kLater[] = {0x0301, 0x0302, 0x0303, 0x0304, 0x0305};
  RunStartup();
  StartFromTheStartPreset();
  uint16_t offset = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LetTheLinkSettle();
    const uint16_t lost = c.lost;
    if (c.givenUp) {
      writes_.SetUnanswered(kCompCode, true);
      unit_.BeforeReply(kCompCode, WordIs(lost), [](SimUnit&) { ShortenWaits(); });
    } else {
      AnswerIsThenRepeatedAtOnce(*host_, Answer::Lost, kCompCode, WordIs(lost));
    }
    const int firsts = unit_.CountFrames(kCompCode);
    SetCompWord(lost);
    ASSERT_TRUE(unit_.WaitForFrames(kCompCode, firsts + (c.givenUp ? kSendsPerRequest : 2)));
    ASSERT_TRUE(WaitFor([] { return g_AwaitingReply.load() == 0; }));
    if (c.givenUp) {
      writes_.SetUnanswered(kCompCode, false);
      GenerousWaits();
    }
    LetTheLinkSettle();
    for (uint16_t v : kLater) {
      const int frames = unit_.CountFrames(kCompCode);
      SetCompWord(static_cast<uint16_t>(v + offset));
      ASSERT_TRUE(unit_.WaitForFrames(kCompCode, frames + 1));
      LetTheLinkSettle();
    }
    for (uint16_t v : kLater) {
      EXPECT_EQ(Count(kCompCode, WordIs(static_cast<uint16_t>(v + offset))), 1) << "frames of the value " << v + offset;
    }
    EXPECT_EQ(Unit().edit.modules[kComp].words[kWord], kLater[std::size(kLater) - 1] + offset);
    ExpectEditCopyIsTheUnitsPreset();
    unit_.ClearBeforeReply();
    offset = static_cast<uint16_t>(offset + 0x10);
  }
}

// ---- a late answer and a newer write whose frame is lost -------------------------------

struct LateAnswerCase {
  const char* name;
  bool repeatLate;  // the repeat's answer is the late one (the first frame's goes out at the repeat)
};

class LateAnswerSimTest : public AnswerMatchingSimTest, public ::testing::WithParamInterface<LateAnswerCase> {};

// The unit acts on the COMP write and holds its answer; the editor sends it
// again. Then the user's newer COMP edit goes out, and its frame never
// reaches the unit; as it goes, the unit sends an answer it held to the
// first write (to its first frame, which the repeat's answer came after;
// or to the repeat, whose answer came late and went out as the first
// frame's). The answer is taken for the newer write, but it may be the
// earlier frame's: the editor ends showing what the unit holds, the first
// value.
TEST_P(LateAnswerSimTest, ALateAnswerToAnEarlierFrameConfirmsNoWriteTheUnitNeverGot) {
  const LateAnswerCase& c = GetParam();
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  NoFrameCountsLost();
  SimUnit* const unit = &unit_;
  AnswerIsThenRepeatedAtOnce(*host_, Answer::Held, kCompCode, WordIs(kFirst));
  if (c.repeatLate) {
    unit_.BeforeReply(kCompCode, WordIs(kFirst), [](SimUnit& u) {
      u.SendHeldReplies();
      u.HoldReply();
    });
  }
  host_->BeforeFrame(WordIs(kNewer), [unit] {
    unit->SendHeldReplies();
    return SimHostPort::FirstReport::Lost;
  });
  const int firsts = unit_.CountFrames(kCompCode);
  SetCompWord(kFirst);
  ASSERT_TRUE(unit_.WaitForFrames(kCompCode, firsts + 2));
  ASSERT_TRUE(WaitFor([] { return g_AwaitingReply.load() == 0; }));
  SetCompWord(kNewer);
  LetTheLinkSettle();
  EXPECT_EQ(Unit().edit.modules[kComp].words[kWord], kFirst) << "the unit took the newer write";
  ExpectEditCopyIsTheUnitsPreset();
  unit_.ClearBeforeReply();
}

const LateAnswerCase kLateAnswerCases[] = {
    {"TheFirstFramesAnswer", false},
    {"TheRepeatsAnswer", true},
};
INSTANTIATE_TEST_SUITE_P(Late, LateAnswerSimTest, ::testing::ValuesIn(kLateAnswerCases),
                         [](const ::testing::TestParamInfo<LateAnswerCase>& i) { return i.param.name; });

// The same late answer, taken for the newer write whose frame does reach
// the unit: the answer is in doubt and the editor reads the edit buffer.
// The unit holds the newer frame until the read's part 1 has gone out,
// then turns a knob of COMP (its report comes after part 1 went out) and
// acts on the newer write, which carries the COMP record as the editor had
// it (the knob's word as before); its own answer is lost. The read's parts
// hold the newer write over the knob: the knob's report, older than them,
// is not written over them, and the editor ends showing what the unit
// holds.
TEST_F(AnswerMatchingSimTest, AReportDuringTheReadAnAnswerInDoubtAsksForIsNotTakenOverTheWriteAfterIt) {
  constexpr int kKnobWord = kWord + 1;
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  NoFrameCountsLost();
  const uint16_t before = Unit().edit.modules[kComp].words[kKnobWord];
  const uint16_t knob = static_cast<uint16_t>(before + 7);
  SimHostPort* const host = host_.get();
  SimUnit* const unit = &unit_;
  SimWrites* const writes = &writes_;
  AnswerIsThenRepeatedAtOnce(*host_, Answer::Held, kCompCode, WordIs(kFirst));
  auto partOneAsked = std::make_shared<std::atomic<bool>>(false);
  host_->BeforeFrame(WordIs(kNewer), [unit, host, partOneAsked] {
    unit->SendHeldReplies();
    host->BeforeFrame([](const SimBytes& p) { return !p.empty() && p[0] == 0x87; },
                      [partOneAsked] {
                        partOneAsked->store(true);
                        return SimHostPort::FirstReport::Sent;
                      });
    return SimHostPort::FirstReport::Sent;
  });
  unit_.BeforeReply(kCompCode, WordIs(kNewer), [writes, partOneAsked, knob](SimUnit& u) {
    EXPECT_TRUE(WaitFor([partOneAsked] { return partOneAsked->load(); })) << "the read's part 1 never went out";
    writes->TurnKnob(u, kComp, kKnobWord, knob);
    u.DropReplies(1);
  });
  const int firsts = unit_.CountFrames(kCompCode);
  SetCompWord(kFirst);
  ASSERT_TRUE(unit_.WaitForFrames(kCompCode, firsts + 2));
  ASSERT_TRUE(WaitFor([] { return g_AwaitingReply.load() == 0; }));
  SetCompWord(kNewer);
  ASSERT_TRUE(WaitFor([partOneAsked] { return partOneAsked->load(); }));
  LetTheLinkSettle();
  EXPECT_EQ(Unit().edit.modules[kComp].words[kWord], kNewer) << "the unit did not take the newer write";
  EXPECT_EQ(Unit().edit.modules[kComp].words[kKnobWord], before) << "the newer write did not carry the knob's word";
  ExpectEditCopyIsTheUnitsPreset();
  unit_.ClearBeforeReply();
}

// ---- an answer to a write the sender stopped waiting for -------------------------------

// The user turns COMP as a looper upload is announced: the write goes out
// after the announcement, the unit acts on it and holds its answer, and
// sends its acceptance of the upload first. The sender stops waiting for
// the write in the upload's pause. Once the upload has ended, the user's
// newer COMP edit goes out and its frame never reaches the unit; as it
// goes, the unit sends the answer it held, and the editor has handled it
// before the newer write's reply wait, short then, begins. That answer is
// the earlier write's, not the newer one's: the newer write goes again,
// and the unit and the editor end on it.
TEST_F(AnswerMatchingSimTest, AnAnswerToAWriteLeftInALooperPauseConfirmsNoNewerWrite) {
  constexpr int kUploadAnnouncement = 0xFD;
  constexpr uint32_t kSize = 100000;
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  NoFrameCountsLost();
  g_FakeFiles.source = Pattern(kSize, 5);
  g_LooperUploadSize.store(kSize);
  host_->BeforeFrame([](const SimBytes& p) { return !p.empty() && p[0] == kUploadAnnouncement; },
                     [this] {
                       // The frame's send holds the link's send lock: the user's edit is
                       // made on a thread of its own, as the window makes it.
                       std::thread user([this] { SetCompWord(kFirst); });
                       user.join();
                       return SimHostPort::FirstReport::Sent;
                     });
  unit_.BeforeReply(kUploadAnnouncement, AnyPayload, [](SimUnit& u) { u.HoldReply(); });
  unit_.BeforeReply(kCompCode, WordIs(kFirst), [](SimUnit& u) {
    u.SendHeldReplies();  // the acceptance
    u.HoldReply();
    // The write's reply wait runs out once the upload's pause has begun.
    EXPECT_TRUE(WaitFor([] { return g_SendPaused.load() != 0; })) << "the upload's pause did not begin";
    g_ReplyWaitMs.store(0);
  });
  // The sender has left that wait as the upload's data goes.
  host_->BeforeFrame([](const SimBytes& p) { return !p.empty() && p[0] == kLooperUploadDataCode; }, [] {
    g_ReplyWaitMs.store(kTestReplyWaitMs);
    return SimHostPort::FirstReport::Sent;
  });
  ASSERT_TRUE(BeginLooperUpload());
  ASSERT_TRUE(WaitForPost({LinkMsgLooperNotice, 1, kLooperImportDone})) << "the upload did not end done";
  LetTheLinkSettle();
  ASSERT_EQ(Unit().edit.modules[kComp].words[kWord], kFirst) << "the unit did not act on the first write";

  SimHostPort* const host = host_.get();
  SimUnit* const unit = &unit_;
  hid::MemoryPort* const port = port_.get();
  host_->BeforeFrame(WordIs(kNewer), [host, unit, port] {
    unit->SendHeldReplies();
    EXPECT_TRUE(WaitFor([unit, port] { return unit->CaughtUp() && port->HostWaitsOnEmpty(); }))
        << "the editor did not handle the held answer";
    host->BeforeFrame(WordIs(kNewer), [] {
      g_ReplyWaitMs.store(kTestReplyWaitMs);
      return SimHostPort::FirstReport::Sent;
    });
    g_ReplyWaitMs.store(0);
    return SimHostPort::FirstReport::Lost;
  });
  SetCompWord(kNewer);
  ExpectBothEndOnTheNewerWrite();
  EXPECT_EQ(Count(kCompCode, WordIs(kNewer)), 1) << "frames of the newer write the unit got";
  unit_.ClearBeforeReply();
}

// ---- a late answer and a pick whose frame is lost --------------------------------------

struct LostPickCase {
  const char* name;
  bool saveInDoubt;  // the save begins before the editor has read the unit
};

class LostPickSimTest : public AnswerMatchingSimTest, public ::testing::WithParamInterface<LostPickCase> {};

// The user picks preset kSelected: the unit acts on the pick and holds its
// answer, the editor sends it again, and that is answered. Then the user
// picks kChanged, whose frame never reaches the unit; as it goes, the unit
// sends the answer it held. That answer may be the earlier pick's:
// - the editor ends on the preset the unit has current, a switch the user
//   then turns reaches that preset, and a save into kChanged stores what
//   the editor shows;
// - a save into kChanged begun before the editor has read the unit (the
//   window busy meanwhile) reads the unit's edit buffer first: the unit
//   holds the record the editor showed (kSelected's), but it plays
//   kSelected, not kChanged, which the editor named: no part of the save
//   goes, kChanged keeps what it held, the notice says that the unit held
//   other data than the editor showed, and the editor names and shows
//   kSelected.
TEST_P(LostPickSimTest, AnAnswerToAnEarlierPickConfirmsNoPickTheUnitNeverGot) {
  const LostPickCase& c = GetParam();
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  NoFrameCountsLost();
  SimUnit* const unit = &unit_;
  AnswerIsThenRepeatedAtOnce(*host_, Answer::Held, 0x8E, ByteIs(1, kSelected));
  const int picks = unit_.CountFrames(0x8E);
  Select(kSelected);
  ASSERT_TRUE(unit_.WaitForFrames(0x8E, picks + 2));
  LetTheLinkSettle();
  ASSERT_EQ(Unit().current, kSelected);
  const UnitPicture before = Unit();
  auto went = std::make_shared<std::atomic<bool>>(false);
  host_->BeforeFrame(ByteIs(1, kChanged), [unit, went] {
    unit->SendHeldReplies();
    went->store(true);
    return SimHostPort::FirstReport::Lost;
  });
  const PostedMessage notShown{LinkMsgChainFailed, ChainSave, kChainNotAsShown};
  const int notShownBefore = Posted(notShown);
  const int savesBefore = unit_.CountFrames(0xA5);
  if (c.saveInDoubt) {
    {
      WindowHeld window;  // no read of the link's own begins meanwhile
      Select(kChanged);
      ASSERT_TRUE(WaitFor([went] { return went->load(); }));
      ASSERT_TRUE(WaitFor([] { return g_AwaitingReply.load() == 0; }));
      ASSERT_TRUE(BeginPresetSave(kChanged));
    }
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    EXPECT_EQ(unit_.CountFrames(0xA5), savesBefore) << "a part of the save went out";
    EXPECT_TRUE(SameRecord(u.slots[kChanged], before.slots[kChanged]))
        << "the slot the editor named does not keep what it held: "
        << Differences(u.slots[kChanged], before.slots[kChanged]);
    EXPECT_EQ(Posted(notShown), notShownBefore + 1) << "the save's notice";
    EXPECT_EQ(u.current, kSelected);
    ExpectEditCopyIsTheUnitsPreset();
    unit_.ClearBeforeReply();
    return;
  }
  WindowHooks hooks;  // the window's presses reach the FX LOOP switch
  {
    // The FX LOOP view open: a press on its switch turns it.
    WindowHeld window;
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_SelectedModule = ModuleFxLoop;
  }
  const auto pressFxLoop = [] {
    WindowHeld window;
    MainWndLButtonDown(kFxLoopX, kFxLoopY);
    MainWndLButtonUp(kFxLoopX, kFxLoopY);
  };
  {
    WindowHeld window;  // no read of the link's own begins meanwhile
    Select(kChanged);
    ASSERT_TRUE(WaitFor([went] { return went->load(); }));
    ASSERT_TRUE(WaitFor([] { return g_AwaitingReply.load() == 0; }));
    // Which preset the unit has current is in doubt until the editor has
    // read it: a press now would be made on a preset the editor cannot name.
    PresetRecord shown;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      shown = g_EditPreset;
    }
    pressFxLoop();
    std::lock_guard<StateMutex> lock(g_StateMutex);
    EXPECT_EQ(g_EditPreset.fxLoop.enabled, shown.fxLoop.enabled)
        << "the window shows a press it took while the unit's current preset was in doubt";
  }
  LetTheLinkSettle();
  EXPECT_EQ(Unit().current, kSelected);
  EXPECT_EQ(Unit().edit.fxLoop.enabled, before.edit.fxLoop.enabled)
      << "the window took a press while the unit's current preset was in doubt";
  ExpectEditCopyIsTheUnitsPreset();
  // Once the read of the unit's edit buffer has begun, the window takes
  // presses again, also where the edit buffer is later marked unknown with
  // no doubt of which preset the unit has current (a lost answer to a
  // write): that read, while it is wanted, refuses nothing.
  {
    WindowHeld window;  // the read wanted does not begin meanwhile
    MarkEditBufferUnknown(kPictureWhole);
    bool shownBefore;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      shownBefore = g_EditPreset.fxLoop.enabled != 0;
    }
    pressFxLoop();
    std::lock_guard<StateMutex> lock(g_StateMutex);
    EXPECT_NE(g_EditPreset.fxLoop.enabled != 0, shownBefore)
        << "the window refused a press with the edit buffer unknown, the pick given up read long before";
  }
  LetTheLinkSettle();
  EXPECT_NE(Unit().edit.fxLoop.enabled, before.edit.fxLoop.enabled)
      << "the window takes no press after the read of the unit's edit buffer";
  ExpectEditCopyIsTheUnitsPreset();
  const int module = LaterSwitchModule(kSelected);
  ASSERT_NE(module, 0);
  const int switches = unit_.CountFrames(0x90 + module - 1);
  TurnSwitchInTheEditor(module);
  ASSERT_TRUE(unit_.WaitForFrames(0x90 + module - 1, switches + 1));
  LetTheLinkSettle();
  const UnitPicture edited = Unit();
  EXPECT_NE(edited.edit.modules[module - 1].enabled, before.edit.modules[module - 1].enabled)
      << "the switch did not reach the preset the editor shows";
  ExpectEditCopyIsTheUnitsPreset();
  ASSERT_TRUE(BeginPresetSave(kChanged));
  LetTheLinkSettle();
  const UnitPicture u = Unit();
  EXPECT_TRUE(SameRecord(u.slots[kChanged], edited.edit))
      << "the slot does not hold what the editor showed: " << Differences(u.slots[kChanged], edited.edit);
  ExpectEditCopyIsTheUnitsPreset();
  unit_.ClearBeforeReply();
}

const LostPickCase kLostPickCases[] = {
    {"ASaveOnceTheEditorHasReadTheUnit", false},
    {"ASaveBeforeTheEditorHasReadTheUnit", true},
};
INSTANTIATE_TEST_SUITE_P(Picks, LostPickSimTest, ::testing::ValuesIn(kLostPickCases),
                         [](const ::testing::TestParamInfo<LostPickCase>& i) { return i.param.name; });

// ---- very late answers, to a request the sender gave up ----------------------------

// The unit acts on each of the three frames of the COMP write and holds its
// answers; the third goes out some seconds after the second, and the
// sender gives the write up. The user's newer COMP edit goes out next, and
// its frame never reaches the unit; as it goes, the unit turns the knob of
// the word the newer write carries (its report comes while the write is on
// its way, so the editor keeps the user's value over it) and sends the
// answer to the third frame (those to the first two are lost), later than
// the bound after the first two frames but within it after the third. The
// answer is taken for the newer write, but it may be the answer to a frame
// of the write given up: the editor ends showing the knob's value, which
// the unit holds.
TEST_F(AnswerMatchingSimTest, AVeryLateAnswerToARequestGivenUpConfirmsNoNewerWrite) {
  constexpr uint32_t kSecondToThirdMs = 4000;
  constexpr uint16_t kKnob = 0x0789;
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  g_LateAnswerMs.store(static_cast<int>(kSecondToThirdMs) - 1000);
  SimHostPort* const host = host_.get();
  // The second frame goes at once, the third a reply wait of some seconds
  // later, and the write is given up as the third has gone.
  host_->BeforeFrame(WordIs(kFirst), [host] {
    g_ReplyWaitMs.store(0);
    host->BeforeFrame(WordIs(kFirst), [host] {
      g_ReplyWaitMs.store(static_cast<int>(kSecondToThirdMs));
      host->BeforeFrame(WordIs(kFirst), [] {
        g_ReplyWaitMs.store(0);
        return SimHostPort::FirstReport::Sent;
      });
      return SimHostPort::FirstReport::Sent;
    });
    return SimHostPort::FirstReport::Sent;
  });
  for (int i = 0; i < kSendsPerRequest; ++i) {
    unit_.BeforeReply(kCompCode, WordIs(kFirst), [](SimUnit& u) { u.HoldReply(); });
  }
  SimUnit* const unit = &unit_;
  SimWrites* const writes = &writes_;
  host_->BeforeFrame(WordIs(kNewer), [unit, writes] {
    g_ReplyWaitMs.store(kTestReplyWaitMs);
    // The unit has acted on the first value's last frame before its knob
    // turns (the sender gives that frame up at once; on a busy machine the
    // newer frame could otherwise come before the unit acted on it).
    unit->WaitUntil([](const SimUnit& u) { return u.CaughtUp(); });
    writes->TurnKnob(*unit, kComp, kWord, kKnob);
    unit->DropReplies(kSendsPerRequest - 1);
    unit->SendHeldReplies();
    return SimHostPort::FirstReport::Lost;
  });
  const int firsts = unit_.CountFrames(kCompCode);
  SetCompWord(kFirst);
  ASSERT_TRUE(unit_.WaitForFrames(kCompCode, firsts + 1));
  SetCompWord(kNewer);
  LetTheLinkSettle();
  EXPECT_EQ(Unit().edit.modules[kComp].words[kWord], kKnob);
  ExpectEditCopyIsTheUnitsPreset();
  unit_.ClearBeforeReply();
}

// ---- the answer that comes as the third send goes out ----------------------------------

// The user picks preset kSelected. The unit loses its answer to the
// selection's first frame, acts on the second and holds its answer, and
// sends it as the editor begins the third frame (the last before the
// sender gives the request up). The editor loads the preset the answer
// came for, and the user turns a switch on it before the third frame has
// left: that edit is the user's, on the preset shown and loaded on the
// unit, and goes out.
TEST_F(AnswerMatchingSimTest, AnAnswerAsTheThirdSendGoesOutKeepsTheSelection) {
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  const int module = LaterSwitchModule(kSelected);
  ASSERT_NE(module, 0);
  SimHostPort* const host = host_.get();
  SimUnit* const unit = &unit_;
  auto secondHeld = std::make_shared<std::atomic<bool>>(false);
  const auto selection = ByteIs(1, kSelected);
  unit_.BeforeReply(0x8E, selection, [host, unit, secondHeld, selection, module](SimUnit& u) {
    u.DropReplies(1);
    // The second frame follows at once; as the third begins, the held
    // answer to the second goes out and the user edits the preset it
    // loaded.
    host->BeforeFrame(selection, [host, unit, secondHeld, selection, module] {
      host->BeforeFrame(selection, [unit, secondHeld, module] {
        EXPECT_TRUE(WaitFor([secondHeld] { return secondHeld->load(); }));
        unit->SendHeldReplies();
        EXPECT_TRUE(WaitFor([] { return g_AwaitingReply.load() == 0; })) << "the answer did not end the wait";
        // The frame's send holds the link's send lock here; the editor takes
        // the state lock only where it holds no send lock, so the user's
        // edit is made on a thread of its own, as the window makes it.
        std::thread user([module] { TurnSwitchInTheEditor(module); });
        user.join();
        GenerousWaits();
        return SimHostPort::FirstReport::Sent;
      });
      return SimHostPort::FirstReport::Sent;
    });
    g_ReplyWaitMs.store(0);
  });
  unit_.BeforeReply(0x8E, selection, [secondHeld](SimUnit& u) {
    u.HoldReply();
    secondHeld->store(true);
  });
  const int selections = unit_.CountFrames(0x8E);
  Select(kSelected);
  ASSERT_TRUE(unit_.WaitForFrames(0x8E, selections + kSendsPerRequest));
  LetTheLinkSettle();
  const UnitPicture u = Unit();
  ASSERT_EQ(u.current, kSelected);
  EXPECT_NE(u.edit.modules[module - 1].enabled, u.slots[kSelected].modules[module - 1].enabled)
      << "the switch the user turned on the preset loaded did not reach the unit";
  ExpectEditCopyIsTheUnitsPreset();
  unit_.ClearBeforeReply();
}

// ---- a settings write given up --------------------------------------------------------

// One field of a settings block: in the editor's edit and device copies and
// in the unit's data, and the values its first byte may take (0: any).
struct SettingsField {
  size_t size;
  void* (*edit)();
  void* (*device)();
  void* (*unit)(SimDeviceData&);
  int values;
};

// The field's first byte (a word's low byte) in the edit copy, moved on by
// delta.
void Bump(const SettingsField& f, int delta) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  uint8_t* b = static_cast<uint8_t*>(f.edit());
  b[0] = static_cast<uint8_t>(f.values == 0 ? b[0] + delta : (b[0] + delta) % f.values);
}

struct SettingsCase {
  const char* what;
  int writeCode;  // the write the sender gives up
  int readCode;   // the read of its block
  // The field the given-up write carries the user's edit of, and the field
  // the user edits as the unit answers the read of the block.
  SettingsField dropped;
  SettingsField later;
  // Whether the write of the later edit carries the field given up as well
  // (a write of the whole block, from the device copy): it may go out before
  // the read's answer has been taken, and then the unit holds the user's
  // value there too.
  bool laterWriteCarriesIt;
};

const SettingsCase kSettingsCases[] = {
    {"the output equaliser", 0xA2, 0x82,
     {2, []() -> void* { return &g_OutputSettings.eqGroups[1][2]; },
      []() -> void* { return &g_DeviceOutputSettings.eqGroups[1][2]; },
      [](SimDeviceData& d) -> void* { return d.eqGroups + 2 * (1 * kEqGroupWords + 2); }, 0},
     {2, []() -> void* { return &g_OutputSettings.eqGroups[2][5]; },
      []() -> void* { return &g_DeviceOutputSettings.eqGroups[2][5]; },
      [](SimDeviceData& d) -> void* { return d.eqGroups + 2 * (2 * kEqGroupWords + 5); }, 0}, true},
    {"the system block", 0xA4, 0x84,
     {1, []() -> void* { return &g_SystemSettings.general[20]; },
      []() -> void* { return &g_DeviceSystemSettings.general[20]; },
      [](SimDeviceData& d) -> void* { return &d.general[20]; }, 0},
     {1, []() -> void* { return &g_SystemSettings.general[22]; },
      []() -> void* { return &g_DeviceSystemSettings.general[22]; },
      [](SimDeviceData& d) -> void* { return &d.general[22]; }, 0}, true},
    {"a MIDI table entry", 0xA8, 0x85,
     {1, []() -> void* { return &g_SystemSettings.midiProgramMap[10]; },
      []() -> void* { return &g_DeviceSystemSettings.midiProgramMap[10]; },
      [](SimDeviceData& d) -> void* { return &d.midiProgramMap[10]; }, 0},
     {1, []() -> void* { return &g_SystemSettings.midiProgramTable[20]; },
      []() -> void* { return &g_DeviceSystemSettings.midiProgramTable[20]; },
      [](SimDeviceData& d) -> void* { return &d.midiProgramTable[20]; }, 128}, false},
    {"the CTRL switches' global bytes", 0xA3, 0x83,
     {1, []() -> void* { return &g_CtrlSettings.switchColour[2]; },
      []() -> void* { return &g_DeviceCtrlSettings.switchColour[2]; },
      [](SimDeviceData& d) -> void* { return &d.ctrlArrays[16 + 2]; }, 8},
     {1, []() -> void* { return &g_CtrlSettings.switchFunction[5]; },
      []() -> void* { return &g_DeviceCtrlSettings.switchFunction[5]; },
      [](SimDeviceData& d) -> void* { return &d.ctrlArrays[24 + 5]; }, 9}, true},
    {"the global tempo", 0xA0, 0x86,
     {2, []() -> void* { return &g_CtrlSettings.globalTempo; }, []() -> void* { return &g_DeviceCtrlSettings.globalTempo; },
      [](SimDeviceData& d) -> void* { return &d.globalTempo; }, 0},
     {1, []() -> void* { return &g_CtrlSettings.pedalSetting[0]; },
      []() -> void* { return &g_DeviceCtrlSettings.pedalSetting[0]; },
      [](SimDeviceData& d) -> void* { return &d.pedalSetting[0]; }, 0}, false},
    {"the pedal setting", 0xA6, 0x86,
     {1, []() -> void* { return &g_CtrlSettings.pedalSetting[0]; },
      []() -> void* { return &g_DeviceCtrlSettings.pedalSetting[0]; },
      [](SimDeviceData& d) -> void* { return &d.pedalSetting[0]; }, 0},
     {2, []() -> void* { return &g_CtrlSettings.globalTempo; }, []() -> void* { return &g_DeviceCtrlSettings.globalTempo; },
      [](SimDeviceData& d) -> void* { return &d.globalTempo; }, 0}, false},
};

// The unit takes none of the frames of the write (it neither acts on them
// nor answers), so that the sender gives the write up; it answers the read
// of the block that follows, and as it does the user edits another field
// of the block. Then the unit holds the user's later edit, and its own value
// where the write was given up (unless the later edit's write carried that
// field too), and the editor shows what the unit holds in both fields.
TEST_F(AnswerMatchingSimTest, ASettingsWriteGivenUpIsReadAgainFromTheUnit) {
  RunStartup();
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_AssignViewState.editedPedal = 0;
  }
  int round = 0;
  for (const SettingsCase& c : kSettingsCases) {
    SCOPED_TRACE(c.what);
    ++round;
    LetTheLinkSettle();
    std::vector<uint8_t> dropped(c.dropped.size);
    std::vector<uint8_t> later(c.later.size);
    {
      std::unique_lock<std::mutex> unitLock = writes_.Lock();
      std::memcpy(dropped.data(), c.dropped.unit(device_.Data()), dropped.size());
      std::memcpy(later.data(), c.later.unit(device_.Data()), later.size());
    }
    const int laterDelta = 2 * round + 1;
    later[0] = static_cast<uint8_t>(c.later.values == 0 ? later[0] + laterDelta : (later[0] + laterDelta) % c.later.values);
    SimWrites* const writes = &writes_;
    const int code = c.writeCode;
    const SettingsField laterField = c.later;
    writes_.SetUnanswered(code, true);
    unit_.BeforeReply(code, AnyPayload, [](SimUnit&) { ShortenWaits(); });
    unit_.BeforeReply(c.readCode, AnyPayload, [writes, code, laterField, laterDelta](SimUnit&) {
      writes->SetUnanswered(code, false);
      GenerousWaits();
      Bump(laterField, laterDelta);
    });
    const int writesBefore = unit_.CountFrames(code);
    const int readsBefore = unit_.CountFrames(c.readCode);
    Bump(c.dropped, round);
    ASSERT_TRUE(unit_.WaitForFrames(code, writesBefore + kSendsPerRequest));
    ASSERT_TRUE(unit_.WaitForFrames(c.readCode, readsBefore + 1)) << "the block was not read again";
    LetTheLinkSettle();
    std::unique_lock<std::mutex> unitLock = writes_.Lock();
    SimDeviceData& d = device_.Data();
    if (!c.laterWriteCarriesIt) {
      EXPECT_EQ(std::memcmp(c.dropped.unit(d), dropped.data(), dropped.size()), 0) << "the unit took the write given up";
    }
    EXPECT_EQ(std::memcmp(c.later.unit(d), later.data(), later.size()), 0) << "the later edit is not on the unit";
    std::lock_guard<StateMutex> lock(g_StateMutex);
    for (const SettingsField* f : {&c.dropped, &c.later}) {
      const char* which = f == &c.dropped ? "the field given up" : "the field edited later";
      EXPECT_EQ(std::memcmp(f->edit(), f->unit(d), f->size), 0) << which << ": the editor shows another value";
      EXPECT_EQ(std::memcmp(f->device(), f->unit(d), f->size), 0) << which;
    }
    unitLock.unlock();
    unit_.ClearBeforeReply();
  }
}

}  // namespace
