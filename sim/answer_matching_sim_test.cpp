// Which request an answer of the unit answers, against the simulated unit
// with its own edit buffer:
// - after an answer the unit lost, the user's next write of that code goes
//   out at once, and the unit and the editor end on it;
// - an answer the unit sends late, to an earlier frame of a code, is never
//   taken for the answer to a newer write of that code: the sender goes on
//   only once the unit has answered the newer one; nor is an answer to a
//   request given up, later than the bound after its first frame but not
//   after its last;
// - an answer that comes as the sender gives its request up after the
//   third send is that request's answer: the selection it answers is not
//   given up, and the edit the user made on the preset it loaded goes out;
// - a settings write the sender gives up leaves the setting unknown: the
//   editor reads it again and shows what the unit holds, and an edit the
//   user makes meanwhile reaches the unit.

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "catalogue/settings_records.h"
#include "link/device_link.h"
#include "link/request_answers.h"
#include "link/sender.h"
#include "sim/own_reads_fixture.h"
#include "sim/sim_host_port.h"

namespace {

// The COMP word the user drags, its values, and the frame carrying one.
constexpr int kComp = ModuleComp - 1;
constexpr int kCompCode = 0x90 + kComp;
constexpr int kWord = 3;
constexpr uint16_t kFirst = 0x0123;
constexpr uint16_t kNewer = 0x0456;

std::function<bool(const SimBytes&)> WordIs(uint16_t v) {
  return [v](const SimBytes& p) {
    uint16_t w = 0;
    if (p.size() >= 1 + 4 + 2 * kWord + 2) std::memcpy(&w, p.data() + 1 + 4 + 2 * kWord, sizeof w);
    return w == v;
  };
}

bool AnyPayload(const SimBytes&) { return true; }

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
  SimHostPort* const host = host_.get();
  unit_.BeforeReply(kCompCode, WordIs(kFirst), [host](SimUnit& u) {
    u.DropReplies(1);
    // The repeat goes at once; its wait is generous again.
    host->BeforeFrame(WordIs(kFirst), [] {
      g_ReplyWaitMs.store(kTestReplyWaitMs);
      return SimHostPort::FirstReport::Sent;
    });
    g_ReplyWaitMs.store(0);
  });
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

// ---- a late answer never confirms a newer write ----------------------------------------

// The unit acts on the COMP write and holds its answer; the editor sends it
// again, and that is answered. The user's newer COMP edit and a switch of a
// later module are made together, while the sender is held at the tempo
// write. As the newer write reaches the unit, the
// unit sends its held answer to the first frame (late) and holds its answer
// to the newer write until the editor sends the newer write again. The
// sender goes on to the switch only once the newer write is answered.
TEST_F(AnswerMatchingSimTest, ALateAnswerToAnEarlierFrameNeverConfirmsANewerWrite) {
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  NoFrameCountsLost();
  const int witness = LaterSwitchModule(kStartPreset);
  ASSERT_NE(witness, 0);
  const int witnessCode = 0x90 + witness - 1;
  SimHostPort* const host = host_.get();
  unit_.BeforeReply(kCompCode, WordIs(kFirst), [host](SimUnit& u) {
    u.HoldReply();
    host->BeforeFrame(WordIs(kFirst), [] {
      g_ReplyWaitMs.store(kTestReplyWaitMs);
      return SimHostPort::FirstReport::Sent;
    });
    g_ReplyWaitMs.store(0);
  });
  auto holdingNewer = std::make_shared<std::atomic<bool>>(false);
  auto witnessWhileHeld = std::make_shared<std::atomic<int>>(-1);
  unit_.BeforeReply(kCompCode, WordIs(kNewer), [holdingNewer](SimUnit& u) {
    u.SendHeldReplies();  // the late answer to the first frame
    u.HoldReply();
    holdingNewer->store(true);
  });
  unit_.BeforeReply(kCompCode, WordIs(kNewer), [holdingNewer](SimUnit& u) {
    holdingNewer->store(false);
    u.SendHeldReplies();
  });
  unit_.BeforeReply(witnessCode, AnyPayload, [holdingNewer, witnessWhileHeld](SimUnit&) {
    witnessWhileHeld->store(holdingNewer->load() ? 1 : 0);
  });
  const int firsts = unit_.CountFrames(kCompCode);
  SetCompWord(kFirst);
  ASSERT_TRUE(unit_.WaitForFrames(kCompCode, firsts + 2));
  ASSERT_TRUE(WaitFor([] { return g_AwaitingReply.load() == 0; }));

  HoldTheSenderAtATempoWrite();
  SetCompWord(kNewer);
  TurnSwitchInTheEditor(witness);
  LetTheSenderGo();
  ASSERT_TRUE(WaitFor([witnessWhileHeld] { return witnessWhileHeld->load() >= 0; }));
  EXPECT_EQ(witnessWhileHeld->load(), 0) << "the switch's write went out while the unit held its answer to the "
                                            "newer COMP write: the late answer was taken for it";
  ExpectBothEndOnTheNewerWrite();
  const UnitPicture u = Unit();
  EXPECT_NE(u.edit.modules[witness - 1].enabled, u.slots[kStartPreset].modules[witness - 1].enabled);
  unit_.ClearBeforeReply();
}

// ---- a very late answer, to a request the sender gave up ---------------------------

// The unit acts on each of the three frames of the COMP write and holds its
// answers; the third goes out some seconds after the second, and the
// sender gives the write up. The user's newer COMP edit goes out next. As
// it reaches the unit, the unit sends the three answers, later than the
// bound after the first two frames but within it after the third, then
// turns the knob of the word the newer write carries, acts on the write
// and loses its answer. No late answer is taken for the newer write: the
// knob's report came while the user's write was on its way, and the
// editor and the unit end on the user's value.
TEST_F(AnswerMatchingSimTest, AVeryLateAnswerToARequestGivenUpNeverConfirmsANewerWrite) {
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
  host_->BeforeFrame(WordIs(kNewer), [] {
    g_ReplyWaitMs.store(kTestReplyWaitMs);
    return SimHostPort::FirstReport::Sent;
  });
  for (int i = 0; i < kSendsPerRequest; ++i) {
    unit_.BeforeReply(kCompCode, WordIs(kFirst), [](SimUnit& u) { u.HoldReply(); });
  }
  SimWrites* const writes = &writes_;
  unit_.BeforeReply(kCompCode, WordIs(kNewer), [writes](SimUnit& u) {
    u.SendHeldReplies();
    writes->TurnKnob(u, kComp, kWord, kKnob);
    u.DropReplies(1);
  });
  const int firsts = unit_.CountFrames(kCompCode);
  SetCompWord(kFirst);
  ASSERT_TRUE(unit_.WaitForFrames(kCompCode, firsts + 1));
  SetCompWord(kNewer);
  ASSERT_TRUE(unit_.WaitForFrames(kCompCode, firsts + kSendsPerRequest + 2))
      << "the newer write was not sent again: a late answer was taken for its answer";
  ExpectBothEndOnTheNewerWrite();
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
