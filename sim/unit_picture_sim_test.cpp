// What the editor knows of the unit follows one set of rules on every road,
// against the simulated unit with its own edit buffer:
// - the modified mark counts the MERGE data: a MERGE cell the user edited
//   that a read of the edit buffer found on the unit, one the unit took
//   into a preset it had just loaded, one edited on the unit after a save's
//   store, each leaves the preset modified, and a press on another preset
//   asks "save it?";
// - a switch turned in the editor just before the unit reports a store
//   (during a save, during a read) is kept on both sides;
// - a write of a module whose model or page byte the unit holds as 0
//   raises that byte to 1: the preset stays marked wherever a picture
//   settles the mark afterwards (a store the unit reports before it acts on
//   the write, a read of the edit buffer after it), and a press on another
//   preset asks;
// - a one-preset import cut at a MERGE chunk leaves nothing assumed: a save
//   then (plain, or the list's "save it?" road) succeeds only where the unit
//   stored what the editor showed, the bank's MERGE rows of the slot are the
//   unit's, and an export of the slot carries the unit's data;
// - the list's "save it?" road, judged by reading back, goes on to a preset
//   that is not marked modified;
// - a drag in the editor does not hold a read of the edit buffer, nor a
//   save, for its length: each ends while the drag goes on, and every value
//   ends on both sides;
// - TONE CAP switched on without an active capture is switched off in the
//   editor alone, the same on every road: the edit copy is the unit's edit
//   buffer but for that, which the unit is not told and which marks
//   nothing modified;
// - the TONE CAP learning mode the editor derives from its capture slot is
//   no edit: neither the unit's store nor a save has it written;
// - MERGE data the start-up did not read (no pedal in MERGE mode) are read
//   once a pedal enters MERGE mode, and not before; a save of them
//   succeeds only where the slot holds what the editor showed.

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/text_codec.h"
#include "editor/editor_hooks.h"
#include "files/files_entry.h"
#include "files/mo_file.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/main_window.h"
#include "sim/own_reads_fixture.h"
#include "sim/preset_file_entries.h"
#include "tests/support/file_test_support.h"

namespace {

constexpr char16_t kSaveItQuestion[] = u"The current preset data has been modified, would you like to save it?";
// The Export button (design coordinates).
constexpr int kExportX = 940, kToolbarY = 56;

class UnitPictureSimTest : public OwnReadsSimTest {
 protected:
  void SetUp() override {
    OwnReadsSimTest::SetUp();
    ResetEditorHooks();
    g_EditorHooks.exportPresets = ExportSelectedPresets;
    platform::TakeChooserTitles();
  }
  void TearDown() override {
    OwnReadsSimTest::TearDown();
    platform::StopChooserScript();
    ResetEditorHooks();
  }

  // The user presses preset row's row (another than the loaded one) and
  // answers No if asked to save: whether the question came. The selection
  // has ended when it returns.
  bool PressAsksToSave(int row) {
    const int selections = unit_.CountFrames(0x8E);
    platform::ScriptMessageAnswers({platform::AnswerNo});
    PressRow(row);
    bool asked = false;
    for (const platform::ShownMessage& m : platform::TakeShownMessages()) asked = asked || m.text == kSaveItQuestion;
    EXPECT_TRUE(unit_.WaitForFrames(0x8E, selections + 1)) << "the selection";
    LetTheLinkSettle();
    return asked;
  }

  // The MERGE cell the unit's edit buffer holds (flat form), as a cell.
  MergeCell UnitCell(int cell) {
    const UnitPicture u = Unit();
    MergeCell c;
    std::memcpy(&c, u.editMerge.data() + cell * kMergeCellSize, sizeof c);
    return c;
  }

  // Requests of part 1 of the read of the current preset the unit got.
  int ReadsBegun() {
    int n = 0;
    for (const SimBytes& p : unit_.Payloads()) n += p[0] == 0x87 && p.size() > 1 && p[1] == 1 ? 1 : 0;
    return n;
  }

  // The export of slot s into a file (its row pressed, the Export button,
  // the file chosen, the main window's handling of the link's message):
  // the MERGE entry of the file written, empty when it has none.
  SimBytes ExportedMerge(int s) {
    // A name of the form the import takes (no file is written under another).
    const std::string path = dir_.Path("05B-slot" + std::to_string(s) + ".mo");
    platform::ScriptChooserAnswers({{Utf8ToUtf16(path)}});
    platform::ScriptMessageAnswers({});
    PressRow(s);
    const PostedMessage read{LinkMsgExportPresets, 0, 0};
    const int readsBefore = Posted(read);
    {
      WindowHeld window;
      OnMainLButtonDown(kExportX, kToolbarY);
      OnMainLButtonUp(kExportX, kToolbarY);
    }
    EXPECT_TRUE(WaitFor([&] { return Posted(read) == readsBefore + 1; })) << "the export's read";
    {
      WindowHeld window;
      OnExportPresets(0, 0);
    }
    for (const platform::ShownMessage& m : platform::TakeShownMessages()) {
      ADD_FAILURE() << "notice: " << Utf16ToUtf8(m.text);
    }
    MoFile file;
    if (!file.Load(path)) {
      ADD_FAILURE() << "no file written";
      return {};
    }
    const PresetFileEntries entries = FindPresetFileEntries(file);
    if (entries.merge < 0) return {};
    SimBytes merge(kMergeFlatSize);
    EXPECT_TRUE(file.CopyPayload(static_cast<uint32_t>(entries.merge), merge.data(), kMergeFlatSize));
    return merge;
  }

