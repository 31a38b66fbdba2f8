// The unit acts on its own while a save, a one-preset import, a preset
// selection or a read of its current preset runs, against the simulated
// unit with its own edit buffer: a footswitch (also of the preset already
// current, which loads its slot again), a knob turned on the unit (which
// changes the edit buffer alone, also a few milliseconds after a
// footswitch, the reports paced as on the wire), a store of its edit
// buffer into another slot. Each case arms the act on the frame it means
// (just before the unit answers part k, after it acted on it, or before it
// acts on a repeated request whose first answer it held back). Whatever
// the chain reports, a save succeeds exactly when the unit's slot holds the
// preset the user saved; at its end the editor's bank slot is the unit's
// slot, the edit copy is the unit's edit buffer with its MERGE data (a knob
// turned on the unit included), nothing was reloaded on the unit to learn
// it, and one switch turned afterwards changes only that switch on the
// unit.

#include "sim/unit_edit_buffer_fixture.h"
#include "link/save_preset.h"
#include "link/chain_starters.h"

namespace {

// ---- saves ---------------------------------------------------------------------

struct SaveCase {
  const char* what;
  Fault fault;
  int part;             // the part whose request the act is armed on
  bool succeeds;        // the unit's slot holds the preset the user saved
  bool knob = false;    // a knob is turned on the unit
  int knobDelayMs = 0;  // after the footswitch, its reports paced as on the wire
  bool editedFirst = false;  // the user turned a switch before saving
};

// What the unit holds decides the save: it reports success exactly when the
// unit's slot holds the preset the user saved, else its failure notice,
// whatever else the unit did meanwhile (a store into another slot is no
// failure of this save; a knob turned before the unit stored is, and says
// so). Its bank
// slot and that slot's MERGE data are what the unit stored. The edit copy
// ends as the unit's edit buffer, a knob turned on the unit kept on both
// sides: nothing is loaded on the unit again to learn it.
TEST_F(PresetChangeChainSimTest, ASaveEndsWithTheUnitsSlotAndItsEditBuffer) {
  const SaveCase cases[] = {
      {"nothing happens", Fault::None, 1, true},
      {"the preset changes just before part 1", Fault::ChangeBefore, 1, false},
      {"the preset changes just before part 2", Fault::ChangeBefore, 2, true},
      {"the preset changes just before part 3", Fault::ChangeBefore, 3, true},
      {"the preset changes just before part 4", Fault::ChangeBefore, 4, true},
      {"part 1 answered late, the preset changes before its repeat", Fault::LateThenChange, 1, false},
      {"the preset changes, then the late part 1 is answered", Fault::ChangeThenLate, 1, false},
      {"part 1 answered late, nothing changes", Fault::Late, 1, true},
      {"the preset changes after the store, before part 1 is answered", Fault::ChangeAfterActing, 1, true},
      {"the preset changes before part 2 is answered", Fault::ChangeAfterActing, 2, true},
      {"a footswitch, then a knob, before the unit stores", Fault::ChangeThenKnob, 1, false, true},
      {"a knob before the unit stores", Fault::KnobBefore, 1, false, true},
      {"a knob after the unit stored, before part 3", Fault::KnobBefore, 3, true, true},
      {"a footswitch of the edited preset before the unit stores", Fault::ReloadBefore, 1, false, false, 0, true},
      {"a store into another slot just before the unit stores", Fault::StoreElsewhereBefore, 1, true},
      {"a store into another slot just after the unit stored", Fault::StoreElsewhereAfterActing, 1, true},
      {"a footswitch before part 2, a knob 1 ms later", Fault::ChangeThenKnobLater, 2, true, true, 1},
      {"a footswitch before part 2, a knob 5 ms later", Fault::ChangeThenKnobLater, 2, true, true, 5},
      {"a footswitch before part 2, a knob 20 ms later", Fault::ChangeThenKnobLater, 2, true, true, 20},
  };
  RunStartup();
  int slot = 21;
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    slot += 2;  // a slot of its own, holding another preset before
    StartFromTheStartPreset();
    if (c.editedFirst) ExpectOneSwitchChangesOnlyThatSwitch();
    const std::u16string name = u"Saved " + std::u16string(1, static_cast<char16_t>(u'A' + slot % 26));
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      SetPresetName(&g_EditPreset, name);
      SetPresetName(&g_DevicePreset, name);
    }
    const UnitPicture start = Unit();
    PresetRecord saved = start.edit;  // the edit buffer under the typed name
    SetPresetName(&saved, name);
    ASSERT_FALSE(SameRecord(start.slots[slot], saved));
    knobDelayMs_ = c.knobDelayMs;
    unit_.SetPaced(c.knobDelayMs > 0);
    Arm(c.fault, 0xA5, [slot, part = c.part](const SimBytes& p) {
      return p.size() > 3 && p[1] == slot && p[3] == part;
    });
    unit_.ClearRecords();
    // Its cause: a preset the unit made current, or a knob turned on the
    // unit alone.
    const PostedMessage failed{LinkMsgChainFailed, ChainSave,
                               c.fault == Fault::KnobBefore ? kChainEditedOnUnit : kChainPresetChanged};
    const int failedBefore = Posted(failed);
    const size_t postsBefore = Posts().size();
    const int downsBefore = g_SyncHookCounts.waitCursorDowns.load();
    ASSERT_TRUE(BeginPresetSave(slot));
    ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downsBefore; }));
    LetTheUnitsActsArrive();
    ASSERT_TRUE(WaitForLinkAtRest());
    unit_.SetPaced(false);
    // The wait cursor went once, when the save and any read of the unit's
    // edit buffer it needed had ended; a store into another slot has that
    // slot's MERGE data read back afterwards, a read of the link's own.
    const bool storedElsewhere =
        c.fault == Fault::StoreElsewhereBefore || c.fault == Fault::StoreElsewhereAfterActing;
    EXPECT_EQ(g_SyncHookCounts.waitCursorDowns.load(), downsBefore + 1 + (storedElsewhere ? 1 : 0));
    EXPECT_EQ(g_ActiveChain.load(), ChainNone);
    EXPECT_EQ(Posted(failed), failedBefore + (c.succeeds ? 0 : 1));
    EXPECT_EQ(Posts().size(), postsBefore + (c.succeeds ? 0 : 1));  // no other notice
    const UnitPicture u = Unit();
    EXPECT_EQ(u.current, Changes(c.fault) ? kChanged : c.fault == Fault::StoreElsewhereBefore ||
                                                           c.fault == Fault::StoreElsewhereAfterActing
                                                       ? kElsewhere
                                                       : kStartPreset);
    EXPECT_EQ(SameRecord(u.slots[slot], saved), c.succeeds) << Differences(u.slots[slot], saved);
    if (c.succeeds) {
      EXPECT_EQ(u.merges[slot], start.editMerge);  // stored once, with the saved preset
    }
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      EXPECT_TRUE(SameRecord(g_PresetBank[slot], u.slots[slot])) << Differences(g_PresetBank[slot], u.slots[slot]);
      EXPECT_EQ(std::memcmp(g_MergeStore.stored[slot].Bytes(), u.merges[slot].data(), kMergeDataSize), 0)
          << "the slot's MERGE data";
      if (storedElsewhere) {
        EXPECT_EQ(std::memcmp(g_MergeStore.stored[kElsewhere].Bytes(), u.merges[kElsewhere].data(), kMergeDataSize), 0)
            << "the MERGE data of the slot the unit stored into";
      }
    }
    if (c.knob) ExpectTheKnobOnTheUnit();
    EXPECT_EQ(unit_.CountFrames(0x8E), 0) << "a preset loaded on the unit again";
    ExpectEditCopyIsTheUnitsPreset();
    ExpectOneSwitchChangesOnlyThatSwitch();
    unit_.ClearBeforeReply();
  }
}

