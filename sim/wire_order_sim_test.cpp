// Every edit reaches the preset it was made on, and only that one, against
// the simulated unit with its own edit buffer:
// - an edit not yet sent when the user picks another preset in the list is
//   never written into that preset: the "save it?" question comes, and its
//   answer decides (Yes stores it in the preset left, No drops it, whatever
//   the unit reports before it acts on the pick);
// - an edit made while the pick is out (the press taken, the editor not yet
//   showing the preset picked; or the pick given up, before the read of the
//   unit's edit buffer begins) is not taken at all, nor one made while the
//   list's "save it?" Yes save runs;
// - an edit not yet sent when the unit's footswitch loads another preset
//   goes nowhere;
// - a frame that stores a whole preset into the unit (a save's part 1, a
//   chunk of a one-preset import) does not go out once the unit has made
//   another preset current since its job began (a footswitch, a store of
//   its own): before the save's first part 1 the save ends, its slot
//   keeping what it held; before a repeat of part 1 (the unit may have
//   stored the first) the save is judged by what the slot holds; the
//   import is written again from its first chunk;
// - a save started while a write waits for its answer stores the user's
//   later edit too, and two VOL words changed at once both reach the slot;
// - an edit made while a one-preset import writes the edit buffer (a MERGE
//   cell, a switch, a tap of the tempo) belongs to the preset the import
//   replaces: it goes nowhere, and the editor shows what the unit holds, so
//   that a save of the loaded slot stores what the editor shows;
// - a knob turned on the unit keeps the user's edit of the same record that
//   waits to be sent, or to be answered.
// (An answer the unit sends late, to a write the sender repeated, taken
// for a newer write of the same code: answer_matching_sim_test.cpp.)

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/notice_texts.h"
#include "catalogue/settings_records.h"
#include "editor/editor_hooks.h"
#include "editor/main_window_proc.h"
#include "editor/main_window_state.h"
#include "link/device_rules.h"
#include "link/preset_selection.h"
#include "link/sender.h"
#include "platform/window/main_window.h"
#include "platform/window/tick.h"
#include "sim/own_reads_fixture.h"

namespace {

constexpr char16_t kSaveItQuestion[] = u"The current preset data has been modified, would you like to save it?";
// The COMP word the user sets, and the value.
constexpr int kComp = ModuleComp - 1;
constexpr int kWord = 3;

bool AnyPayload(const SimBytes&) { return true; }

// The unit makes another preset current on its own.
enum class OwnAct {
  Footswitch,      // loads preset kChanged (0x0E)
  StoreElsewhere,  // stores its edit buffer into slot kElsewhere (0x25)
};

// The FX LOOP button: a press selects the FX LOOP view, a second one
// toggles FX LOOP's switch (an edit of the preset).
constexpr int kFxLoopX = 100, kFxLoopY = 130;

class WireOrderSimTest : public OwnReadsSimTest {
 protected:
  // The unit's next answer to a tempo write (of the global tempo, no
  // preset's) is held until the test lets it go: the sender waits for it
  // meanwhile, and every edit the user makes then waits to be sent. Returns
  // once the sender waits.
  void HoldTheSenderOnATempoWrite() {
    auto held = std::make_shared<std::atomic<bool>>(false);
    unit_.BeforeReply(0xA0, AnyPayload, [held](SimUnit& u) {
      u.HoldReply();
      held->store(true);
    });
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      g_CtrlSettings.globalTempo = static_cast<uint16_t>(g_CtrlSettings.globalTempo == 1200 ? 1300 : 1200);
    }
    ASSERT_TRUE(WaitFor([held] { return held->load(); }));
  }

  // The save's part-1 requests into slot s the unit has received.
  int PartOnesSent(int s) const {
    int n = 0;
    for (const SimBytes& p : unit_.Payloads()) n += p[0] == 0xA5 && p.size() > 3 && p[1] == s && p[3] == 1 ? 1 : 0;
    return n;
  }

  // What the unit holds in slot s: COMP's word.
  uint16_t SlotWord(int s) { return Unit().slots[s].modules[kComp].words[kWord]; }

  int Count(const PostedMessage& m) { return Posted(m); }

  void UnitActs(SimUnit& u, OwnAct act) {
    if (act == OwnAct::Footswitch) {
      writes_.ChangePreset(u, kChanged);
    } else {
      writes_.StoreEditBuffer(u, kElsewhere);
    }
  }

  // An edit of the output EQ (no preset's): its write (0xA2) comes before
  // the save's (0xA5) and the import's (0xB0) requests in the sender's
  // cycle, so the unit's act at that write reaches the editor before the
  // request that follows.
  static void EditOutputEq() {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_OutputSettings.eqGroups[0][0] = static_cast<uint16_t>(g_OutputSettings.eqGroups[0][0] ^ 1);
  }


  // The switch of a module whose page byte the unit holds from 1, other
  // than COMP.
  int OtherSwitchModule() {
    const UnitPicture u = Unit();
    for (int m : {ModuleWah, ModuleFxA, ModuleDsOd, ModuleAmp, ModuleCab, ModuleNs, ModuleEq}) {
      if (u.edit.modules[m - 1].page != 0) return m;
    }
    return 0;
  }
};

// ---- the list's pick -------------------------------------------------------------------