  ScratchFolder dir_;
};

bool SameMergeData(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, kMergeDataSize) == 0; }

// ---- the modified mark counts the MERGE data ------------------------------------------

enum class MergeEdit {
  UserThenRead,            // the user edits a cell, then the edit buffer is read
  UserThenReadCut,         // the same, the unit silent from the read's first MERGE part on
  FootswitchBeforeTheWrite, // the unit loads another preset just before it acts on that cell's write
  UnitAfterTheSavesStore,  // the unit edits a cell after it stored the preset into its own slot
};

TEST_F(UnitPictureSimTest, AMergeEditTheUnitHoldsLeavesThePresetModified) {
  struct Case {
    const char* what;
    MergeEdit edit;
  };
  const Case cases[] = {
      {"a MERGE cell edited in the editor, then a read of the edit buffer", MergeEdit::UserThenRead},
      {"a MERGE cell edited in the editor, then a read of the edit buffer the unit leaves before its MERGE "
       "parts",
       MergeEdit::UserThenReadCut},
      {"a footswitch just before the unit acts on the user's MERGE write", MergeEdit::FootswitchBeforeTheWrite},
      {"a MERGE cell edited on the unit after a save's store", MergeEdit::UnitAfterTheSavesStore},
  };
  RunStartup();
  uint16_t delta = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    ASSERT_NE(Unit().edit.expAssign.mode[0] | Unit().edit.expAssign.mode[1], 0) << "a preset with MERGE data";
    delta = static_cast<uint16_t>(delta + 7);
    int preset = kStartPreset;
    switch (c.edit) {
      case MergeEdit::UserThenRead: {
        UserEditsMergeCell(delta);
        const int reads = ReadsBegun();
        MarkEditBufferUnknown(kPictureWhole);
        ASSERT_TRUE(unit_.WaitUntil([&](const SimUnit&) { return ReadsBegun() > reads; }));
        break;
      }
      case MergeEdit::UserThenReadCut: {
        // The read's record settles the mark; its MERGE parts never come.
        UserEditsMergeCell(delta);
        LetTheLinkSettle();
        const int reads = ReadsBegun();
        unit_.BeforeReply(0x87, [](const SimBytes& p) { return p.size() > 1 && p[1] == 5; }, [](SimUnit& u) {
          u.SetSilent(true);
          ShortenWaits();
        });
        MarkEditBufferUnknown(kPictureWhole);
        ASSERT_TRUE(unit_.WaitUntil([&](const SimUnit&) { return ReadsBegun() > reads; }));
        ASSERT_TRUE(unit_.WaitUntil([](const SimUnit& u) {
          for (const SimBytes& p : u.Payloads()) {
            if (p[0] == 0x87 && p.size() > 1 && p[1] == 5) return true;
          }
          return false;
        }));
        ASSERT_TRUE(WaitFor([] { return g_ActiveChain.load() != ChainEditRead; }));
        unit_.SetSilent(false);
        GenerousWaits();
        break;
      }
      case MergeEdit::FootswitchBeforeTheWrite:
        preset = kChanged;
        unit_.BeforeReply(0xA9, [](const SimBytes&) { return true; },
                          [this](SimUnit& u) { writes_.ChangePreset(u, kChanged); });
        UserEditsMergeCell(delta);
        break;
      case MergeEdit::UnitAfterTheSavesStore: {
        MergeCell cell = UnitCell(kMergeCell);
        cell.value[1] = static_cast<uint16_t>(cell.value[1] + delta);
        cell.flags = static_cast<uint16_t>(cell.flags | 2);
        unit_.AfterActing(0xA5, ByteIs(3, 1), [this, cell](SimUnit& u) {
          writes_.EditMergeCell(u, 0, kMergeCell, cell);
        });
        const int downs = g_SyncHookCounts.waitCursorDowns.load();
        ASSERT_TRUE(BeginPresetSave(kStartPreset));
        ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
        LetTheUnitsActsArrive();
        break;
      }
    }
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    ASSERT_EQ(u.current, preset);
    EXPECT_FALSE(SameMergeData(u.editMerge.data(), u.merges[preset].data())) << "the unit's MERGE data as its slot's";
    ExpectEditCopyIsTheUnitsPreset();
    EXPECT_TRUE(PressAsksToSave(kSelected)) << "the MERGE edit was dropped without a word";
    unit_.ClearBeforeReply();
  }
}

// A knob turned on the unit marks the preset modified whatever page byte
// its report carries (a page byte of 0 is page 0).
TEST_F(UnitPictureSimTest, AKnobOnTheUnitMarksThePresetWhateverItsPageByte) {
  RunStartup();
  StartFromTheStartPreset();
  int module = -1;
  {
    const UnitPicture u = Unit();
    for (int m = 0; m < ModuleToneCap - 1 && module < 0; ++m) {
      if (u.edit.modules[m].page == 0) module = m;
    }
  }
  ASSERT_GE(module, 0) << "no module of the preset with a page byte of 0";
  const uint16_t value = static_cast<uint16_t>(Unit().edit.modules[module].words[1] ^ 0x15);
  unit_.Later(1, [this, module, value](SimUnit& u) { writes_.TurnKnob(u, module, 1, value); });
  LetTheUnitsActsArrive();
  LetTheLinkSettle();
  ExpectEditCopyIsTheUnitsPreset();
  EXPECT_TRUE(PressAsksToSave(kSelected)) << "the knob was dropped without a word";
}