// ---- one-preset imports ------------------------------------------------------------

struct ImportCase {
  const char* what;
  int changeBeforeChunk;  // 0: the unit changes nothing
  bool capture;           // the preset's tone-capture slot holds a capture to send
  bool readAgain = false; // instead of a change, a selection of the current
                          // preset goes out there (request 0x8E, a click
                          // made before the import began): the unit loads
                          // it into its edit buffer
  bool knob = false;      // instead of a change, a knob is turned on the
                          // unit there: its record lies in the first chunk,
                          // written before, so the unit keeps it
};

// A one-preset import writes the unit's edit buffer. When the unit changes
// its preset meanwhile, the import is written again from chunk 1: it
// reports success only with the whole preset, its MERGE data (and its
// capture) in the unit, and the edit copy is that preset on the unit's new
// current preset, never a mix of the two.
TEST_F(PresetChangeChainSimTest, AOnePresetImportArrivesWholeOrNotAtAll) {
  std::vector<ImportCase> cases = {{"nothing changes", 0, false}, {"with a capture, nothing changes", 0, true}};
  for (int chunk = 1; chunk <= 8; ++chunk) cases.push_back({"the preset changes before a chunk", chunk, false});
  cases.push_back({"with a capture, the preset changes before capture chunk 10", 10, true});
  cases.push_back({"with a capture, the preset changes before its name chunk", 17, true});
  cases.push_back({"a selection of the current preset goes out before a chunk", 3, false, true});
  cases.push_back({"a knob is turned on the unit before a chunk", 3, false, false, true});
  constexpr int kCaptureSlot = 7;  // 1-based
  RunStartup();
  int round = 0;
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.changeBeforeChunk));
    ++round;
    StartFromTheStartPreset();
    PresetRecord imported;
    const SimBytes merge = Pattern(kMergeFlatSize, round);
    const SimBytes capture = Pattern(kToneCaptureDataSize, 100 + round);
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      imported = g_PresetBank[kImportedFrom];
      SetPresetName(&imported, u"Imported " + std::u16string(1, static_cast<char16_t>(u'A' + round)));
      imported.modules[ModuleToneCap - 1].model = c.capture ? kCaptureSlot : 0;
      if (c.capture) {
        ToneCaptureRecord& r = g_ToneCaptureRecords[kCaptureSlot - 1];
        r.state = ToneCapturePending;
        SetToneCaptureName(&r, u"Imported Cap");
        std::memcpy(r.data, capture.data(), kToneCaptureDataSize);
      }
      StageOnePresetImport(imported, merge);
    }
    const int chunks = c.capture ? 17 : 8;
    if (c.readAgain) {
      unit_.BeforeReply(0xB0, ByteIs(3, c.changeBeforeChunk), [](SimUnit&) { RequestPresetSelection(kStartPreset); });
    } else if (c.knob) {
      Arm(Fault::KnobBefore, 0xB0, ByteIs(3, c.changeBeforeChunk));
    } else if (c.changeBeforeChunk != 0) {
      Arm(Fault::ChangeBefore, 0xB0, ByteIs(3, c.changeBeforeChunk));
    }
    const UnitPicture start = Unit();
    unit_.ClearRecords();
    const PostedMessage done{LinkMsgBulkDone, 1, 0};
    const int doneBefore = Posted(done);
    const size_t postsBefore = Posts().size();
    ASSERT_TRUE(BeginBulkTransfer());
    ASSERT_TRUE(WaitFor([&] { return Posted(done) == doneBefore + 1; }));
    EXPECT_EQ(Posts().size(), postsBefore + 1);  // no other notice
    // The frames end with the whole preset, from its first chunk on.
    std::vector<int> sent;
    for (const SimBytes& p : unit_.Payloads()) {
      if (p[0] == 0xB0) sent.push_back(p[3]);
    }
    std::vector<int> last;
    for (size_t i = sent.size(); i-- > 0;) {
      if (sent[i] == 1) {
        last.assign(sent.begin() + static_cast<std::ptrdiff_t>(i), sent.end());
        break;
      }
    }
    std::vector<int> whole;
    for (int k = 1; k <= chunks; ++k) whole.push_back(k);
    EXPECT_EQ(last, whole);
    ASSERT_TRUE(WaitForLinkAtRest());
    const UnitPicture u = Unit();
    EXPECT_EQ(u.current, c.changeBeforeChunk != 0 && !c.readAgain && !c.knob ? kChanged : kStartPreset);
    if (c.readAgain) {
      EXPECT_GE(unit_.CountFrames(0x8E), 1);
    }
    PresetRecord arrived = imported;  // and a knob turned on the unit after its chunk
    if (c.knob) arrived.modules[kKnobModule].words[kKnobWord] = kKnobValue;
    EXPECT_TRUE(SameRecord(u.edit, arrived)) << Differences(u.edit, arrived);
    EXPECT_EQ(u.editMerge, merge);
    for (int s = 0; s < kSimBulkSlots; ++s) {
      ASSERT_TRUE(SameRecord(u.slots[s], start.slots[s])) << "slot " << s;  // one preset stores nothing
    }
    if (c.capture) {
      std::unique_lock<std::mutex> lock = writes_.Lock();
      EXPECT_EQ(std::memcmp(writes_.Memory().captureData[kCaptureSlot - 1], capture.data(), kToneCaptureDataSize), 0);
    }
    ExpectEditCopyIsTheUnitsPreset();
    ExpectOneSwitchChangesOnlyThatSwitch();
    unit_.ClearBeforeReply();
  }
}