TEST_F(WireOrderSimTest, AnEditNotYetSentWhenTheUserPicksAnotherPresetGoesOnlyWhereTheAnswerSays) {
  struct Case {
    const char* what;
    int answer;
  };
  const Case cases[] = {
      {"save it? No: the edit goes nowhere", platform::AnswerNo},
      {"save it? Yes: the edit is stored in the preset left", platform::AnswerYes},
  };
  RunStartup();
  uint16_t value = 0x10E1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    LetTheLinkSettle();
    ASSERT_NE(SlotWord(kSelected), value);
    const uint16_t leftBefore = SlotWord(kStartPreset);
    ASSERT_NE(leftBefore, value);
    HoldTheSenderOnATempoWrite();
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      g_EditPreset.modules[kComp].words[kWord] = value;
    }
    platform::ScriptMessageAnswers({c.answer});
    PressRow(kSelected);
    const std::vector<platform::ShownMessage> asked = platform::TakeShownMessages();
    EXPECT_EQ(asked.size(), 1u) << "the question, for the edit the sender had not written yet";
    if (!asked.empty()) {
      EXPECT_EQ(asked[0].text, kSaveItQuestion);
    }
    unit_.SendHeldReplies();
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    ASSERT_EQ(u.current, kSelected);
    EXPECT_TRUE(SameRecord(u.edit, u.slots[kSelected]))
        << "the unit's edit buffer on the preset picked is its slot: " << Differences(u.edit, u.slots[kSelected]);
    EXPECT_EQ(u.slots[kStartPreset].modules[kComp].words[kWord], c.answer == platform::AnswerYes ? value : leftBefore)
        << "the preset left";
    ExpectEditCopyIsTheUnitsPreset();
    EXPECT_EQ(g_PresetModified.load(), 0);
    for (const SimBytes& p : unit_.Payloads()) {
      if (p[0] != 0x91) continue;
      uint16_t word = 0;
      std::memcpy(&word, p.data() + 1 + 4 + 2 * kWord, sizeof word);
      if (c.answer == platform::AnswerNo) {
        EXPECT_NE(word, value) << "the edit was written after the pick";
      }
    }
    ++value;
  }
}

// The user edits COMP's word, or a MERGE cell, while the sender waits; the
// unit's footswitch loads another preset before the edit goes out. The
// edit was made on the preset the unit left: it goes nowhere, and the
// editor shows the preset loaded as its slot holds it, unmodified.
TEST_F(WireOrderSimTest, AnEditNotYetSentWhenTheUnitLoadsAnotherPresetGoesNowhere) {
  struct Case {
    const char* what;
    bool cell;
  };
  const Case cases[] = {{"COMP's word", false}, {"a MERGE cell", true}};
  RunStartup();
  uint16_t value = 0x20E1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    LetTheLinkSettle();
    ASSERT_NE(SlotWord(kChanged), value);
    const int compWrites = unit_.CountFrames(0x91);
    const int cellWrites = unit_.CountFrames(0xA9);
    HoldTheSenderOnATempoWrite();
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      if (c.cell) {
        g_MergeStore.current.cells[kMergeCell].value[0] = value;
      } else {
        g_EditPreset.modules[kComp].words[kWord] = value;
      }
    }
    writes_.ChangePreset(unit_, kChanged);
    LetReceiverCatchUp();
    unit_.SendHeldReplies();
    LetTheLinkSettle();
    EXPECT_EQ(unit_.CountFrames(0x91), compWrites) << "COMP's record was written after the load";
    EXPECT_EQ(unit_.CountFrames(0xA9), cellWrites) << "a MERGE cell was written after the load";
    const UnitPicture u = Unit();
    ASSERT_EQ(u.current, kChanged);
    EXPECT_TRUE(SameRecord(u.edit, u.slots[kChanged]))
        << "the unit's edit buffer is its slot: " << Differences(u.edit, u.slots[kChanged]);
    EXPECT_EQ(u.editMerge, u.merges[kChanged]) << "the unit's MERGE data are its slot's";
    ExpectEditCopyIsTheUnitsPreset();
    EXPECT_EQ(g_PresetModified.load(), 0);
    ++value;
  }
}

// The list's road picks a preset as a read of the unit's edit buffer runs
// (the link's own read, begun between the save's end and the pick's
// request): each part of the read makes the unit's current preset the
// loaded one again. The request still asks for the preset picked, and the
// unit and the editor end on it.
TEST_F(WireOrderSimTest, APickMadeWhileTheEditBufferIsReadSelectsThePresetPicked) {
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  ASSERT_NE(Unit().current, kSelected);
  const int selections = unit_.CountFrames(0x8E);
  unit_.BeforeReply(0x87, [](const SimBytes& p) { return p.size() > 1 && p[1] == 2; },
                    [](SimUnit&) { RequestPresetSelection(kSelected); });
  MarkEditBufferUnknown(kPictureWhole);
  ASSERT_TRUE(unit_.WaitForFrames(0x8E, selections + 1));
  LetTheLinkSettle();
  unit_.ClearBeforeReply();
  const UnitPicture u = Unit();
  EXPECT_EQ(u.current, kSelected) << "the unit is not on the preset picked";
  EXPECT_EQ(g_CurrentPresetIndex.load(), kSelected);
  EXPECT_EQ(g_LoadedPresetIndex.load(), kSelected);
  ExpectEditCopyIsTheUnitsPreset();
}