// The unit acts on a part of a read of its edit buffer, then edits its
// edit buffer, then answers: that answer carries the bytes of before the
// edit, which the edit copy takes anyway.
TEST_F(UnitPictureSimTest, AnEditTheUnitMakesAfterBuildingAReadsAnswerStays) {
  enum class Edit { Knob, Volume, MergeCell };
  struct Case {
    const char* what;
    bool exportRead;
    int part;  // the part of the read whose answer the edit follows
    Edit edit;
  };
  const Case cases[] = {
      {"a knob after the unit acted on part 1 of a read of its edit buffer", false, 1, Edit::Knob},
      {"the VOL pedal after it acted on part 3 (VOL's record)", false, 3, Edit::Volume},
      {"a MERGE cell after it acted on part 5 (its first MERGE part)", false, 5, Edit::MergeCell},
      {"a knob after it acted on part 1 of the export's read", true, 1, Edit::Knob},
  };
  RunStartup();
  uint16_t delta = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    delta = static_cast<uint16_t>(delta + 9);
    MergeCell cell = UnitCell(kMergeCell);
    cell.value[2] = static_cast<uint16_t>(cell.value[2] + delta);
    const Edit edit = c.edit;
    unit_.AfterActing(0x87, ByteIs(1, c.part), [this, edit, cell](SimUnit& u) {
      switch (edit) {
        case Edit::Knob: writes_.TurnKnob(u, kKnobModule, kKnobWord, kKnobValue); break;
        case Edit::Volume: writes_.SetVolume(u, 1, 77, 5, 6, 7); break;
        case Edit::MergeCell: writes_.EditMergeCell(u, 0, kMergeCell, cell); break;
      }
    });
    const int downs = g_SyncHookCounts.waitCursorDowns.load();
    if (c.exportRead) {
      const PostedMessage read{LinkMsgExportPresets, 0, 0};
      const int readsBefore = Posted(read);
      ASSERT_TRUE(BeginPresetExport());
      ASSERT_TRUE(WaitFor([&] { return Posted(read) == readsBefore + 1; }));
      {
        WindowHeld window;
        OnExportPresets(0, 0);  // the window's part: nothing selected to write
      }
      platform::TakeShownMessages();
    } else {
      MarkEditBufferUnknown(kPictureWhole);
      ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
    }
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    switch (c.edit) {
      case Edit::Knob: EXPECT_EQ(u.edit.modules[kKnobModule].words[kKnobWord], kKnobValue); break;
      case Edit::Volume: EXPECT_EQ(u.edit.modules[ModuleVol - 1].words[0], 77); break;
      case Edit::MergeCell: EXPECT_EQ(std::memcmp(&cell, UnitCell(kMergeCell).value, sizeof cell), 0); break;
    }
    ExpectEditCopyIsTheUnitsPreset();
    unit_.ClearBeforeReply();
  }
}

// The unit acts on a request and answers nothing: the editor does not
// assume either way what it did, and once the unit answers again (the
// user's next job, answered to its end) its edit buffer is read.
TEST_F(UnitPictureSimTest, ARequestTheUnitNeverAnsweredLeavesNothingAssumed) {
  enum class Unanswered { Selection, SwitchWrite };
  struct Case {
    const char* what;
    Unanswered request;
  };
  const Case cases[] = {{"the selection of another preset", Unanswered::Selection},
                        {"the write of a switch turned in the editor", Unanswered::SwitchWrite}};
  RunStartup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    const int module = SwitchModule();
    ASSERT_NE(module, 0);
    const int code = c.request == Unanswered::Selection ? 0x8E : 0x90 + module - 1;
    unit_.BeforeReply(code, [](const SimBytes&) { return true; }, [](SimUnit& u) {
      u.SetSilent(true);
      ShortenWaits();
    });
    const int sends = unit_.CountFrames(code);
    if (c.request == Unanswered::Selection) {
      Select(kSelected);
    } else {
      TurnSwitchInTheEditor(module);
    }
    // The sender sends it three times, then gives it up.
    ASSERT_TRUE(unit_.WaitForFrames(code, sends + kSendsPerRequest));
    ASSERT_TRUE(WaitFor([] { return g_AwaitingReply.load() == 0 && !platform::IsBusy(); }));
    ASSERT_TRUE(WaitForLinkAtRest());
    unit_.SetSilent(false);
    GenerousWaits();
    // The unit answers again: a factory reset the user starts.
    const int resets = unit_.CountFrames(0xAF);
    ASSERT_TRUE(BeginFactoryReset());
    ASSERT_TRUE(unit_.WaitForFrames(0xAF, resets + 1));
    LetTheLinkSettle();
    ExpectEditCopyIsTheUnitsPreset();
    unit_.ClearBeforeReply();
  }
}

// ---- a switch turned just before the unit reports a store ------------------------------