// ---- a write of the editor's that the unit takes after a footswitch -------------------

// The user turns a switch; the unit's footswitch comes just before the unit
// acts on its write, which then goes into the preset the footswitch loaded.
// The editor learns the edit buffer so (it reads it): the edit copy is that
// preset with the switch, as the unit holds it.
TEST_F(PresetChangeChainSimTest, AWriteTheUnitTakesAfterAFootswitchIsLearnt) {
  RunStartup();
  StartFromTheStartPreset();
  const UnitPicture before = Unit();
  int module = 0;
  for (int m : {ModuleComp, ModuleWah, ModuleFxA, ModuleDsOd, ModuleAmp}) {
    if (before.edit.modules[m - 1].page != 0) {
      module = m;
      break;
    }
  }
  ASSERT_NE(module, 0);
  const int code = 0x90 + module - 1;
  Arm(Fault::ChangeBefore, code, [](const SimBytes&) { return true; });
  const int reads = unit_.CountFrames(0x87);
  ModuleRecord written = before.edit.modules[module - 1];  // as the unit holds it, from 1
  written.enabled = written.enabled != 0 ? 0 : 1;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    ModuleRecord& r = g_EditPreset.modules[module - 1];
    r.enabled = written.enabled;
  }
  ASSERT_TRUE(unit_.WaitForFrames(code, 1));
  ASSERT_TRUE(unit_.WaitForFrames(0x87, reads + 8));  // the edit buffer read whole
  ASSERT_TRUE(WaitForLinkAtRest());
  const UnitPicture u = Unit();
  EXPECT_EQ(u.current, kChanged);
  EXPECT_EQ(std::memcmp(&u.edit.modules[module - 1], &written, sizeof written), 0) << "the write on the unit";
  ExpectEditCopyIsTheUnitsPreset();
  ExpectOneSwitchChangesOnlyThatSwitch();
}