// An edit not yet sent on the preset shown; the user picks another preset
// and answers "save it?" No; the unit stores its edit buffer into another
// slot just before it acts on the selection, and its store report keeps
// the edits not yet sent in its picture. The edit the user discarded never
// goes out: the unit ends on the preset picked as its slot holds it, and
// the editor shows that preset unmodified.
TEST_F(WireOrderSimTest, AnEditDiscardedAtAPickNeverGoesOutWhateverTheUnitReportsMeanwhile) {
  constexpr uint16_t kValue = 0x1357;
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  ASSERT_NE(SlotWord(kSelected), kValue);
  ASSERT_NE(SlotWord(kStartPreset), kValue);
  HoldTheSenderOnATempoWrite();
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditPreset.modules[kComp].words[kWord] = kValue;
  }
  unit_.BeforeReply(0x8E, AnyPayload, [this](SimUnit& u) { writes_.StoreEditBuffer(u, kElsewhere); });
  const size_t mark = unit_.Payloads().size();
  platform::ScriptMessageAnswers({platform::AnswerNo});
  PressRow(kSelected);
  EXPECT_EQ(platform::TakeShownMessages().size(), 1u) << "the question, for the edit not yet sent";
  unit_.SendHeldReplies();
  LetTheLinkSettle();
  const std::vector<SimBytes> payloads = unit_.Payloads();
  for (size_t i = mark; i < payloads.size(); ++i) {
    const SimBytes& p = payloads[i];
    if (p[0] != 0x91 || p.size() < 1 + 4 + 2 * kWord + 2) continue;
    uint16_t word = 0;
    std::memcpy(&word, p.data() + 1 + 4 + 2 * kWord, sizeof word);
    EXPECT_NE(word, kValue) << "the edit discarded at the pick was written after it";
  }
  const UnitPicture u = Unit();
  ASSERT_EQ(u.current, kSelected);
  EXPECT_TRUE(SameRecord(u.edit, u.slots[kSelected]))
      << "the unit's edit buffer on the preset picked is its slot: " << Differences(u.edit, u.slots[kSelected]);
  EXPECT_NE(u.slots[kElsewhere].modules[kComp].words[kWord], kValue) << "the unit stored the edit it never got";
  EXPECT_EQ(g_PresetModified.load(), 0) << "the preset picked shown modified";
  ExpectEditCopyIsTheUnitsPreset();
  unit_.ClearBeforeReply();
}

// The user presses another preset in the list, and before the editor shows
// it (the selection's request not yet sent, the sender busy; or sent and
// its answer awaited) presses the FX LOOP switch and taps the tempo through
// the window: those edits would be made on the preset left and dropped by
// the load without a word. The window takes neither; once the editor shows
// the preset picked it takes the press again.
TEST_F(WireOrderSimTest, AnEditMadeWhileAPickIsOutIsNotTaken) {
  struct Case {
    const char* what;
    bool requestSent;
  };
  const Case cases[] = {
      {"the selection's request not yet sent", false},
      {"the selection's answer awaited", true},
  };
  WindowHooks hooks;
  RunStartup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    LetTheLinkSettle();
    g_SelectedModule = ModuleFxLoop;  // the FX LOOP view shown: a press toggles its switch
    const int fxLoopWrites = unit_.CountFrames(0x9E);
    auto held = std::make_shared<std::atomic<bool>>(false);
    if (c.requestSent) {
      unit_.BeforeReply(0x8E, AnyPayload, [held](SimUnit& u) {
        u.HoldReply();
        held->store(true);
      });
    } else {
      HoldTheSenderOnATempoWrite();
    }
    PressRowInTheWindow(kSelected);
    ASSERT_TRUE(platform::TakeShownMessages().empty()) << "no question: nothing was edited";
    if (c.requestSent) {
      ASSERT_TRUE(WaitFor([held] { return held->load(); }));
    }
    PresetRecord shown;
    uint16_t globalTempo;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      shown = g_EditPreset;
      globalTempo = g_CtrlSettings.globalTempo;
    }
    PressInTheWindow(kFxLoopX, kFxLoopY);
    g_TapTempoTicks[0] = static_cast<double>(platform::TickCount()) - 437.0;  // the first tap a while ago
    {
      WindowHeld window;
      OnMainKeyDown(platform::VkSpace, false);
    }
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      EXPECT_TRUE(SameRecord(g_EditPreset, shown)) << "the window took an edit of the preset left";
      EXPECT_EQ(g_CtrlSettings.globalTempo, globalTempo) << "the window took a tap";
    }
    unit_.SendHeldReplies();
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    ASSERT_EQ(u.current, kSelected);
    EXPECT_TRUE(SameRecord(u.edit, u.slots[kSelected])) << Differences(u.edit, u.slots[kSelected]);
    EXPECT_EQ(unit_.CountFrames(0x9E), fxLoopWrites) << "FX LOOP written";
    EXPECT_EQ(g_PresetModified.load(), 0);
    ExpectEditCopyIsTheUnitsPreset();
    // The preset picked shown: the press is taken, and reaches the unit.
    PressInTheWindow(kFxLoopX, kFxLoopY);
    ASSERT_TRUE(unit_.WaitForFrames(0x9E, fxLoopWrites + 1));
    LetTheLinkSettle();
    EXPECT_NE(Unit().edit.fxLoop.enabled, u.edit.fxLoop.enabled);
    ExpectEditCopyIsTheUnitsPreset();
    unit_.ClearBeforeReply();
  }
}