TEST_F(UnitPictureSimTest, ASwitchTurnedJustBeforeAStoreReportIsKeptOnBothSides) {
  struct Case {
    const char* what;
    int code;  // the frame the unit is answering when the user turns it and the unit stores
    int part;
  };
  const Case cases[] = {
      {"during a save, before its part 2 is answered", 0xA5, 2},
      {"during a read of the edit buffer, before its part 2 is answered", 0x87, 2},
  };
  RunStartup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    const int module = SwitchModule();
    ASSERT_NE(module, 0);
    const UnitPicture before = Unit();
    const size_t partByte = c.code == 0xA5 ? 3 : 1;
    unit_.BeforeReply(c.code, ByteIs(partByte, c.part), [this, module](SimUnit& u) {
      TurnSwitchInTheEditor(module);
      writes_.StoreEditBuffer(u, kElsewhere);
    });
    const int downs = g_SyncHookCounts.waitCursorDowns.load();
    if (c.code == 0xA5) {
      ASSERT_TRUE(BeginPresetSave(160));
    } else {
      MarkEditBufferUnknown(kPictureWhole);
    }
    ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
    LetTheLinkSettle();
    ASSERT_EQ(Unit().current, kElsewhere) << "the unit never stored";
    PresetRecord expected = before.edit;
    expected.modules[module - 1].enabled = expected.modules[module - 1].enabled != 0 ? 0 : 1;
    const UnitPicture u = Unit();
    EXPECT_EQ(u.edit.modules[module - 1].enabled, expected.modules[module - 1].enabled) << "the switch on the unit";
    ExpectEditCopyIsTheUnitsPreset();
    ExpectTheSlotsMergeRowsAreTheUnits(kElsewhere, "the slot the unit stored into");
    unit_.ClearBeforeReply();
  }
}

// ---- a module whose model or page byte the unit holds as 0 ----------------------------

// A write of a module's record carries its model and page bytes from 1, so
// the unit's edit buffer holds 1 where its slot holds 0 once the user's
// write of that module has reached it, whatever the switch ends as (turned
// and turned back). Wherever a picture settles the mark afterwards, the
// preset stays marked and a press on another preset asks first.
TEST_F(UnitPictureSimTest, AWriteThatRaisesAByteOfZeroLeavesThePresetModified) {
  enum class Road { StoreBeforeTheWrite, ReadAfterTheWrites };
  struct Case {
    const char* what;
    Road road;
    bool model;  // the model byte held as 0 (else the page byte)
  };
  const Case cases[] = {
      {"a page byte of 0: the switch turned back in the editor and the edit buffer stored by the unit before it "
       "acts on the switch's write",
       Road::StoreBeforeTheWrite, false},
      {"a page byte of 0: the switch turned and turned back, then a read of the edit buffer",
       Road::ReadAfterTheWrites, false},
      {"a model byte of 0: the switch turned and turned back, then a read of the edit buffer",
       Road::ReadAfterTheWrites, true},
  };
  RunStartup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    int module = 0;
    {
      const UnitPicture u = Unit();
      for (int m : {ModuleComp, ModuleWah, ModuleFxA, ModuleDsOd, ModuleAmp, ModuleCab}) {
        if (module == 0 && (c.model || u.edit.modules[m - 1].page == 0)) module = m;
      }
      if (c.model) {
        // The unit's preset with that module's model byte 0, stored in its
        // own slot.
        PresetRecord preset = u.edit;
        preset.modules[module - 1].model = 0;
        writes_.StorePreset(unit_, kStartPreset, preset);
        LetTheLinkSettle();
        ExpectEditCopyIsTheUnitsPreset();
      }
    }
    ASSERT_NE(module, 0) << "no module whose page byte the unit holds as 0";
    const int code = 0x90 + module - 1;
    const int writes = unit_.CountFrames(code);
    int preset = kStartPreset;
    if (c.road == Road::StoreBeforeTheWrite) {
      preset = kElsewhere;
      unit_.BeforeReply(code, [](const SimBytes&) { return true; }, [this, module](SimUnit& u) {
        TurnSwitchInTheEditor(module);
        writes_.StoreEditBuffer(u, kElsewhere);
      });
      TurnSwitchInTheEditor(module);
      ASSERT_TRUE(unit_.WaitForFrames(code, writes + 1));
    } else {
      TurnSwitchInTheEditor(module);
      ASSERT_TRUE(unit_.WaitForFrames(code, writes + 1));
      LetCyclesPass();
      TurnSwitchInTheEditor(module);
      ASSERT_TRUE(unit_.WaitForFrames(code, writes + 2));
      LetTheLinkSettle();
      const int reads = ReadsBegun();
      MarkEditBufferUnknown(kPictureWhole);
      ASSERT_TRUE(unit_.WaitUntil([&](const SimUnit&) { return ReadsBegun() > reads; }));
    }
    LetTheLinkSettle();
    unit_.ClearBeforeReply();
    const UnitPicture u = Unit();
    ASSERT_EQ(u.current, preset);
    EXPECT_EQ(u.edit.modules[module - 1].enabled, u.slots[preset].modules[module - 1].enabled) << "the switch";
    EXPECT_FALSE(SameRecord(u.edit, u.slots[preset])) << "the unit's edit buffer as its slot";
    ExpectEditCopyIsTheUnitsPreset();
    EXPECT_EQ(g_PresetModified.load(), 1) << "the mark";
    EXPECT_TRUE(PressAsksToSave(kSelected)) << "the unit's edit buffer was dropped without a word";
  }
}

