// What the unit holds, the editor knows, against the simulated unit with its
// own edit buffer:
// - the user's own edits made around a read of the unit's edit buffer (before
//   it begins, while part 1, 2 or 4 is on its way) reach the unit and stay
//   in the edit copy;
// - a knob turned on the unit around its act on a selection is kept where
//   the unit keeps it;
// - a save is judged by the record and the MERGE data the unit stored, and
//   the bank's slot holds both, whatever the unit did around the store; a
//   save on which the unit did nothing reads nothing more;
// - a store the unit reports (0x25) has its slot's MERGE data read back,
//   whatever the editor held as current then (during the start-up's read,
//   a selection's answer, a MERGE write, a one-preset import's MERGE
//   chunks);
// - a VOL report during a read changes only the words it carries;
// - the list's "save it?" road: the selection goes on only after the save
//   happened; a save that did not happen (or could not start) leaves the
//   list on the loaded preset, the user told why;
// - a read the link wants while a nested loop runs waits: a save confirmed
//   there starts.
// At the end of each case the edit copy is the unit's edit buffer and one
// switch turned then changes only that switch on the unit.

#include "sim/own_reads_fixture.h"

namespace {

// ---- the user's edits around a read of the edit buffer ---------------------------

struct EditAroundReadCase {
  const char* what;
  int part;        // the read's part on its way when the user edits; 0: before it begins
  bool assignment; // the pedal's mode (the record's part 4), else a module's switch (part 1)
};

// The read of the unit's edit buffer that the link asks for keeps the
// user's edit, wherever it falls: the unit gets it and the edit copy shows
// it; the next switch turned writes nothing old back.
TEST_F(OwnReadsSimTest, AUsersEditAroundAReadOfTheEditBufferIsKeptOnBothSides) {
  const EditAroundReadCase cases[] = {
      {"a switch turned before the read begins", 0, false},
      {"a switch turned while part 1 is read", 1, false},
      {"a switch turned while part 2 is read", 2, false},
      {"a switch turned while part 4 is read", 4, false},
      {"the pedal's mode changed before the read begins", 0, true},
      {"the pedal's mode changed while part 2 is read", 2, true},
      {"the pedal's mode changed while part 4 is read", 4, true},
  };
  RunStartup();
  for (const EditAroundReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    const int module = SwitchModule();
    ASSERT_NE(module, 0);
    const UnitPicture before = Unit();
    const bool assignment = c.assignment;
    auto edit = [module, assignment] {
      if (!assignment) {
        TurnSwitchInTheEditor(module);
        return;
      }
      std::lock_guard<StateMutex> lock(g_StateMutex);
      g_EditPreset.expAssign.mode[0] = g_EditPreset.expAssign.mode[0] != 0 ? 0 : 1;
    };
    const int reads = unit_.CountFrames(0x87);
    if (c.part == 0) {
      edit();
    } else {
      unit_.BeforeReply(0x87, ByteIs(1, c.part), [edit](SimUnit&) { edit(); });
    }
    MarkEditBufferUnknown(kPictureWhole);
    ASSERT_TRUE(unit_.WaitForFrames(0x87, reads + 8));  // a whole read at least
    LetTheLinkSettle();
    PresetRecord expected = before.edit;
    if (assignment) {
      expected.expAssign.mode[0] = expected.expAssign.mode[0] != 0 ? 0 : 1;
    } else {
      expected.modules[module - 1].enabled = expected.modules[module - 1].enabled != 0 ? 0 : 1;
    }
    EXPECT_TRUE(SameRecord(Unit().edit, expected)) << "the unit's edit buffer: " << Differences(Unit().edit, expected);
    ExpectEditCopyIsTheUnitsPreset();
    ExpectOneSwitchChangesOnlyThatSwitch();
    unit_.ClearBeforeReply();
  }
}

// The export's read of the unit's current preset ends at its record (part
// 4): a switch the user turns while it runs, whose write may still wait for
// its answer when part 4 comes, reaches the unit and stays in the edit copy.
TEST_F(OwnReadsSimTest, AUsersEditDuringTheExportsReadIsKeptOnBothSides) {
  RunStartup();
  for (int round = 0; round < 6; ++round) {
    const int part = 3 + round % 2;
    SCOPED_TRACE("a switch turned while part " + std::to_string(part) + " of the export's read is on its way");
    StartFromTheStartPreset();
    const int module = SwitchModule();
    ASSERT_NE(module, 0);
    const UnitPicture before = Unit();
    unit_.BeforeReply(0x87, ByteIs(1, part), [module](SimUnit&) {
      TurnSwitchInTheEditor(module);
    });
    const PostedMessage read{LinkMsgExportPresets, 0, 0};
    const int readsBefore = Posted(read);
    ASSERT_TRUE(BeginPresetExport());
    ASSERT_TRUE(WaitFor([&] { return Posted(read) == readsBefore + 1; }));
    {
      WindowHeld window;
      OnExportPresets(0, 0);  // the window's part: nothing selected to write
    }
    platform::TakeShownMessages();
    LetTheLinkSettle();
    PresetRecord expected = before.edit;
    expected.modules[module - 1].enabled = expected.modules[module - 1].enabled != 0 ? 0 : 1;
    EXPECT_TRUE(SameRecord(Unit().edit, expected)) << "the unit's edit buffer: " << Differences(Unit().edit, expected);
    ExpectEditCopyIsTheUnitsPreset();
    unit_.ClearBeforeReply();
  }
}

// ---- a knob turned on the unit around a selection ----------------------------------

// The unit loads the selected preset and a knob is turned on it before the
// unit answers: the knob stays, in the unit and in the edit copy. A knob
// turned before the unit loaded the preset went with the old preset.
TEST_F(OwnReadsSimTest, AKnobAroundTheUnitsActOnASelectionIsWhereTheUnitKeepsIt) {
  struct Case {
    const char* what;
    bool afterActing;
  };
  const Case cases[] = {{"a knob after the unit loaded the selected preset", true},
                        {"a knob before the unit loaded it", false}};
  RunStartup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    auto knob = [this](SimUnit& u) { writes_.TurnKnob(u, kKnobModule, kKnobWord, kKnobValue); };
    if (c.afterActing) {
      unit_.AfterActing(0x8E, [](const SimBytes&) { return true; }, knob);
    } else {
      unit_.BeforeReply(0x8E, [](const SimBytes&) { return true; }, knob);
    }
    const int selections = unit_.CountFrames(0x8E);
    Select(kSelected);
    ASSERT_TRUE(unit_.WaitForFrames(0x8E, selections + 1));
    LetTheUnitsActsArrive();
    LetTheLinkSettle();
    EXPECT_EQ(Unit().current, kSelected);
    const uint16_t onUnit = Unit().edit.modules[kKnobModule].words[kKnobWord];
    if (c.afterActing) {
      EXPECT_EQ(onUnit, kKnobValue) << "the knob on the unit";
    } else {
      EXPECT_NE(onUnit, kKnobValue) << "the selected preset as its slot holds it";
    }
    ExpectEditCopyIsTheUnitsPreset();
    ExpectOneSwitchChangesOnlyThatSwitch();
    unit_.ClearBeforeReply();
  }
}