// The user taps the tempo (the preset's) and presses the FX LOOP switch
// through the window:
// - while the list's "save it?" Yes save runs, the unit having stored the
//   preset left (part 1): the save's end loads the preset picked, so an
//   edit taken then would be in no preset;
// - after the sender gave up a pick the unit stalled on (it loaded the
//   preset picked, then answered nothing for a while), before the read of
//   its edit buffer that the give-up wants has begun: an edit taken then,
//   made on the preset shown, would go into the preset picked.
// The window takes no such edit, or keeps what it took on the preset it
// was made on; the unit ends on the preset picked as its slot holds it.
TEST_F(WireOrderSimTest, AnEditMadeAsTheListsSaveRunsOrAfterAPickWasGivenUpIsNotLost) {
  enum class When { YesSave, PickGivenUp };
  struct Case {
    const char* what;
    When when;
  };
  const Case cases[] = {
      {"during the list's \"save it?\" Yes save, once the unit stored", When::YesSave},
      {"after the sender gave up a pick the unit stalled on", When::PickGivenUp},
  };
  WindowHooks hooks(true);
  RunStartup();
  uint16_t value = 0x3301;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++value;
    StartFromTheStartPreset();
    LetTheLinkSettle();
    g_SelectedModule = ModuleFxLoop;  // the FX LOOP view shown: a press toggles its switch
    if (c.when == When::YesSave) {
      // An edit of the preset shown, written: the list asks "save it?".
      const int compWrites = unit_.CountFrames(0x91);
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        g_EditPreset.modules[kComp].words[kWord] = value;
      }
      ASSERT_TRUE(unit_.WaitForFrames(0x91, compWrites + 1));
      LetTheLinkSettle();
    }
    const size_t postsBefore = Posts().size();
    // The unit stalls once it has acted on a frame, its answer made, until
    // the test lets it go.
    auto stalled = std::make_shared<std::atomic<bool>>(false);
    auto goOn = std::make_shared<std::atomic<bool>>(false);
    auto stall = [stalled, goOn](SimUnit&) {
      stalled->store(true);
      WaitFor([goOn] { return goOn->load(); }, 60000);
    };
    struct LetGo {
      std::shared_ptr<std::atomic<bool>> goOn;
      ~LetGo() { goOn->store(true); }
    } letGo{goOn};  // also where the case ends early
    PresetRecord shown;
    PresetRecord taken;
    {
      // The window takes nothing meanwhile but what the test hands it: a
      // read of the link's own does not begin.
      WindowHeld window;
      if (c.when == When::YesSave) {
        // The unit stalls at part 2: it has stored part 1.
        unit_.AfterActing(0xA5, [](const SimBytes& p) { return p.size() > 3 && p[1] == kStartPreset && p[3] == 2; },
                          stall);
        platform::ScriptMessageAnswers({platform::AnswerYes});
        PressRowInTheWindow(kSelected);
        EXPECT_EQ(platform::TakeShownMessages().size(), 1u) << "the question";
        ASSERT_TRUE(WaitFor([stalled] { return stalled->load(); }));
      } else {
        // The unit loads the preset picked and stalls; the sender's wait
        // runs out soon, and it gives the pick up after its third send.
        unit_.AfterActing(0x8E, AnyPayload, [stall](SimUnit& u) {
          g_ReplyWaitMs.store(100);
          stall(u);
        });
        PressRowInTheWindow(kSelected);
        ASSERT_TRUE(platform::TakeShownMessages().empty()) << "no question: nothing was edited";
        // The give-up wants the read of the edit buffer.
        ASSERT_TRUE(WaitFor([] { return EditBufferReadWanted(); }));
        g_ReplyWaitMs.store(kTestReplyWaitMs);
      }
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        shown = g_EditPreset;
      }
      PressInTheWindow(kFxLoopX, kFxLoopY);
      g_TapTempoTicks[0] = static_cast<double>(platform::TickCount()) - 437.0;  // the first tap a while ago
      OnMainKeyDown(platform::VkSpace, false);
      std::lock_guard<StateMutex> lock(g_StateMutex);
      taken = g_EditPreset;
    }
    goOn->store(true);
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    const PresetRecord& left = u.slots[kStartPreset];
    if (taken.tempo != shown.tempo) {
      EXPECT_EQ(left.tempo, taken.tempo) << "the window took a tap that the preset it was made on does not keep";
    }
    if (taken.fxLoop.enabled != shown.fxLoop.enabled) {
      EXPECT_EQ(left.fxLoop.enabled, taken.fxLoop.enabled)
          << "the window took a press that the preset it was made on does not keep";
    }
    ASSERT_EQ(u.current, kSelected);
    EXPECT_TRUE(SameRecord(u.edit, u.slots[kSelected]))
        << "the unit's edit buffer on the preset picked is its slot: " << Differences(u.edit, u.slots[kSelected]);
    if (c.when == When::YesSave) {
      EXPECT_EQ(left.modules[kComp].words[kWord], value) << "the save stored the edit";
      const std::vector<PostedMessage> posts = Posts();
      for (size_t i = postsBefore; i < posts.size(); ++i) {
        EXPECT_NE(posts[i].message, static_cast<uint32_t>(LinkMsgChainFailed)) << posts[i].w << " " << posts[i].l;
      }
    }
    EXPECT_EQ(g_PresetModified.load(), 0);
    ExpectEditCopyIsTheUnitsPreset();
    unit_.ClearBeforeReply();
  }
}