// ---- an import cut at a MERGE chunk, then a save ------------------------------------

TEST_F(UnitPictureSimTest, AnImportCutAtAMergeChunkLeavesNothingASaveAssumes) {
  struct Case {
    int chunk;      // the MERGE chunk (5 .. 8) whose answers are lost
    bool listRoad;  // the save through the preset list's "save it?" road
  };
  std::vector<Case> cases;
  for (int chunk = 5; chunk <= 8; ++chunk) {
    cases.push_back({chunk, false});
    cases.push_back({chunk, true});
  }
  RunStartup();
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("the answers to MERGE chunk " + std::to_string(c.chunk) + " lost, then " +
                 (c.listRoad ? "the list's save-it road" : "a save"));
    ++round;
    StartFromTheStartPreset();
    const SimBytes merge = Pattern(kMergeFlatSize, 40 + round);
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      StageImportOfBankPreset(kImportedFrom, merge, true);
    }
    // The unit takes the chunk, but its answer is lost (a chunk is sent
    // once): the import ends unfinished. A box of the window's stays open
    // meanwhile, so no read of the link's own comes before the save.
    unit_.BeforeReply(0xB0, ByteIs(3, c.chunk), [](SimUnit& u) {
      u.DropReplies(1);
      ShortenWaits();
    });
    const PostedMessage cut{LinkMsgBulkDone, 0, kChainTimedOut};
    // The unit does nothing of its own: a save that fails says the unit
    // held other data than the editor showed.
    const PostedMessage saveFailed{LinkMsgChainFailed, ChainSave, kChainNotAsShown};
    const int cutsBefore = Posted(cut);
    const int failuresBefore = Posted(saveFailed);
    MergeRecord shown;
    {
      platform::NestedLoopScope box;
      ASSERT_TRUE(BeginBulkTransfer());
      ASSERT_TRUE(WaitFor([&] { return Posted(cut) == cutsBefore + 1; }));
      GenerousWaits();
      ASSERT_TRUE(WaitFor([] { return !platform::IsBusy(); }));
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        shown = g_MergeStore.current;
      }
      const int downs = g_SyncHookCounts.waitCursorDowns.load();
      if (c.listRoad) {
        platform::ScriptMessageAnswers({platform::AnswerYes});
        PressRow(kSelected);
        const std::vector<platform::ShownMessage> asked = platform::TakeShownMessages();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0].text, kSaveItQuestion);
      } else {
        ASSERT_TRUE(BeginPresetSave(kStartPreset));
      }
      ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
    }
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    const bool stored = SameMergeData(u.merges[kStartPreset].data(), shown.Bytes());
    EXPECT_EQ(Posted(saveFailed), failuresBefore + (stored ? 0 : 1))
        << "a save is a success exactly where the unit stored the MERGE data the editor showed";
    if (c.listRoad) {
      EXPECT_EQ(u.current, stored ? kSelected : kStartPreset) << "where the list went on";
    }
    ExpectTheSlotsMergeRowsAreTheUnits(kStartPreset, "the saved slot");
    ExpectEditCopyIsTheUnitsPreset();
    const SimBytes exported = ExportedMerge(kStartPreset);
    ASSERT_EQ(exported.size(), static_cast<size_t>(kMergeFlatSize)) << "no MERGE data in the file";
    EXPECT_TRUE(SameMergeData(exported.data(), Unit().merges[kStartPreset].data())) << "the file's MERGE data";
    unit_.ClearBeforeReply();
  }
}

// ---- the list's "save it?" road judged by reading back ---------------------------------

TEST_F(UnitPictureSimTest, TheListsRoadJudgedByReadingBackGoesOnToAnUnmarkedPreset) {
  RunStartup();
  StartFromTheStartPreset();
  const int module = SwitchModule();
  ASSERT_NE(module, 0);
  TurnSwitchInTheEditor(module);
  LetCyclesPass();
  // A knob on the unit after the store: the save is judged by reading back.
  unit_.AfterActing(0xA5, ByteIs(3, 1), [this](SimUnit& u) { writes_.TurnKnob(u, kKnobModule, kKnobWord, kKnobValue); });
  const int bankReads = unit_.CountFrames(0x88);
  const int selections = unit_.CountFrames(0x8E);
  platform::ScriptMessageAnswers({platform::AnswerYes});
  PressRow(kSelected);
  ASSERT_TRUE(unit_.WaitForFrames(0x8E, selections + 1)) << "the selection never went on";
  LetTheUnitsActsArrive();
  LetTheLinkSettle();
  platform::TakeShownMessages();
  EXPECT_GT(unit_.CountFrames(0x88), bankReads) << "the save was not judged by reading back";
  EXPECT_EQ(Unit().current, kSelected);
  ExpectEditCopyIsTheUnitsPreset();
  EXPECT_FALSE(PressAsksToSave(kChanged)) << "the preset the list went on to was marked modified";
}

// ---- a drag while a read or a save runs ------------------------------------------------

enum class DuringDrag { ReadOfTheEditBuffer, Save };