// ---- what a save stored ------------------------------------------------------------

enum class SaveAct {
  Nothing,
  TwoFootswitches,       // another preset loaded before the store, a third after it
  ReloadBeforeStore,     // the edited preset loaded again before the store
  KnobAfterStore,        // a knob turned after the store
  TempoBeforeStore,      // the preset tempo changed on the unit before the store
  TempoAfterStore,       // ... after it
  AssignmentBeforeStore, // a pedal's assignment changed on the unit before the store
  CtrlAfterStore,        // a CTRL switch changed on the unit after the store
  UserSwitchAfterStore,  // the user turns a switch in the editor after the store
  // The unit's edit buffer unlike the edit copy before the save (as a
  // transfer the unit stopped answering leaves it: a model and the MERGE
  // data), then the user turns that module's switch after the store.
  UnlikeBufferThenUserSwitchAfterStore,
  // ... then a knob turned on the unit after it answered the store: not the
  // cause.
  UnlikeBufferThenKnobAfterStore,
};

struct SaveCase {
  const char* what;
  bool mergeEdited;  // the user edited a MERGE cell before saving
  SaveAct act;
  bool succeeds;
};

// The save succeeds exactly when the unit's slot holds the record and the
// MERGE data the user saved; the bank slot's record and MERGE rows are what
// the unit stored. Where the unit did nothing, nothing is read back.
TEST_F(OwnReadsSimTest, ASaveIsJudgedByTheRecordAndTheMergeDataTheUnitStored) {
  const SaveCase cases[] = {
      {"a MERGE cell edited, nothing else", true, SaveAct::Nothing, true},
      {"a footswitch before the store and another after it", false, SaveAct::TwoFootswitches, false},
      {"a MERGE cell edited, then the edited preset reloaded before the store", true, SaveAct::ReloadBeforeStore,
       false},
      {"a MERGE cell edited, a knob after the store", true, SaveAct::KnobAfterStore, true},
      {"the preset tempo changed on the unit before the store", false, SaveAct::TempoBeforeStore, false},
      {"the preset tempo changed on the unit after the store", false, SaveAct::TempoAfterStore, true},
      {"a pedal's assignment changed on the unit before the store", false, SaveAct::AssignmentBeforeStore, false},
      {"a CTRL switch changed on the unit after the store", true, SaveAct::CtrlAfterStore, true},
      {"the user turns a switch in the editor after the store", false, SaveAct::UserSwitchAfterStore, true},
      {"the unit's edit buffer unlike the edit copy, a switch turned in the editor after the store", false,
       SaveAct::UnlikeBufferThenUserSwitchAfterStore, false},
      {"the unit's edit buffer unlike the edit copy, a knob turned on the unit after the store", false,
       SaveAct::UnlikeBufferThenKnobAfterStore, false},
  };
  RunStartup();
  int slot = 150;
  uint16_t delta = 0;
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    slot += 2;
    StartFromTheStartPreset();
    if (c.mergeEdited) UserEditsMergeCell(++delta);
    const std::u16string name = u"Saved " + std::u16string(1, static_cast<char16_t>(u'A' + slot % 26));
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      SetPresetName(&g_EditPreset, name);
      SetPresetName(&g_DevicePreset, name);
    }
    const UnitPicture start = Unit();
    auto partOne = [slot](const SimBytes& p) { return p.size() > 3 && p[1] == slot && p[3] == 1; };
    const uint16_t tempo = static_cast<uint16_t>(start.edit.tempo == 1200 ? 1300 : 1200);
    switch (c.act) {
      case SaveAct::Nothing: break;
      case SaveAct::TwoFootswitches:
        unit_.BeforeReply(0xA5, partOne, [this](SimUnit& u) { writes_.ChangePreset(u, kChanged); });
        unit_.AfterActing(0xA5, partOne, [this](SimUnit& u) { writes_.ChangePreset(u, kSelected); });
        break;
      case SaveAct::ReloadBeforeStore:
        unit_.BeforeReply(0xA5, partOne, [this](SimUnit& u) { writes_.ChangePreset(u, kStartPreset); });
        break;
      case SaveAct::KnobAfterStore:
        unit_.AfterActing(0xA5, partOne,
                          [this](SimUnit& u) { writes_.TurnKnob(u, kKnobModule, kKnobWord, kKnobValue); });
        break;
      case SaveAct::TempoBeforeStore:
        unit_.BeforeReply(0xA5, partOne, [this, tempo](SimUnit& u) { writes_.SetPresetTempo(u, tempo); });
        break;
      case SaveAct::TempoAfterStore:
        unit_.AfterActing(0xA5, partOne, [this, tempo](SimUnit& u) { writes_.SetPresetTempo(u, tempo); });
        break;
      case SaveAct::AssignmentBeforeStore:
        unit_.BeforeReply(0xA5, partOne, [this, &start](SimUnit& u) {
          const ExpAssignment& a = start.edit.expAssign;
          writes_.SetAssignment(u, 1, a.target[1], a.param[1], a.listRow[1], a.mode[1] != 0 ? 0 : 1);
        });
        break;
      case SaveAct::UnlikeBufferThenUserSwitchAfterStore:
      case SaveAct::UnlikeBufferThenKnobAfterStore: {
        const int module = SwitchModule();
        {
          std::unique_lock<std::mutex> lock = writes_.Lock();
          SimWriteMemory& m = writes_.Memory();
          uint8_t& model = m.edit.modules[module - 1].model;  // from 1
          model = model == 1 ? 2 : 1;
          m.editMerge[g_MergeRowOffsets[0]] ^= 0x5A;
        }
        if (c.act == SaveAct::UnlikeBufferThenKnobAfterStore) {
          // Once its answer to part 1 has gone: as the unit gets part 2.
          unit_.BeforeReply(0xA5, [slot](const SimBytes& p) { return p.size() > 3 && p[1] == slot && p[3] == 2; },
                            [this](SimUnit& u) { writes_.TurnKnob(u, kKnobModule, kKnobWord, kKnobValue); });
          break;
        }
        unit_.BeforeReply(0xA5, [slot](const SimBytes& p) { return p.size() > 3 && p[1] == slot && p[3] == 2; },
                          [module](SimUnit&) {
                            TurnSwitchInTheEditor(module);
                          });
        break;
      }
      case SaveAct::UserSwitchAfterStore:
        unit_.BeforeReply(0xA5, [slot](const SimBytes& p) { return p.size() > 3 && p[1] == slot && p[3] == 2; },
                          [module = SwitchModule()](SimUnit&) {
                            TurnSwitchInTheEditor(module);
                          });
        break;
      case SaveAct::CtrlAfterStore:
        unit_.AfterActing(0xA5, partOne, [this, &start](SimUnit& u) {
          writes_.SetCtrlSwitch(u, 2, start.edit.ctrl.switchOption[2] != 0 ? 0 : 1, 3, 4);
        });
        break;
    }
    // A failure names its cause: a preset the unit made current during the
    // save, an edit made on the unit (no preset made current) before it
    // stored, or, where the unit did nothing before it stored, its edit
    // buffer unlike what the editor showed.
    const bool editedOnUnit = c.act == SaveAct::TempoBeforeStore || c.act == SaveAct::AssignmentBeforeStore;
    const bool notAsShown = c.act == SaveAct::UnlikeBufferThenUserSwitchAfterStore ||
                            c.act == SaveAct::UnlikeBufferThenKnobAfterStore;
    const intptr_t cause = notAsShown                                             ? kChainNotAsShown
                           : editedOnUnit                                        ? kChainEditedOnUnit
                                                                                 : kChainPresetChanged;
    const PostedMessage failed{LinkMsgChainFailed, ChainSave, cause};
    const int failedBefore = Posted(failed);
    const int bankReads = unit_.CountFrames(0x88);
    const int downsBefore = g_SyncHookCounts.waitCursorDowns.load();
    ASSERT_TRUE(BeginPresetSave(slot));
    ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downsBefore; }));
    LetTheUnitsActsArrive();
    LetTheLinkSettle();
    EXPECT_EQ(Posted(failed), failedBefore + (c.succeeds ? 0 : 1)) << "the save's notice";
    const UnitPicture u = Unit();
    PresetRecord saved = start.edit;
    SetPresetName(&saved, name);
    EXPECT_EQ(SameRecord(u.slots[slot], saved) && u.merges[slot] == start.editMerge, c.succeeds)
        << "what the unit stored";
    ExpectTheSlotsMergeRowsAreTheUnits(slot, "the saved slot");
    if (c.act == SaveAct::Nothing) {
      EXPECT_EQ(unit_.CountFrames(0x88), bankReads) << "a save on which the unit did nothing read something back";
    }
    ExpectEditCopyIsTheUnitsPreset();
    ExpectOneSwitchChangesOnlyThatSwitch();
    unit_.ClearBeforeReply();
  }
}