// ---- the save waits for the edits the user saw ------------------------------------------

TEST_F(WireOrderSimTest, ASaveStartedWhileAWriteWaitsForItsAnswerStoresTheLaterEdit) {
  constexpr int kSlot = 160;
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  // The unit holds its answer to the first COMP write until the save has
  // begun.
  auto held = std::make_shared<std::atomic<bool>>(false);
  unit_.BeforeReply(0x91, AnyPayload, [held](SimUnit& u) {
    u.HoldReply();
    held->store(true);
  });
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditPreset.modules[kComp].words[kWord] = 0x0505;
  }
  ASSERT_TRUE(WaitFor([held] { return held->load(); }));
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditPreset.modules[kComp].words[kWord] = 0x0A0A;
  }
  const int downs = g_SyncHookCounts.waitCursorDowns.load();
  ASSERT_TRUE(BeginPresetSave(kSlot));
  unit_.SendHeldReplies();
  ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
  LetTheLinkSettle();
  EXPECT_EQ(SlotWord(kSlot), 0x0A0A) << "the slot holds the edit the user saw when saving";
  for (const PostedMessage& m : Posts()) EXPECT_NE(m.message, static_cast<uint32_t>(LinkMsgChainFailed));
  ExpectTheSlotsMergeRowsAreTheUnits(kSlot, "the saved slot");
  ExpectEditCopyIsTheUnitsPreset();
}

TEST_F(WireOrderSimTest, ASaveRightAfterTwoVolWordsChangedAtOnceStoresBoth) {
  constexpr int kSlot = 161;
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  const UnitPicture before = Unit();
  const ModuleRecord& vol = before.edit.modules[ModuleVol - 1];
  const uint16_t w1 = static_cast<uint16_t>((vol.words[1] + 17) & 0xFF);
  const uint16_t w2 = static_cast<uint16_t>((vol.words[2] + 29) & 0xFF);
  // The two words change while the sender waits, and the save begins then.
  HoldTheSenderOnATempoWrite();
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditPreset.modules[ModuleVol - 1].words[1] = w1;
    g_EditPreset.modules[ModuleVol - 1].words[2] = w2;
  }
  const int downs = g_SyncHookCounts.waitCursorDowns.load();
  ASSERT_TRUE(BeginPresetSave(kSlot));
  unit_.SendHeldReplies();
  ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
  LetTheLinkSettle();
  const UnitPicture u = Unit();
  EXPECT_EQ(u.slots[kSlot].modules[ModuleVol - 1].words[1], w1);
  EXPECT_EQ(u.slots[kSlot].modules[ModuleVol - 1].words[2], w2);
  for (const PostedMessage& m : Posts()) {
    EXPECT_NE(m.message, static_cast<uint32_t>(LinkMsgChainFailed)) << m.w << " " << m.l;
  }
  ExpectEditCopyIsTheUnitsPreset();
}

// ---- a frame that stores asks what the unit did since its job began ---------------------