TEST_F(UnitPictureSimTest, ADragHoldsNeitherAReadNorASaveForItsLength) {
  struct Case {
    const char* what;
    DuringDrag job;
  };
  const Case cases[] = {{"a read of the edit buffer", DuringDrag::ReadOfTheEditBuffer},
                        {"a save", DuringDrag::Save}};
  constexpr int kWord = 3;
  constexpr int kMaxSteps = 10000;  // the drag ends at the latest then
  RunStartup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    // The unit does nothing of its own: a save that fails says the unit
    // held other data than the editor showed.
    const PostedMessage saveFailed{LinkMsgChainFailed, ChainSave, kChainNotAsShown};
    const int failuresBefore = Posted(saveFailed);
    const int readsBefore = ReadsBegun();
    const int downs = g_SyncHookCounts.waitCursorDowns.load();
    uint16_t value = 100;
    auto dragStep = [&value] {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      g_EditPreset.modules[kKnobModule].words[kWord] = ++value;
    };
    dragStep();
    if (c.job == DuringDrag::Save) {
      ASSERT_TRUE(BeginPresetSave(170));
    } else {
      MarkEditBufferUnknown(kPictureWhole);
    }
    // The user drags on (a value every millisecond) until the job has
    // ended and a while after.
    int endedAt = -1;
    int step = 0;
    for (; step < kMaxSteps && (endedAt < 0 || step < endedAt + 50); ++step) {
      dragStep();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (endedAt < 0 && g_SyncHookCounts.waitCursorDowns.load() > downs && !platform::IsBusy()) endedAt = step;
    }
    EXPECT_GE(endedAt, 0) << "the wait cursor stayed up for the whole drag";
    EXPECT_LE(ReadsBegun() - readsBefore, c.job == DuringDrag::Save ? 0 : 2) << "the read started again";
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    EXPECT_EQ(u.edit.modules[kKnobModule].words[kWord], value) << "the last value on the unit";
    ExpectEditCopyIsTheUnitsPreset();
    if (c.job == DuringDrag::Save) {
      EXPECT_EQ(Posted(saveFailed), failuresBefore) << "the save failed";
      ExpectTheSlotsMergeRowsAreTheUnits(170, "the saved slot");
    }
  }
}

// ---- TONE CAP without an active capture ------------------------------------------------

// The editor switches TONE CAP and its block in the chain off while its
// capture is not active (its word 6 not 1), in the edit copy and the device
// copy alike, whenever a preset enters them and whenever the page shown
// changes; it tells the unit nothing of it. On a preset whose TONE CAP is on
// without an active capture (and a pedal in MERGE mode), every road ends
// alike: the edit copy is the unit's edit buffer but for those two bytes,
// the preset is marked modified only by an edit of the user's, a save into
// its slot succeeds, and the unit keeps TONE CAP on in its edit buffer and
// its slot.
TEST_F(UnitPictureSimTest, ToneCapWithoutAnActiveCaptureIsSwitchedOffInTheEditorAloneOnEveryRoad) {
  constexpr int kInactive = 40;
  enum class Road { Selection, Footswitch, EditBufferRead, SlotRead, SaveIntoItsSlot, SwitchTurned };
  struct Case {
    const char* what;
    Road road;
  };
  const Case cases[] = {
      {"the preset selected in the list", Road::Selection},
      {"the preset loaded on the unit", Road::Footswitch},
      {"then a read of the edit buffer", Road::EditBufferRead},
      {"then a read of the loaded slot", Road::SlotRead},
      {"then a save into the current slot", Road::SaveIntoItsSlot},
      {"then a switch turned in the editor", Road::SwitchTurned},
  };
  RunStartup();
  auto toneCapOn = [](const PresetRecord& p) {
    for (int i = 0; i < kChainPositions; ++i) {
      if (p.chain.moduleAt[i] == ModuleToneCap) return p.modules[ModuleToneCap - 1].enabled == 1 && p.chain.positionState[i] == 1;
    }
    return false;
  };
  const PresetRecord slotAtStart = Unit().slots[kInactive];
  ASSERT_TRUE(toneCapOn(slotAtStart));
  ASSERT_NE(slotAtStart.modules[ModuleToneCap - 1].words[6], 1) << "a capture not active";
  ASSERT_TRUE(PedalInMergeMode(slotAtStart));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    if (c.road == Road::Footswitch) {
      unit_.Later(1, [this](SimUnit& u) { writes_.ChangePreset(u, kInactive); });
      LetTheUnitsActsArrive();
    } else {
      const int selections = unit_.CountFrames(0x8E);
      Select(kInactive);
      ASSERT_TRUE(unit_.WaitForFrames(0x8E, selections + 1));
    }
    LetTheLinkSettle();
    const int downs = g_SyncHookCounts.waitCursorDowns.load();
    const PostedMessage saveFailed{LinkMsgChainFailed, ChainSave, kChainPresetChanged};
    const PostedMessage saveTimedOut{LinkMsgChainFailed, ChainSave, kChainTimedOut};
    const int failures = Posted(saveFailed) + Posted(saveTimedOut);
    switch (c.road) {
      case Road::Selection:
      case Road::Footswitch:
        break;
      case Road::EditBufferRead:
        MarkEditBufferUnknown(kPictureWhole);
        ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
        break;
      case Road::SlotRead:
        MarkSlotUnknown(kInactive, kPictureWhole);
        ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
        break;
      case Road::SaveIntoItsSlot:
        ASSERT_TRUE(BeginPresetSave(kInactive));
        ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
        break;
      case Road::SwitchTurned: {
        const int module = SwitchModule();
        ASSERT_NE(module, 0);
        TurnSwitchInTheEditor(module);
        break;
      }
    }
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    ASSERT_EQ(u.current, kInactive);
    EXPECT_TRUE(toneCapOn(u.edit)) << "the unit was told to switch TONE CAP off";
    EXPECT_TRUE(SameRecord(u.slots[kInactive], slotAtStart)) << "the unit's slot";
    ExpectEditCopyIsTheUnitsPreset();
    ExpectTheSlotsMergeRowsAreTheUnits(kInactive, "the loaded slot");
    EXPECT_EQ(Posted(saveFailed) + Posted(saveTimedOut), failures) << "the save failed";
    EXPECT_EQ(g_PresetModified.load(), c.road == Road::SwitchTurned ? 1 : 0) << "the modified mark";
  }
}