// ---- a store the unit reports ---------------------------------------------------

// A store into slot kElsewhere while the editor's current MERGE data are
// not the unit's edit buffer's: the slot's MERGE rows are read back.
TEST_F(OwnReadsSimTest, AStoreDuringTheStartupsReadHasItsSlotsMergeDataReadBack) {
  unit_.BeforeReply(0x87, ByteIs(1, 2), [this](SimUnit& u) { writes_.StoreEditBuffer(u, kElsewhere); });
  RunStartup();
  ASSERT_EQ(Unit().current, kElsewhere) << "the unit never stored";
  LetTheLinkSettle();
  ExpectTheSlotsMergeRowsAreTheUnits(kElsewhere, "the slot stored during the start-up");
  ExpectEditCopyIsTheUnitsPreset();
}

enum class StoreDuring { Selection, MergeWrite, ImportMergeChunk };

TEST_F(OwnReadsSimTest, AStoreTheUnitReportsHasItsSlotsMergeDataReadBack) {
  struct Case {
    const char* what;
    StoreDuring during;
  };
  const Case cases[] = {
      {"the unit stores after it acted on a selection, before its answer", StoreDuring::Selection},
      {"the unit stores before it acts on a MERGE write", StoreDuring::MergeWrite},
      {"the unit stores between a one-preset import's MERGE chunks", StoreDuring::ImportMergeChunk},
  };
  RunStartup();
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++round;
    StartFromTheStartPreset();
    auto store = [this](SimUnit& u) { writes_.StoreEditBuffer(u, kElsewhere); };
    auto any = [](const SimBytes&) { return true; };
    switch (c.during) {
      case StoreDuring::Selection: {
        unit_.AfterActing(0x8E, any, store);
        const int selections = unit_.CountFrames(0x8E);
        Select(kSelected);
        ASSERT_TRUE(unit_.WaitForFrames(0x8E, selections + 1));
        break;
      }
      case StoreDuring::MergeWrite: {
        unit_.BeforeReply(0xA9, any, store);
        UserEditsMergeCell(static_cast<uint16_t>(round * 11));
        break;
      }
      case StoreDuring::ImportMergeChunk: {
        unit_.BeforeReply(0xB0, ByteIs(3, 6), store);
        const SimBytes merge = Pattern(kMergeFlatSize, round);
        {
          std::lock_guard<StateMutex> lock(g_StateMutex);
          StageImportOfBankPreset(kImportedFrom, merge);
        }
        const PostedMessage done{LinkMsgBulkDone, 1, 0};
        const int doneBefore = Posted(done);
        ASSERT_TRUE(BeginBulkTransfer());
        ASSERT_TRUE(WaitFor([&] { return Posted(done) == doneBefore + 1; }));
        break;
      }
    }
    LetTheLinkSettle();
    ExpectTheSlotsMergeRowsAreTheUnits(kElsewhere, "the slot the unit stored into");
    ExpectEditCopyIsTheUnitsPreset();
    unit_.ClearBeforeReply();
  }
}