// The user saves preset kStartPreset into a slot while the sender waits
// (with an edit not yet sent, and without); the unit makes another preset
// current (a footswitch, or a store of its edit buffer into another slot)
// and its report reaches the editor; then part 1 would go, and the unit
// would store that preset in the slot. Part 1 does not go: the slot keeps
// what it held, and the save ends with the notice of a preset changed on
// the unit. Between later parts the unit has stored already and the later
// parts store nothing: the save goes on and succeeds, the slot holding the
// preset the user saved.
TEST_F(WireOrderSimTest, APresetTheUnitMakesCurrentBeforeTheSaveStoresIsNotStored) {
  struct Case {
    const char* what;
    OwnAct act;
    bool unsentEdit;  // the user's COMP edit, not yet sent when the save began
    int beforePart;   // the unit's report reaches the editor before this part goes out
  };
  const Case cases[] = {
      {"a footswitch before part 1", OwnAct::Footswitch, false, 1},
      {"a footswitch before part 1, an edit not yet sent", OwnAct::Footswitch, true, 1},
      {"a store before part 1", OwnAct::StoreElsewhere, false, 1},
      {"a store before part 1, an edit not yet sent", OwnAct::StoreElsewhere, true, 1},
      {"a footswitch before part 2", OwnAct::Footswitch, false, 2},
      {"a store before part 4", OwnAct::StoreElsewhere, false, 4},
  };
  RunStartup();
  int slot = 170;
  uint16_t value = 0x2301;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++slot;
    ++value;
    StartFromTheStartPreset();
    LetTheLinkSettle();
    const UnitPicture before = Unit();
    PresetRecord saved = before.edit;
    if (c.unsentEdit) saved.modules[kComp].words[kWord] = value;
    ASSERT_FALSE(SameRecord(before.slots[slot], saved));
    const PostedMessage changed{LinkMsgChainFailed, ChainSave, kChainPresetChanged};
    const int changedBefore = Count(changed);
    const size_t postsBefore = Posts().size();
    const int savesBefore = unit_.CountFrames(0xA5);
    const int downs = g_SyncHookCounts.waitCursorDowns.load();
    if (c.beforePart == 1) {
      HoldTheSenderOnATempoWrite();
      if (c.unsentEdit) {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        g_EditPreset.modules[kComp].words[kWord] = value;
      }
      ASSERT_TRUE(BeginPresetSave(slot));
      UnitActs(unit_, c.act);
      LetReceiverCatchUp();
      unit_.SendHeldReplies();
    } else {
      unit_.BeforeReply(0xA5, [slot, part = c.beforePart - 1](const SimBytes& p) {
        return p.size() > 3 && p[1] == slot && p[3] == part;
      }, [](SimUnit&) { EditOutputEq(); });
      unit_.BeforeReply(0xA2, AnyPayload, [this, act = c.act](SimUnit& u) { UnitActs(u, act); });
      ASSERT_TRUE(BeginPresetSave(slot));
    }
    ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    const bool stored = c.beforePart > 1;
    EXPECT_EQ(Count(changed), changedBefore + (stored ? 0 : 1)) << "the notice of a preset changed on the unit";
    int failures = 0;
    const std::vector<PostedMessage> posts = Posts();
    for (size_t i = postsBefore; i < posts.size(); ++i) failures += posts[i].message == LinkMsgChainFailed ? 1 : 0;
    EXPECT_EQ(failures, stored ? 0 : 1) << "no other notice";
    if (stored) {
      EXPECT_TRUE(SameRecord(u.slots[slot], saved)) << "the saved preset: " << Differences(u.slots[slot], saved);
      EXPECT_EQ(u.merges[slot], before.editMerge);
    } else {
      EXPECT_EQ(unit_.CountFrames(0xA5), savesBefore) << "a part of the save went out";
      EXPECT_TRUE(SameRecord(u.slots[slot], before.slots[slot]))
          << "the slot keeps what it held: " << Differences(u.slots[slot], before.slots[slot]);
      EXPECT_EQ(u.merges[slot], before.merges[slot]);
    }
    ExpectTheSlotsMergeRowsAreTheUnits(slot, "the slot saved into");
    ExpectEditCopyIsTheUnitsPreset();
    unit_.ClearBeforeReply();
  }
}

// The unit took part 1 of a save and stored the preset the user saved, but
// its answer is lost (or late); its footswitch then loads another preset,
// and the report reaches the editor before the sender repeats the request.
// The repeat would store that preset in the slot: it does not go out. What
// the slot holds decides, as on every road: it holds the preset the user
// saved, so the save succeeded, with no notice (a retry would store the
// preset the unit loaded over it). Where the unit then stored the preset
// it loaded into that slot, the slot holds another preset: the notice of a
// preset changed on the unit. Either way the editor's bank slot is what
// the unit holds.
TEST_F(WireOrderSimTest, APart1WhoseAnswerWasLostIsJudgedByWhatTheSlotHolds) {
  struct Case {
    const char* what;
    bool lost;          // the answer to part 1 is lost; else it comes late
    bool storedOverIt;  // the unit stores the preset it loaded into the slot
  };
  const Case cases[] = {
      {"the answer to part 1 lost", true, false},
      {"the answer to part 1 late", false, false},
      {"the answer to part 1 lost, the unit then stores the preset it loaded into the slot", true, true},
  };
  RunStartup();
  int slot = 180;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++slot;
    StartFromTheStartPreset();
    LetTheLinkSettle();
    const UnitPicture before = Unit();
    ASSERT_FALSE(SameRecord(before.slots[slot], before.edit));
    ASSERT_FALSE(SameRecord(before.slots[kChanged], before.edit));
    auto acted = std::make_shared<std::atomic<bool>>(false);
    unit_.AfterActing(0xA5, [slot](const SimBytes& p) { return p.size() > 3 && p[1] == slot && p[3] == 1; },
                      [this, c, slot, acted](SimUnit& u) {
                        writes_.ChangePreset(u, kChanged);
                        if (c.storedOverIt) writes_.StoreEditBuffer(u, slot);
                        if (c.lost) {
                          u.DropReplies(1);
                        } else {
                          u.HoldReply();
                        }
                        acted->store(true);
                      });
    // The slot read that follows runs with the generous reply wait again.
    unit_.BeforeReply(0x88, AnyPayload, [](SimUnit&) { g_ReplyWaitMs.store(kTestReplyWaitMs); });
    const size_t postsBefore = Posts().size();
    const int partOnes = PartOnesSent(slot);
    const int downs = g_SyncHookCounts.waitCursorDowns.load();
    ASSERT_TRUE(BeginPresetSave(slot));
    ASSERT_TRUE(WaitFor([acted] { return acted->load(); }));
    LetReceiverCatchUp();
    // The report has reached the editor: the sender's wait for the answer
    // runs out now.
    g_ReplyWaitMs.store(100);
    ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
    g_ReplyWaitMs.store(kTestReplyWaitMs);
    unit_.SendHeldReplies();
    LetTheLinkSettle();
    EXPECT_EQ(PartOnesSent(slot), partOnes + 1) << "part 1 went out again";
    const UnitPicture u = Unit();
    std::vector<PostedMessage> failures;
    const std::vector<PostedMessage> posts = Posts();
    for (size_t i = postsBefore; i < posts.size(); ++i) {
      if (posts[i].message == LinkMsgChainFailed) failures.push_back(posts[i]);
    }
    if (c.storedOverIt) {
      EXPECT_TRUE(SameRecord(u.slots[slot], u.slots[kChanged]))
          << "the slot holds the preset the unit stored: " << Differences(u.slots[slot], u.slots[kChanged]);
      ASSERT_EQ(failures.size(), 1u) << "one notice";
      EXPECT_EQ(failures[0], (PostedMessage{LinkMsgChainFailed, ChainSave, kChainPresetChanged}))
          << "the notice of a preset changed on the unit";
    } else {
      EXPECT_TRUE(SameRecord(u.slots[slot], before.edit))
          << "the slot holds what part 1 stored: " << Differences(u.slots[slot], before.edit);
      EXPECT_EQ(u.merges[slot], before.editMerge);
      EXPECT_TRUE(failures.empty()) << "a notice of a failed save (cause " << failures[0].l
                                    << ") for a slot that holds the preset saved";
    }
    ExpectTheSlotsMergeRowsAreTheUnits(slot, "the slot saved into");
    ExpectEditCopyIsTheUnitsPreset();
    unit_.ClearBeforeReply();
  }
}