// ---- MERGE data the start-up did not read ------------------------------------------------

// The unit keeps MERGE data in a slot whose preset has no pedal in MERGE
// mode; the start-up does not read them, nor does a load of that preset.
// Once a pedal of it enters MERGE mode, the editor shows the unit's MERGE
// data, and a save of it succeeds only where the slot holds what the
// editor showed; the bank holds what the unit's slot holds.
TEST_F(UnitPictureSimTest, MergeDataTheStartUpDidNotReadAreReadOnceAPedalEntersMergeMode) {
  enum class Entered { InTheEditorThenWait, InTheEditorAndSavedAtOnce, OnTheUnit };
  struct Case {
    const char* what;
    int slot;  // a preset with no pedal in MERGE mode, whose slot holds MERGE data
    Entered how;
  };
  const Case cases[] = {
      {"pedal 1 put in MERGE mode in the editor, then a save", 61, Entered::InTheEditorThenWait},
      {"pedal 1 put in MERGE mode in the editor and the preset saved at once", 62, Entered::InTheEditorAndSavedAtOnce},
      {"pedal 1 put in MERGE mode on the unit, then a save", 64, Entered::OnTheUnit},
  };
  int round = 0;
  for (const Case& c : cases) {
    ASSERT_FALSE(SimPresetUsesMerge(device_.Data().presets[c.slot])) << c.slot;
    const SimBytes held = Pattern(kMergeFlatSize, 70 + ++round);
    std::memcpy(device_.Data().merge[c.slot], held.data(), kMergeFlatSize);
  }
  RunStartup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    const int slotReads = unit_.CountFrames(0x88);
    const int reads = ReadsBegun();
    const int selections = unit_.CountFrames(0x8E);
    Select(c.slot);
    ASSERT_TRUE(unit_.WaitForFrames(0x8E, selections + 1));
    LetTheLinkSettle();
    EXPECT_EQ(unit_.CountFrames(0x88), slotReads) << "a slot read for MERGE data no pedal uses";
    EXPECT_EQ(ReadsBegun(), reads) << "a read of the edit buffer for MERGE data no pedal uses";
    ASSERT_EQ(Unit().current, c.slot);
    const SimBytes unitsRows = Unit().merges[c.slot];
    ASSERT_FALSE(SameMergeData(Unit().editMerge.data(), MergeRecord().Bytes())) << "no MERGE data on the unit";
    const PostedMessage notAsShown{LinkMsgChainFailed, ChainSave, kChainNotAsShown};
    const int failuresBefore = Posted(notAsShown);
    const int downs = g_SyncHookCounts.waitCursorDowns.load();
    switch (c.how) {
      case Entered::InTheEditorThenWait: {
        {
          std::lock_guard<StateMutex> lock(g_StateMutex);
          g_EditPreset.expAssign.mode[0] = 1;  // as the EXP page's MERGE button does
        }
        LetTheLinkSettle();
        ExpectEditCopyIsTheUnitsPreset();  // the MERGE rows shown are the unit's
        ASSERT_TRUE(BeginPresetSave(c.slot));
        break;
      }
      case Entered::InTheEditorAndSavedAtOnce: {
        // A box of the window's open: no read of the link's own comes
        // between the press and the save.
        platform::NestedLoopScope box;
        {
          std::lock_guard<StateMutex> lock(g_StateMutex);
          g_EditPreset.expAssign.mode[0] = 1;
        }
        ASSERT_TRUE(BeginPresetSave(c.slot));
        ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
        break;
      }
      case Entered::OnTheUnit: {
        const ExpAssignment a = Unit().edit.expAssign;
        unit_.Later(1, [this, a](SimUnit& u) { writes_.SetAssignment(u, 0, a.target[0], a.param[0], a.listRow[0], 1); });
        LetTheUnitsActsArrive();
        LetTheLinkSettle();
        ExpectEditCopyIsTheUnitsPreset();
        ASSERT_TRUE(BeginPresetSave(c.slot));
        break;
      }
    }
    ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    ASSERT_EQ(u.current, c.slot);
    EXPECT_NE(u.slots[c.slot].expAssign.mode[0], 0) << "the save stored no MERGE mode";
    EXPECT_EQ(u.merges[c.slot], unitsRows) << "the unit's slot keeps its MERGE data";
    // Shown at once, before the unit's rows came, the rows were not the
    // slot's: the save says so.
    EXPECT_EQ(Posted(notAsShown), failuresBefore + (c.how == Entered::InTheEditorAndSavedAtOnce ? 1 : 0))
        << "the save's outcome";
    ExpectTheSlotsMergeRowsAreTheUnits(c.slot, "the saved slot");
    ExpectEditCopyIsTheUnitsPreset();
    platform::TakeShownMessages();
  }
}

