/*
 * Checks the byte layout, start values and small conversions of the preset, settings and
 * tone-capture records. Many tests write through a named member and then look at raw bytes at
 * literal offsets, so a moved field fails even if its reads and writes still agree. Tables pair
 * inputs with expected results and a loop runs them. Some tests look at records shared by the
 * whole process, so their outcome depends on what ran before; the tests that write to those
 * records zero what they touched before ending.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/tone_capture.h"

namespace {

// Viewing an object through unsigned bytes is allowed by the aliasing rules, which makes the raw
// offset checks below well defined.
const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }

// Offsets of nonzero bytes of a record, for "everything else is zero" checks.
template <typename T>
std::vector<size_t> NonZeroOffsets(const T& record) {
  // The scan covers the whole object instead of its named members, so a stray value in a reserved
  // byte is found too.
  std::vector<size_t> found;
  for (size_t i = 0; i < sizeof(T); ++i) {
    if (Bytes(&record)[i] != 0) found.push_back(i);
  }
  return found;
}

// All fourteen default chain ids are nonzero. Finding exactly fourteen nonzero bytes, at offsets
// 1204 to 1217, therefore proves that the rest of the record is zero, including the chain states
// and markers that follow.
void ExpectDefaultPreset(const PresetRecord& preset) {
  const uint8_t expectedChain[14] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 14};
  EXPECT_EQ(std::memcmp(Bytes(&preset) + 1204, expectedChain, 14), 0);
  std::vector<size_t> nonzero = NonZeroOffsets(preset);
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller carries on
  // with its next record.
  ASSERT_EQ(nonzero.size(), 14u);
  for (size_t i = 0; i < nonzero.size(); ++i) EXPECT_EQ(nonzero[i], 1204 + i);
}

}  // namespace

TEST(PresetRecordTest, FreshRecordsHoldTheDefaultChainAndZeroElsewhere) {
  auto fresh = std::make_unique<PresetRecord>();
  ExpectDefaultPreset(*fresh);
  // The edit and device copies are shared with other tests of this program,
  // which may have edited them already; the staging record and the bank are
  // built by the same constructor.
  ExpectDefaultPreset(g_StagingPreset);
  // The loop includes entry 255, which has no slot label but is constructed like the others.
  for (int s = 0; s < kPresetBankSize; ++s) {
    // Failures are reported at lines inside the helper, so the trace is what tells which bank
    // entry was wrong.
    SCOPED_TRACE(s);
    ExpectDefaultPreset(g_PresetBank[s]);
  }
  EXPECT_TRUE(NonZeroOffsets(g_MergeModuleArea).empty());
  EXPECT_EQ(sizeof(g_PresetBank), 256u * 2048u);
}

// Each case changes one field of a fresh record and compares all 2048 bytes with an untouched one.
// That catches a write at the wrong offset as well as one that spills into a neighbour.
TEST(PresetRecordTest, FieldsLandOnTheirWireBytes) {
  struct Case {
    const char* what;
    std::function<void(PresetRecord&)> write;
    size_t offset;
    std::vector<uint8_t> bytes;
  };
  // Offsets are spelled out by hand so that they do not depend on offsetof. Module id m is
  // modules[m - 1], so DELAY word 0 lies at 16 + 11 x 84 + 4 = 944. VOL word 39 lies at 1190 and
  // ends right before FX LOOP at 1192. Multi-byte values are listed low byte first: tempo 1200 is
  // 0x04B0, expected as 0xB0, 0x04.
  const Case cases[] = {
      {"name[15]", [](PresetRecord& p) { p.name[15] = 0x41; }, 15, {0x41}},
      {"SYNTH enabled", [](PresetRecord& p) { p.modules[0].enabled = 1; }, 16, {1}},
      {"COMP model", [](PresetRecord& p) { p.modules[1].model = 7; }, 16 + 84 + 1, {7}},
      {"AMP page", [](PresetRecord& p) { p.modules[5].page = 2; }, 16 + 5 * 84 + 2, {2}},
      {"DELAY spare", [](PresetRecord& p) { p.modules[11].spare = 9; }, 16 + 11 * 84 + 3, {9}},
      {"DELAY word 0", [](PresetRecord& p) { p.modules[11].words[0] = 0x1234; },
       16 + 11 * 84 + 4, {0x34, 0x12}},
      {"VOL word 39", [](PresetRecord& p) { p.modules[13].words[39] = 0xBEEF; },
       16 + 13 * 84 + 4 + 78, {0xEF, 0xBE}},
      {"FX LOOP enabled", [](PresetRecord& p) { p.fxLoop.enabled = 1; }, 1192, {1}},
      {"FX LOOP send", [](PresetRecord& p) { p.fxLoop.sendLevel = 0x0102; }, 1194, {2, 1}},
      {"FX LOOP return", [](PresetRecord& p) { p.fxLoop.returnLevel = 0x0304; }, 1196, {4, 3}},
      {"FX LOOP dry wet", [](PresetRecord& p) { p.fxLoop.dryWet = 100; }, 1198, {100, 0}},
      {"FX LOOP output", [](PresetRecord& p) { p.fxLoop.outputMode = 0x0A0B; }, 1202, {0x0B, 0x0A}},
      {"chain state 13", [](PresetRecord& p) { p.chain.positionState[13] = 1; }, 1204 + 27, {1}},
      {"chain marker 3", [](PresetRecord& p) { p.chain.marker[3] = 12; }, 1204 + 31, {12}},
      {"ctrl colour 7", [](PresetRecord& p) { p.ctrl.switchColour[7] = 5; }, 1236 + 15, {5}},
      {"ctrl function 0", [](PresetRecord& p) { p.ctrl.switchFunction[0] = 2; }, 1236 + 16, {2}},
      {"ctrl list 1,6", [](PresetRecord& p) { p.ctrl.moduleList[1][6] = 13; }, 1236 + 24 + 13, {13}},
      {"ctrl reserved end", [](PresetRecord& p) { p.ctrl.reserved[275] = 1; }, 1591, {1}},
      {"exp target EXP2", [](PresetRecord& p) { p.expAssign.target[1] = 14; }, 1593, {14}},
      {"exp listRow EXP1", [](PresetRecord& p) { p.expAssign.listRow[0] = 23; }, 1596, {23}},
      {"exp mode EXP1", [](PresetRecord& p) { p.expAssign.mode[0] = 1; }, 1600, {1}},
      {"exp mode EXP2", [](PresetRecord& p) { p.expAssign.mode[1] = 1; }, 1601, {1}},
      {"tempo", [](PresetRecord& p) { p.tempo = 1200; }, 1608, {0xB0, 0x04}},
      {"reserved end", [](PresetRecord& p) { p.reserved[437] = 0xFF; }, 2047, {0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto before = std::make_unique<PresetRecord>();
    auto after = std::make_unique<PresetRecord>();
    c.write(*after);
    for (size_t i = 0; i < sizeof(PresetRecord); ++i) {
      bool inField = i >= c.offset && i < c.offset + c.bytes.size();
      // Bytes outside the field are compared with a fresh record and not with zero, since the
      // default chain bytes are nonzero.
      uint8_t expected = inField ? c.bytes[i - c.offset] : Bytes(before.get())[i];
      // ASSERT stops at the first wrong byte; a shifted field could otherwise print a long run of
      // failures.
      ASSERT_EQ(Bytes(after.get())[i], expected) << "byte " << i;
    }
  }
}

TEST(PresetRecordTest, ModuleAccessorsFollowTheModuleNumbering) {
  auto preset = std::make_unique<PresetRecord>();
  // Id 15 fits the same formula although FX LOOP has a different record type: 16 + 14 x 84 = 1192
  // is where that record starts, and its enabled byte comes first.
  for (int m = 1; m <= 15; ++m) {
    uint8_t* enabled = ModuleEnabledByte(preset.get(), m);
    ASSERT_NE(enabled, nullptr) << m;
    EXPECT_EQ(enabled - Bytes(preset.get()), 16 + (m - 1) * 84) << m;
  }
  for (int m = 1; m <= 14; ++m) {
    ModuleRecord* record = ModuleRecordOf(preset.get(), m);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(record) - Bytes(preset.get()), 16 + (m - 1) * 84);
  }
  // Id 15 is missing from this list because the two accessors differ on it: it has an enabled byte
  // but no module record, as the next check shows.
  for (int bad : {-1, 0, 16, 200}) {
    EXPECT_EQ(ModuleEnabledByte(preset.get(), bad), nullptr) << bad;
    EXPECT_EQ(ModuleRecordOf(preset.get(), bad), nullptr) << bad;
  }
  EXPECT_EQ(ModuleRecordOf(preset.get(), ModuleFxLoop), nullptr);
  EXPECT_EQ(ModuleEnabledByte(nullptr, 1), nullptr);

  // The module area has the layout of preset bytes 16 .. 1203.
  auto area = std::make_unique<ModuleArea>();
  // The same two values go into an area and a preset, one in the module array and one in FX LOOP,
  // so the comparison of 1188 bytes covers both parts with nonzero content.
  area->modules[12].words[3] = 0x5566;
  area->fxLoop.dryWet = 77;
  preset->modules[12].words[3] = 0x5566;
  preset->fxLoop.dryWet = 77;
  EXPECT_EQ(std::memcmp(area.get(), Bytes(preset.get()) + 16, sizeof(ModuleArea)), 0);
  EXPECT_EQ(ModuleRecordOf(area.get(), 13), &area->modules[12]);
}

TEST(PresetRecordTest, ModelAndPageNumberingConversion) {
  // This is a local record in the bank's numbering, not an entry of g_PresetBank, so the shared
  // bank stays untouched.
  auto bank = std::make_unique<PresetRecord>();
  bank->modules[5].model = 3;   // AMP, counted from 1
  bank->modules[5].page = 1;
  bank->modules[8].model = 50;  // TONE CAP user slot 50
  bank->modules[2].model = 0;   // none
  bank->modules[2].page = 0;
  bank->fxLoop.spare = 4;       // FX LOOP has no model byte: untouched

  // The conversion works in place, so it runs on a copy and leaves the original available for
  // comparison.
  auto edit = std::make_unique<PresetRecord>(*bank);
  LowerModelPageBytes(edit.get());
  EXPECT_EQ(edit->modules[5].model, 2);
  EXPECT_EQ(edit->modules[5].page, 0);
  EXPECT_EQ(edit->modules[8].model, 49);
  EXPECT_EQ(edit->modules[2].model, 0);
  EXPECT_EQ(edit->modules[2].page, 0);
  EXPECT_EQ(edit->fxLoop.spare, 4);
  EXPECT_EQ(bank->modules[5].model, 3);  // the bank keeps its numbering
  EXPECT_EQ(bank->modules[5].page, 1);

  // Going out every byte gets its 1 back.
  RaiseModelPageBytes(edit.get());
  EXPECT_EQ(edit->modules[5].model, 3);
  EXPECT_EQ(edit->modules[5].page, 1);
  EXPECT_EQ(edit->modules[8].model, 50);
  // The round trip does not restore a 0: lowering leaves it at 0 and raising makes it 1. A nonzero
  // byte does return to its value, as 3 goes to 2 and back to 3.
  EXPECT_EQ(edit->modules[2].model, 1);
  EXPECT_EQ(edit->fxLoop.spare, 4);
  // Everything but the model and page bytes is untouched.
  for (int m = 0; m < 14; ++m) {
    // Copying the converted bytes back removes the expected differences, so the comparison of
    // whole records can demand equality everywhere else.
    edit->modules[m].model = bank->modules[m].model;
    edit->modules[m].page = bank->modules[m].page;
  }
  EXPECT_EQ(std::memcmp(edit.get(), bank.get(), sizeof(PresetRecord)), 0);
}

TEST(PresetRecordTest, NamesAreBoundedByTheirField) {
  auto preset = std::make_unique<PresetRecord>();
  // The text is exactly 16 characters, so no NUL remains in the field. The enabled byte behind it
  // is set to 1 so that a read running past the field would pick up an extra character.
  std::memcpy(preset->name, "SIXTEEN-CHARS-XX", 16);  // no terminator
  preset->modules[0].enabled = 1;                     // the byte right after
  EXPECT_EQ(PresetName(*preset), u"SIXTEEN-CHARS-XX");

  SetPresetName(preset.get(), u"A much longer name than fits");
  // Only 15 characters survive, which keeps byte 15 for the NUL. The unchanged enabled byte shows
  // that the longer input did not spill into the first module.
  EXPECT_EQ(PresetName(*preset), u"A much longer n");
  EXPECT_EQ(preset->name[15], 0);
  EXPECT_EQ(preset->modules[0].enabled, 1);

  // The accented letter takes a single byte in Windows-1252, so the name fills bytes 0 to 4. Bytes
  // 5 to 15 must be zero, which also proves that the tail of the longer name stored before is
  // gone.
  SetPresetName(preset.get(), u"Cr\u00E8me");
  EXPECT_EQ(PresetName(*preset), u"Cr\u00E8me");
  for (int i = 5; i < 16; ++i) EXPECT_EQ(preset->name[i], 0) << i;
}

TEST(TimeSubdivWordTest, GetClampsAndNormalises) {
  struct Case {
    uint16_t word;
    uint8_t field;
    uint16_t result;
    uint16_t wordAfter;
  };
  // The pairs sit on both sides of the limits: 0x57BC holds exactly 1980 and stays, while 0x57BD
  // holds 1981 and is brought down by one. Only the requested field is clamped, so 0xF123 read as
  // a subdivision keeps its time bits 0x123.
  const Case cases[] = {
      {0xF123, 1, 11, 0xB123},   // subdivision 15 -> 11, time bits kept
      {0x0FFF, 0, 1980, 0x07BC}, // time 4095 -> 1980, subdivision bits kept
      {0x5FFF, 0, 1980, 0x57BC},
      {0x57BC, 0, 1980, 0x57BC},
      {0x57BD, 0, 1980, 0x57BC},
      {0xB7BC, 1, 11, 0xB7BC},
      {0xC000, 1, 11, 0xB000},
      {0x3064, 0, 100, 0x3064},
      {0x3064, 1, 3, 0x3064},
      {0xFFFF, 2, 0xFFFF, 0xFFFF},  // other fields: the whole word, unchanged
      {0xFFFF, 255, 0xFFFF, 0xFFFF},
  };
  for (const Case& c : cases) {
    // The getter may write its argument, so it gets a copy and the table keeps the original for
    // the failure message.
    uint16_t word = c.word;
    EXPECT_EQ(GetTimeSubdivField(&word, c.field), c.result) << std::hex << c.word;
    EXPECT_EQ(word, c.wordAfter) << std::hex << c.word;
  }
  EXPECT_EQ(GetTimeSubdivField(nullptr, 0), 0);
}

TEST(TimeSubdivWordTest, SetClampsAndKeepsTheOtherField) {
  struct Case {
    uint16_t word;
    uint8_t field;
    uint16_t value;
    uint16_t wordAfter;
  };
  // A time of 2500 is stored as 1980, or 0x7BC, under the kept subdivision 7, giving 0x77BC. The
  // value 0xFFFF shows that clamping happens before the shift, since its low four bits alone would
  // store 15.
  const Case cases[] = {
      {0x7000, 0, 2500, 0x77BC},
      {0x7FFF, 0, 0, 0x7000},
      {0x7123, 0, 1980, 0x77BC},
      {0x0123, 1, 14, 0xB123},
      {0xF123, 1, 0, 0x0123},
      {0x0123, 1, 11, 0xB123},
      {0x0123, 1, 0xFFFF, 0xB123},
      {0x1234, 2, 5, 0x1234},
  };
  for (const Case& c : cases) {
    uint16_t word = c.word;
    SetTimeSubdivField(&word, c.field, c.value);
    // The cast makes the field print as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(word, c.wordAfter) << std::hex << c.word << " field " << int(c.field);
  }
  SetTimeSubdivField(nullptr, 0, 1);  // no crash
}

TEST(TimeSubdivWordTest, WorksOnAPresetWord) {
  // This word belongs to the shared edit preset. It is cleared before use because its earlier
  // content is unknown, and again at the end so that later tests find zero.
  uint16_t* word = &g_EditPreset.modules[ModuleDelay - 1].words[2];
  EXPECT_EQ(reinterpret_cast<uintptr_t>(word) % 2, 0u);
  *word = 0;
  // The subdivision goes in first, giving 0x4000, and time 480 then makes 0x41E0. Reading 4 back
  // proves that the second store kept the first.
  SetTimeSubdivField(word, kSubdivField, 4);
  SetTimeSubdivField(word, kTimeField, 480);
  EXPECT_EQ(GetTimeSubdivField(word, kSubdivField), 4);
  EXPECT_EQ(GetTimeSubdivField(word, kTimeField), 480);
  *word = 0;
}

TEST(SlotLabelsTest, EveryLabelFollowsBankAndLetter) {
  for (int s = 0; s < kPresetSlotCount; ++s) {
    char expected[16];
    // The expected label is formatted at run time by a different route from the compile-time
    // table, so an error in the table's arithmetic is not repeated here.
    std::snprintf(expected, sizeof(expected), "%02d%c", s / 3 + 1, "ABC"[s % 3]);
    // Widening each character by itself is enough, because digits and the letters A to C have the
    // same values in UTF-16.
    std::u16string wide(expected, expected + 3);
    EXPECT_EQ(std::u16string(g_PresetSlotLabels[s]), wide) << s;
    EXPECT_EQ(std::u16string(g_PcMapSlotLabels[s]), wide) << s;
    EXPECT_EQ(SlotLabel(s), wide) << s;
  }
  struct Case { int slot; std::u16string label; };
  // The cases sit at the edges: 2 to 3 changes bank, 29 is the last slot of the two-digit bank 10,
  // and 254 to 255 leaves the valid range.
  const Case cases[] = {{0, u"01A"}, {1, u"01B"}, {2, u"01C"}, {3, u"02A"},
                        {29, u"10C"}, {253, u"85B"}, {254, u"85C"},
                        {255, u""}, {-1, u""}, {1000, u""}};
  for (const Case& c : cases) EXPECT_EQ(SlotLabel(c.slot), c.label) << c.slot;
  EXPECT_EQ(std::u16string(g_PresetSlotLabels[255]), u"");
  EXPECT_EQ(std::u16string(g_PcMapSlotLabels[255]), u"");
}

TEST(SlotLabelsTest, LettersAndContainerEntryNames) {
  EXPECT_EQ(std::u16string(g_SlotLetters[0]), u"A");
  EXPECT_EQ(std::u16string(g_SlotLetters[1]), u"B");
  EXPECT_EQ(std::u16string(g_SlotLetters[2]), u"C");
  // STREQ compares the text; EXPECT_EQ on two char pointers would compare addresses.
  EXPECT_STREQ(g_MoEntryNames[0], "KV710_BASEDATA");
  EXPECT_STREQ(g_MoEntryNames[1], "KV710_MERGE");
  EXPECT_STREQ(g_MoEntryNames[2], "KV710_TONECAP");
}

TEST(SettingsRecordsTest, StartValues) {
  EXPECT_TRUE(NonZeroOffsets(g_SystemSettings).empty());
  EXPECT_TRUE(NonZeroOffsets(g_DeviceSystemSettings).empty());
  EXPECT_TRUE(NonZeroOffsets(g_CtrlSettings).empty());
  EXPECT_TRUE(NonZeroOffsets(g_DeviceCtrlSettings).empty());
  EXPECT_TRUE(NonZeroOffsets(g_AssignViewState).empty());
  // Output settings are the exception among these records: eqOutput starts at 1. One nonzero byte
  // at offset 0 accounts for it and leaves the rest zero.
  for (const OutputSettings* s : {&g_OutputSettings, &g_DeviceOutputSettings}) {
    std::vector<size_t> nonzero = NonZeroOffsets(*s);
    ASSERT_EQ(nonzero.size(), 1u);
    EXPECT_EQ(nonzero[0], 0u);
    EXPECT_EQ(s->eqOutput, 1);
  }
  OutputSettings fresh;
  EXPECT_EQ(fresh.eqOutput, 1);
  EXPECT_EQ(NonZeroOffsets(fresh).size(), 1u);
}

TEST(SettingsRecordsTest, FieldsLandOnTheirBytes) {
  CtrlSettings ctrl;
  ctrl.globalTempo = 1205;
  ctrl.switchSource[3] = 1;
  ctrl.pedalSetting[1] = 7;
  ctrl.volPosition = 100;
  // 1205 is 0x04B5, so the low byte 0xB5 comes first and 0x04 second.
  EXPECT_EQ(Bytes(&ctrl)[0], 1205 & 0xFF);
  EXPECT_EQ(Bytes(&ctrl)[1], 1205 >> 8);
  EXPECT_EQ(Bytes(&ctrl)[13], 1);
  EXPECT_EQ(Bytes(&ctrl)[35], 7);
  EXPECT_EQ(Bytes(&ctrl)[37], 100);

  SystemSettings system;
  system.midiProgramTable[254] = 127;
  system.midiProgramMap[255] = 254;
  system.systemOutput = 1;
  // The last map entry lands on byte 292 + 255 = 547, directly before systemOutput at 548.
  EXPECT_EQ(Bytes(&system)[36 + 254], 127);
  EXPECT_EQ(Bytes(&system)[292 + 255], 254);
  EXPECT_EQ(Bytes(&system)[548], 1);

  AssignViewState view;
  view.listPage[1][14] = 3;
  EXPECT_EQ(Bytes(&view)[30], 3);
}

TEST(SettingsRecordsTest, ShownEqGroupFollowsEqOutput) {
  struct Case { uint8_t eqOutput; int byteOffset; };  // -1: none
  // Only the values 1 and 2 select a group. The first starts at byte 20 and its nine words take 18
  // bytes, so the second follows at 38.
  const Case cases[] = {{1, 20}, {2, 38}, {0, -1}, {3, -1}, {255, -1}};
  for (const Case& c : cases) {
    // A new object for each case keeps the marker written into one group from reaching the next
    // case.
    OutputSettings settings;
    settings.eqOutput = c.eqOutput;
    uint16_t* group = ShownEqGroup(&settings);
    if (c.byteOffset < 0) {
      EXPECT_EQ(group, nullptr) << int(c.eqOutput);
      // Leaving the iteration here keeps the pointer checks and the write below away from a null
      // group.
      continue;
    }
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(group) - Bytes(&settings), c.byteOffset);
    group[8] = 0x1111;  // the group's last word ends 18 bytes later
    EXPECT_EQ(Bytes(&settings)[c.byteOffset + 16], 0x11);
    EXPECT_EQ(Bytes(&settings)[c.byteOffset + 17], 0x11);
  }
  EXPECT_EQ(ShownEqGroup(nullptr), nullptr);
}

TEST(ToneCaptureTest, StartZeroed) {
  for (const ToneCaptureRecord& r : g_ToneCaptureRecords) EXPECT_TRUE(NonZeroOffsets(r).empty());
  // The kinds are zero at this point only while tests that mark slots clear them again, as
  // SlotKindsAreOneHot does.
  for (uint16_t crc : g_ToneCaptureCrcs) EXPECT_EQ(crc, 0);
  for (uint8_t kind : g_ToneCapSlotKinds) EXPECT_EQ(kind, 0);
}

TEST(ToneCaptureTest, SlotKindsAreOneHot) {
  struct Step {
    int slot;
    int kindByte;
    uint8_t rows[3];  // bytes [slot], [50 + slot], [100 + slot] afterwards
    int kind;         // ToneCapSlotKind afterwards
  };
  // The steps build on each other and their order matters. Slot 7 moves from kind 1 to 0 to 2, so
  // each step also shows that the previous mark was removed. A kind outside 0 to 2 leaves the slot
  // with no mark, which reads back as -1.
  const Step steps[] = {
      {7, 1, {0, 1, 0}, 1},
      {7, 0, {1, 0, 0}, 0},
      {7, 2, {0, 0, 1}, 2},
      {7, 5, {0, 0, 0}, -1},
      {7, 255, {0, 0, 0}, -1},
      {7, -1, {0, 0, 0}, -1},
      {0, 2, {0, 0, 1}, 2},
      {49, 0, {1, 0, 0}, 0},
  };
  std::memset(g_ToneCapSlotKinds, 0, sizeof(g_ToneCapSlotKinds));
  for (const Step& s : steps) {
    SetToneCapSlotKind(s.slot, s.kindByte);
    for (int k = 0; k < 3; ++k) {
      // The array is three rows of 50, one for each kind, so slot 7 is looked up at bytes 7, 57
      // and 107.
      EXPECT_EQ(g_ToneCapSlotKinds[k * 50 + s.slot], s.rows[k]) << s.slot << " " << s.kindByte;
    }
    EXPECT_EQ(ToneCapSlotKind(s.slot), s.kind);
  }
  // Only slots 0, 7 and 49 were ever marked.
  uint8_t before[150];
  std::memcpy(before, g_ToneCapSlotKinds, sizeof(before));
  // 50, 100 and 149 are valid byte indexes but not valid slots. Without a range check, slot 50
  // would land in the next row and alter the mark of slot 0.
  for (int bad : {-1, 50, 100, 149}) {
    SetToneCapSlotKind(bad, 1);
    EXPECT_EQ(ToneCapSlotKind(bad), -1);
  }
  EXPECT_EQ(std::memcmp(before, g_ToneCapSlotKinds, sizeof(before)), 0);
  std::memset(g_ToneCapSlotKinds, 0, sizeof(g_ToneCapSlotKinds));
}

TEST(ToneCaptureTest, NamesAreBoundedByTheirField) {
  auto record = std::make_unique<ToneCaptureRecord>();
  std::memset(record.get(), 0, sizeof(ToneCaptureRecord));
  // All 25 bytes are filled and the first data byte is set to X, so a read that ignored the
  // field's end would return a longer name.
  std::memcpy(record->name, "0123456789012345678901234", 25);  // no terminator
  record->data[0] = 'X';
  EXPECT_EQ(ToneCaptureName(*record), u"0123456789012345678901234");

  SetToneCaptureName(record.get(), u"0123456789012345678901234567");
  // Storing keeps 24 characters and leaves byte 24 for the NUL; the X in the data shows that
  // nothing was written beyond the name.
  EXPECT_EQ(ToneCaptureName(*record), u"012345678901234567890123");
  EXPECT_EQ(record->name[24], 0);
  EXPECT_EQ(record->data[0], 'X');

  struct Case { std::u16string label; std::u16string name; };
  // The name is what follows the colon, and a label without a colon gives an empty name. One
  // record serves all cases, so "07:" coming after "50:x" also proves that the old name is
  // cleared.
  const Case cases[] = {
      {u"01:My Capture", u"My Capture"},
      {u"50:x", u"x"},
      {u"07:", u""},
      {u"07", u""},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SetToneCaptureNameFromLabel(record.get(), c.label);
    EXPECT_EQ(ToneCaptureName(*record), c.name);
  }
}