// ---- the VOL report ---------------------------------------------------------------

// The unit's VOL report carries the switch and words 0 .. 3; a read of the
// edit buffer under way takes those and keeps the rest of VOL as read.
TEST_F(OwnReadsSimTest, AVolumeReportDuringAReadChangesOnlyTheWordsItCarries) {
  RunStartup();
  StartFromTheStartPreset();
  {
    // The edit copy's VOL words beyond 3 unlike the unit's (as after a
    // preset the editor did not know the unit loaded).
    std::lock_guard<StateMutex> lock(g_StateMutex);
    for (PresetRecord* p : {&g_EditPreset, &g_DevicePreset}) p->modules[ModuleVol - 1].words[10] ^= 0x55;
  }
  unit_.BeforeReply(0x87, ByteIs(1, 4), [this](SimUnit& u) { writes_.SetVolume(u, 1, 60, 2, 3, 4); });
  const int reads = unit_.CountFrames(0x87);
  MarkEditBufferUnknown(kPictureWhole);
  ASSERT_TRUE(unit_.WaitForFrames(0x87, reads + 8));
  LetTheLinkSettle();
  EXPECT_EQ(Unit().edit.modules[ModuleVol - 1].words[0], 60);
  ExpectEditCopyIsTheUnitsPreset();
}