// A store the unit reports during the start-up, before its bank read,
// puts a preset with no pedal in MERGE mode into a slot with the MERGE
// data of its edit buffer: the start-up's skip of that slot's MERGE data
// does not leave them unread, they are read once the start-up has ended.
TEST_F(UnitPictureSimTest, MergeDataAStoreDuringTheStartUpLeftAreReadAfterIt) {
  constexpr int kStoredInto = 61;
  constexpr int kStoredPreset = 62;
  ASSERT_FALSE(SimPresetUsesMerge(device_.Data().presets[kStoredInto]));
  ASSERT_FALSE(SimPresetUsesMerge(device_.Data().presets[kStoredPreset]));
  ASSERT_TRUE(SimPresetUsesMerge(device_.Data().presets[kStartPreset])) << "MERGE data in the edit buffer";
  const PresetRecord stored = device_.Data().presets[kStoredPreset];
  unit_.BeforeReply(0x81, [](const SimBytes&) { return true; },
                    [this, stored](SimUnit& u) { writes_.StorePreset(u, kStoredInto, stored); });
  RunStartup();
  LetTheLinkSettle();
  const UnitPicture u = Unit();
  ASSERT_EQ(u.current, kStoredInto) << "the unit never stored";
  ASSERT_FALSE(SameMergeData(u.merges[kStoredInto].data(), MergeRecord().Bytes())) << "no MERGE data stored";
  ExpectTheSlotsMergeRowsAreTheUnits(kStoredInto, "the slot the unit stored into");
}

// ---- the TONE CAP learning mode the editor derives -------------------------------------

// A preset whose TONE CAP learning mode (its kind word) is not the kind of
// its capture slot: the editor shows the slot's, in both copies, and tells
// the unit nothing of it, also after the unit stores its edit buffer and
// after a save, so that the unit's edit buffer stays the slot it stored.
TEST_F(UnitPictureSimTest, TheToneCapLearningModeTheEditorDerivesIsWrittenToNoUnit) {
  constexpr int kDerived = 48;  // its capture slot's kind is 0
  enum class Store { UnitStoresItsEditBuffer, SaveIntoItsSlot };
  struct Case {
    const char* what;
    Store store;
    int slot;  // where the preset is stored
  };
  const Case cases[] = {
      {"the unit stores its edit buffer", Store::UnitStoresItsEditBuffer, kElsewhere},
      {"the user saves the preset into its slot", Store::SaveIntoItsSlot, kDerived},
  };
  ModuleRecord& toneCap = device_.Data().presets[kDerived].modules[ModuleToneCap - 1];
  const int capture = toneCap.model - 1;
  ASSERT_TRUE(capture >= 0 && capture < kSimToneCapSlots);
  ASSERT_EQ(device_.Data().toneCapKinds[capture], 0);
  toneCap.words[5] = 1;
  RunStartup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    const int selections = unit_.CountFrames(0x8E);
    Select(kDerived);
    ASSERT_TRUE(unit_.WaitForFrames(0x8E, selections + 1));
    LetTheLinkSettle();
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      ASSERT_EQ(g_EditPreset.modules[ModuleToneCap - 1].words[5], 0) << "the learning mode of the capture slot";
    }
    ASSERT_EQ(Unit().edit.modules[ModuleToneCap - 1].words[5], 1);
    const int toneCapWrites = unit_.CountFrames(0x98);
    const PostedMessage saveTimedOut{LinkMsgChainFailed, ChainSave, kChainTimedOut};
    const PostedMessage saveChanged{LinkMsgChainFailed, ChainSave, kChainPresetChanged};
    const PostedMessage saveNotAsShown{LinkMsgChainFailed, ChainSave, kChainNotAsShown};
    const int failures = Posted(saveTimedOut) + Posted(saveChanged) + Posted(saveNotAsShown);
    if (c.store == Store::UnitStoresItsEditBuffer) {
      const int slot = c.slot;
      unit_.Later(1, [this, slot](SimUnit& u) { writes_.StoreEditBuffer(u, slot); });
      LetTheUnitsActsArrive();
    } else {
      const int downs = g_SyncHookCounts.waitCursorDowns.load();
      ASSERT_TRUE(BeginPresetSave(c.slot));
      ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; }));
    }
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    ASSERT_EQ(u.current, c.slot);
    EXPECT_EQ(unit_.CountFrames(0x98), toneCapWrites) << "a TONE CAP record nobody edited was written";
    EXPECT_TRUE(SameRecord(u.edit, u.slots[c.slot])) << "the unit's edit buffer against the slot it stored: "
                                                     << Differences(u.edit, u.slots[c.slot]);
    EXPECT_EQ(Posted(saveTimedOut) + Posted(saveChanged) + Posted(saveNotAsShown), failures) << "the save failed";
    ExpectEditCopyIsTheUnitsPreset();
    EXPECT_EQ(g_PresetModified.load(), 0) << "the modified mark";
  }
}

}  // namespace