// ---- reads of the current preset ---------------------------------------------------

// A footswitch of the preset already current loads its slot again on the
// unit, dropping what was edited in its edit buffer. The export's read of
// the current preset never takes parts of both: it ends with its notice,
// and the edit copy is the unit's edit buffer, the dropped edit gone on
// both sides.
TEST_F(PresetChangeChainSimTest, AnExportsReadTakesOneLoadOfThePreset) {
  RunStartup();
  for (int part = 2; part <= 4; ++part) {
    SCOPED_TRACE("the footswitch before part " + std::to_string(part));
    StartFromTheStartPreset();
    ExpectOneSwitchChangesOnlyThatSwitch();  // an edit the unit's edit buffer holds, not its slot
    Arm(Fault::ReloadBefore, 0x87, ByteIs(1, part));
    unit_.ClearRecords();
    const int exportsBefore = static_cast<int>(Posts().size());
    ASSERT_TRUE(BeginPresetExport());
    ASSERT_TRUE(WaitFor([&] { return static_cast<int>(Posts().size()) > exportsBefore; }));
    ASSERT_TRUE(WaitForLinkAtRest());
    const std::vector<PostedMessage> posts = Posts();
    ASSERT_EQ(static_cast<int>(posts.size()), exportsBefore + 1);
    EXPECT_EQ(posts.back(), (PostedMessage{LinkMsgExportPresets, 0, kChainPresetChanged}));
    EXPECT_EQ(g_ExportRequested.load(), 0);
    EXPECT_EQ(unit_.CountFrames(0x87), part);  // nothing read after the load
    LetReceiverCatchUp();
    ExpectEditCopyIsTheUnitsPreset();
    ExpectOneSwitchChangesOnlyThatSwitch();
    unit_.ClearBeforeReply();
  }
}