// ---- the list's "save it?" road ----------------------------------------------------

enum class ListSave { Succeeds, SucceedsWithAKnobAfterTheStore, FailsOnTheUnit, UnitStopsAnswering, CannotStart };

// The user picks another preset while the current one is modified and
// answers Yes: the selection goes on once the save has succeeded, and only
// then; a save the unit's reload undid, or one that could not start,
// selects nothing and leaves the list on the loaded preset, with its notice.
TEST_F(OwnReadsSimTest, TheListsSelectionGoesOnOnlyAfterTheSaveItAskedFor) {
  struct Case {
    const char* what;
    ListSave how;
  };
  const Case cases[] = {
      {"the save succeeds", ListSave::Succeeds},
      {"the save succeeds, a knob turned on the unit after the store", ListSave::SucceedsWithAKnobAfterTheStore},
      {"the unit reloads the edited preset before it stores", ListSave::FailsOnTheUnit},
      {"the link is taken when the user says Yes", ListSave::CannotStart},
      // The unit stored at part 1: the slot is read from it afterwards.
      {"the unit stops answering the save at part 3", ListSave::UnitStopsAnswering},
  };
  RunStartup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    const int module = SwitchModule();
    ASSERT_NE(module, 0);
    TurnSwitchInTheEditor(module);  // the user's edit, written to the unit
    LetCyclesPass();
    ASSERT_EQ(g_PresetModified.load(), 1);
    const UnitPicture edited = Unit();
    if (c.how == ListSave::FailsOnTheUnit) {
      unit_.BeforeReply(0xA5, ByteIs(3, 1), [this](SimUnit& u) { writes_.ChangePreset(u, kStartPreset); });
    }
    if (c.how == ListSave::UnitStopsAnswering) {
      writes_.StopSaveAtPart(3);
      unit_.BeforeReply(0xA5, ByteIs(3, 3), [](SimUnit&) { ShortenWaits(); });
    }
    if (c.how == ListSave::SucceedsWithAKnobAfterTheStore) {
      unit_.AfterActing(0xA5, ByteIs(3, 1),
                        [this](SimUnit& u) { writes_.TurnKnob(u, kKnobModule, kKnobWord, kKnobValue); });
    }
    const PostedMessage timedOut{LinkMsgChainFailed, ChainSave, kChainTimedOut};
    const PostedMessage changed{LinkMsgChainFailed, ChainSave, kChainPresetChanged};
    const int failuresBefore = Posted(timedOut) + Posted(changed);
    // A chain holds the link when the user answers (the link's own read).
    if (c.how == ListSave::CannotStart) {
      ASSERT_TRUE(ChainStart(ChainSlotRead));
    }
    unit_.ClearRecords();
    platform::ScriptMessageAnswers({platform::AnswerYes});
    {
      // The window takes the save's end once the test has seen it: the read
      // back of the slot after a save the unit stopped answering begins on
      // its thread, with generous waits again.
      WindowHeld window;
      PressRow(kSelected);
      const std::vector<platform::ShownMessage> asked = platform::TakeShownMessages();
      ASSERT_GE(asked.size(), 1u);
      EXPECT_EQ(asked[0].text, u"The current preset data has been modified, would you like to save it?");
      if (c.how == ListSave::CannotStart) {
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].text, kMsgSaveLinkTaken);
        EndChainDone(ChainSlotRead);
      } else if (c.how == ListSave::UnitStopsAnswering) {
        ASSERT_TRUE(WaitFor([&] { return Posted(timedOut) + Posted(changed) == failuresBefore + 1; }));
        OnChainFailed(ChainSave, kChainTimedOut);  // the main window's handling of the message
        writes_.StopSaveAtPart(0);
        GenerousWaits();
      } else {
        ASSERT_TRUE(unit_.WaitForFrames(0xA5, 4));
      }
    }
    LetTheUnitsActsArrive();
    LetTheLinkSettle();
    // The frames: the save's four parts, and a selection only after them.
    std::vector<int> codes;
    for (const SimBytes& p : unit_.Payloads()) {
      if (p[0] == 0xA5 || p[0] == 0x8E) codes.push_back(p[0]);
    }
    const std::vector<int> saveThenSelect = {0xA5, 0xA5, 0xA5, 0xA5, 0x8E};
    const std::vector<int> saveOnly = {0xA5, 0xA5, 0xA5, 0xA5};
    const UnitPicture u = Unit();
    const bool fails = c.how == ListSave::FailsOnTheUnit || c.how == ListSave::UnitStopsAnswering;
    EXPECT_EQ(Posted(timedOut) + Posted(changed), failuresBefore + (fails ? 1 : 0)) << "the save's notices";
    switch (c.how) {
      case ListSave::Succeeds:
      case ListSave::SucceedsWithAKnobAfterTheStore:
        EXPECT_EQ(codes, saveThenSelect);
        EXPECT_EQ(u.current, kSelected);
        EXPECT_TRUE(SameRecord(u.slots[kStartPreset], edited.edit)) << Differences(u.slots[kStartPreset], edited.edit);
        break;
      case ListSave::UnitStopsAnswering:
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x8E), 0) << "the selection went on";
        EXPECT_EQ(u.current, kStartPreset);
        EXPECT_EQ(g_CurrentPresetIndex.load(), kStartPreset) << "the list's current preset";
        // The save said it failed, but the unit had stored the edit: read
        // from the slot, the preset is no longer modified against it.
        ExpectTheSlotsMergeRowsAreTheUnits(kStartPreset, "the slot the unfinished save stored in");
        EXPECT_TRUE(SameRecord(u.slots[kStartPreset], edited.edit)) << Differences(u.slots[kStartPreset], edited.edit);
        EXPECT_EQ(g_PresetModified.load(), 0);
        break;
      case ListSave::FailsOnTheUnit:
        EXPECT_EQ(codes, saveOnly);
        EXPECT_EQ(u.current, kStartPreset);
        EXPECT_EQ(g_CurrentPresetIndex.load(), kStartPreset) << "the list's current preset";
        break;
      case ListSave::CannotStart:
        EXPECT_TRUE(codes.empty());
        EXPECT_EQ(u.current, kStartPreset);
        EXPECT_TRUE(SameRecord(u.edit, edited.edit)) << "the unsaved edits are kept";
        EXPECT_EQ(g_CurrentPresetIndex.load(), kStartPreset) << "the list's current preset";
        EXPECT_EQ(g_PresetModified.load(), 1);
        break;
    }
    ExpectEditCopyIsTheUnitsPreset();
    unit_.ClearBeforeReply();
  }
}