// A one-preset import writes the unit's edit buffer chunk by chunk. After
// the unit acknowledged a chunk, and before the next goes out (the sender
// waits for another write's answer), the unit makes another preset current
// and its report reaches the editor: the next chunk would go into that
// preset. It does not go out; the import is written again from chunk 1 and
// ends whole in the unit's edit buffer.
TEST_F(WireOrderSimTest, AnImportsNextChunkAfterTheUnitMadeAnotherPresetCurrentDoesNotGoOut) {
  struct Case {
    const char* what;
    OwnAct act;
    int beforeChunk;
  };
  const Case cases[] = {
      {"a footswitch before chunk 3", OwnAct::Footswitch, 3},
      {"a footswitch before chunk 5, the record written", OwnAct::Footswitch, 5},
      {"a store before chunk 7", OwnAct::StoreElsewhere, 7},
  };
  RunStartup();
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++round;
    StartFromTheStartPreset();
    LetTheLinkSettle();
    const SimBytes merge = Pattern(kMergeFlatSize, 40 + round);
    PresetRecord imported;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      imported = StageImportOfBankPreset(kImportedFrom, merge);
    }
    // The acknowledgement of the chunk before is held until the output
    // EQ's write: the unit sends it, then acts, then answers that write.
    auto held = std::make_shared<std::atomic<bool>>(false);
    unit_.BeforeReply(0xB0, ByteIs(3, c.beforeChunk - 1), [held](SimUnit& u) {
      u.HoldReply();
      held->store(true);
    });
    unit_.BeforeReply(0xA2, AnyPayload, [this, act = c.act](SimUnit& u) {
      u.SendHeldReplies();
      UnitActs(u, act);
    });
    const size_t mark = unit_.Payloads().size();
    const int dones = Count({LinkMsgBulkDone, 1, 0});
    ASSERT_TRUE(BeginBulkTransfer());
    ASSERT_TRUE(WaitFor([held] { return held->load(); }));
    EditOutputEq();
    ASSERT_TRUE(WaitFor([&] { return Count({LinkMsgBulkDone, 1, 0}) == dones + 1; }));
    LetTheLinkSettle();
    const std::vector<SimBytes> payloads = unit_.Payloads();
    size_t act = mark;
    while (act < payloads.size() && payloads[act][0] != 0xA2) ++act;
    ASSERT_LT(act, payloads.size()) << "the output EQ's write";
    size_t next = act + 1;
    while (next < payloads.size() && payloads[next][0] != 0xB0) ++next;
    ASSERT_LT(next, payloads.size());
    EXPECT_EQ(payloads[next][3], 1) << "the chunk after the unit's act";
    const UnitPicture u = Unit();
    EXPECT_TRUE(SameRecord(u.edit, imported)) << "the unit's edit buffer is the imported preset: "
                                               << Differences(u.edit, imported);
    EXPECT_EQ(u.editMerge, merge) << "the unit's MERGE data are the imported ones";
    ExpectEditCopyIsTheUnitsPreset();
    unit_.ClearBeforeReply();
  }
}

// ---- an edit during a one-preset import ----------------------------------------------

enum class ImportEdit { MergeCellAsChunk1Comes, MergeCellAfterChunk1, SwitchBeforeChunk3, TempoTapBeforeChunk2 };