// The start-up's read of the current preset, likewise: a knob turned on the
// unit before its first part, then a footswitch of the same preset before
// its third. The edit copy is the preset the footswitch loaded, whole, not
// the first parts of the edited buffer with the rest of the reloaded one.
TEST_F(PresetChangeChainSimTest, TheStartupsReadTakesOneLoadOfThePreset) {
  Arm(Fault::KnobBefore, 0x87, ByteIs(1, 1));
  Arm(Fault::ReloadBefore, 0x87, ByteIs(1, 3));
  RunStartup();
  LetReceiverCatchUp();
  const UnitPicture u = Unit();
  EXPECT_EQ(u.current, kStartPreset);
  EXPECT_TRUE(SameRecord(u.edit, u.slots[kStartPreset])) << "the knob is gone on the unit";
  ExpectEditCopyIsTheUnitsPreset();
  ExpectOneSwitchChangesOnlyThatSwitch();
}

// ---- the preset selection ----------------------------------------------------------

struct SelectCase {
  const char* what;
  Fault fault;
};

// The user picks a preset while the unit changes its own: the editor and
// the unit end on the same preset, whole, whichever of the two it is.
TEST_F(PresetChangeChainSimTest, ASelectionEndsOnTheUnitsPreset) {
  const SelectCase cases[] = {
      {"nothing happens", Fault::None},
      {"the preset changes just before the unit acts on the selection", Fault::ChangeBefore},
      {"the answer is late, the preset changes before the repeat", Fault::LateThenChange},
      {"the answer is late, the preset changes before the late answer", Fault::ChangeThenLate},
      {"the answer is late, nothing changes", Fault::Late},
      {"the unit acts on the selection, changes its preset, then answers", Fault::ChangeAfterActing},
  };
  RunStartup();
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartFromTheStartPreset();
    Arm(c.fault, 0x8E, ByteIs(1, kSelected));
    unit_.ClearRecords();
    Select(kSelected);
    const bool late = c.fault == Fault::LateThenChange || c.fault == Fault::ChangeThenLate || c.fault == Fault::Late;
    // The unit has acted on the selection (and on its repeat).
    ASSERT_TRUE(unit_.WaitUntil([late](const SimUnit& u) {
      int n = 0;
      for (const SimBytes& p : u.Payloads()) n += p[0] == 0x8E && p[1] == kSelected ? 1 : 0;
      return n >= (late ? 2 : 1);
    }));
    LetCyclesPass();  // its answers have arrived, and a read of the unit's edit buffer they asked for runs
    ASSERT_TRUE(WaitForLinkAtRest());  // and has ended
    const int current = Unit().current;
    if (Changes(c.fault)) {
      EXPECT_TRUE(current == kSelected || current == kChanged) << current;
    } else {
      EXPECT_EQ(current, kSelected);
    }
    ExpectEditCopyIsTheUnitsPreset();
    ExpectOneSwitchChangesOnlyThatSwitch();
    unit_.ClearBeforeReply();
  }
}

}  // namespace