// ---- a read the link wants while a nested loop runs ------------------------------

// The link wants a read while a message box (or any nested loop of the
// window's) is open: the read waits, so a save the user confirms there
// starts. The save relies on the edit buffer the read wants: it reads it
// within its own chain, once it has stored.
TEST_F(OwnReadsSimTest, AReadWantedInsideANestedLoopWaitsAndTheSaveConfirmedThereStarts) {
  RunStartup();
  StartFromTheStartPreset();
  const int reads = unit_.CountFrames(0x87);
  const int downsBefore = g_SyncHookCounts.waitCursorDowns.load();
  {
    platform::NestedLoopScope box;
    MarkEditBufferUnknown(kPictureWhole);
    EXPECT_EQ(g_ActiveChain.load(), ChainNone) << "a read began inside the nested loop";
    ASSERT_TRUE(BeginPresetSave(170)) << "the save confirmed in the nested loop did not start";
  }
  ASSERT_TRUE(unit_.WaitForFrames(0xA5, 4));
  ASSERT_TRUE(unit_.WaitForFrames(0x87, reads + 8)) << "the read wanted never came";
  LetTheLinkSettle();
  EXPECT_EQ(g_SyncHookCounts.waitCursorDowns.load(), downsBefore + 1);  // the save's, its read within
  ExpectTheSlotsMergeRowsAreTheUnits(170, "the saved slot");
  ExpectEditCopyIsTheUnitsPreset();
}

}  // namespace