TEST_F(WireOrderSimTest, AnEditMadeWhileAnImportWritesTheEditBufferGoesNowhere) {
  struct Case {
    const char* what;
    ImportEdit edit;
  };
  const Case cases[] = {
      {"a MERGE cell edited as the unit gets chunk 1", ImportEdit::MergeCellAsChunk1Comes},
      {"a MERGE cell edited after the unit acted on chunk 1", ImportEdit::MergeCellAfterChunk1},
      {"a switch turned before the unit gets chunk 3", ImportEdit::SwitchBeforeChunk3},
      {"the tempo tapped before the unit gets chunk 2", ImportEdit::TempoTapBeforeChunk2},
  };
  RunStartup();
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++round;
    StartFromTheStartPreset();
    LetTheLinkSettle();
    const SimBytes merge = Pattern(kMergeFlatSize, 70 + round);
    PresetRecord imported;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      imported = StageImportOfBankPreset(kImportedFrom, merge, true);
    }
    const int module = OtherSwitchModule();
    ASSERT_NE(module, 0);
    auto editCell = [](SimUnit&) {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      MergeCell& cell = g_MergeStore.current.cells[kMergeCell];
      cell.value[0] = static_cast<uint16_t>(cell.value[0] + 0x111);
    };
    switch (c.edit) {
      case ImportEdit::MergeCellAsChunk1Comes: unit_.BeforeReply(0xB0, ByteIs(3, 1), editCell); break;
      case ImportEdit::MergeCellAfterChunk1: unit_.AfterActing(0xB0, ByteIs(3, 1), editCell); break;
      case ImportEdit::SwitchBeforeChunk3:
        unit_.BeforeReply(0xB0, ByteIs(3, 3), [module](SimUnit&) { TurnSwitchInTheEditor(module); });
        break;
      case ImportEdit::TempoTapBeforeChunk2:
        unit_.BeforeReply(0xB0, ByteIs(3, 2), [](SimUnit&) {
          std::lock_guard<StateMutex> lock(g_StateMutex);
          SetTempo(static_cast<uint16_t>(g_EditPreset.tempo == 900 ? 950 : 900), 0, 0);
        });
        break;
    }
    const int dones = Count({LinkMsgBulkDone, 1, 0});
    ASSERT_TRUE(BeginBulkTransfer());
    ASSERT_TRUE(WaitFor([&] { return Count({LinkMsgBulkDone, 1, 0}) == dones + 1; }));
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    EXPECT_TRUE(SameRecord(u.edit, imported)) << "the unit's edit buffer is the imported preset: "
                                               << Differences(u.edit, imported);
    EXPECT_EQ(u.editMerge, merge) << "the unit's MERGE data are the imported ones";
    ExpectEditCopyIsTheUnitsPreset();
    EXPECT_EQ(g_PresetModified.load(), 1) << "the imported preset is no slot's";

    // A save into the loaded slot stores what the editor shows.
    PresetRecord shown;
    MergeRecord shownMerge;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      shown = g_EditPreset;
      shownMerge = g_MergeStore.current;
    }
    const int downs = g_SyncHookCounts.waitCursorDowns.load();
    ASSERT_TRUE(BeginPresetSave(kStartPreset));
    ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
    LetTheLinkSettle();
    const UnitPicture saved = Unit();
    PresetRecord slot = saved.slots[kStartPreset];
    LowerModelPageBytes(&slot);
    EXPECT_TRUE(SamePresetAsEditCopy(saved.slots[kStartPreset], shown)) << Differences(slot, shown);
    EXPECT_EQ(std::memcmp(saved.merges[kStartPreset].data(), shownMerge.Bytes(), kMergeDataSize), 0)
        << "the slot's MERGE data are those the editor showed";
    for (const PostedMessage& m : Posts()) EXPECT_NE(m.message, static_cast<uint32_t>(LinkMsgChainFailed));
    ExpectTheSlotsMergeRowsAreTheUnits(kStartPreset, "the saved slot");
    unit_.ClearBeforeReply();
  }
}

// ---- a knob on the unit beside the user's edit of the same record ----------------------

// The unit reports a knob of COMP turned while the user's edit of another
// COMP word waits: still unsent (the sender busy elsewhere), or written and
// not yet answered (the unit turned the knob just before it acted on the
// write, which carries the whole record and so the knob's old value). The
// unit takes the user's write after its knob: the editor shows what it
// holds then, and the user's edit is on the unit.
TEST_F(WireOrderSimTest, AKnobOnTheUnitKeepsTheUsersEditOfTheSameRecord) {
  constexpr int kKnob = 5;
  RunStartup();
  for (bool written : {false, true}) {
    SCOPED_TRACE(written ? "the user's write on its way" : "the user's edit not yet sent");
    StartFromTheStartPreset();
    LetTheLinkSettle();
    const UnitPicture before = Unit();
    const uint16_t edited = static_cast<uint16_t>(before.edit.modules[kComp].words[kWord] + 3);
    const uint16_t knob = static_cast<uint16_t>(before.edit.modules[kComp].words[kKnob] + 5);
    if (written) {
      unit_.BeforeReply(0x91, AnyPayload, [this, knob](SimUnit& u) { writes_.TurnKnob(u, kComp, kKnob, knob); });
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        g_EditPreset.modules[kComp].words[kWord] = edited;
      }
    } else {
      HoldTheSenderOnATempoWrite();
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        g_EditPreset.modules[kComp].words[kWord] = edited;
      }
      writes_.TurnKnob(unit_, kComp, kKnob, knob);
      LetReceiverCatchUp();
      unit_.SendHeldReplies();
    }
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    EXPECT_EQ(u.edit.modules[kComp].words[kWord], edited) << "the user's edit on the unit";
    EXPECT_EQ(u.edit.modules[kComp].words[kKnob], written ? before.edit.modules[kComp].words[kKnob] : knob)
        << "the knob on the unit";
    ExpectEditCopyIsTheUnitsPreset();
    unit_.ClearBeforeReply();
  }
}

}  // namespace
