/*
 * Runs the import against real .mo files and checks what it leaves in the program's globals. Apart
 * from the file-name table, each test writes its files into a scratch folder, scripts the
 * chooser's answer and any message-box answers, calls RunImport, then reads the staging preset,
 * bank, merge store, slot list and capture tables. The script has to be set before the call,
 * because the import asks for its files itself. All tests share those globals, so the fixture
 * clears them before and after each test. SeveralCaptures builds on the fixture for batches that
 * compete for one capture slot.
 */
#include "files/preset_import.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <tuple>

#include "catalogue/tone_capture.h"
#include "files/capture_import.h"
#include "files/files_entry.h"
#include "files/mo_file.h"
#include "files/preset_file.h"
#include "files/preset_normalize.h"
#include "link/crc16.h"
#include "link/link_ui_state.h"
#include "link/transfer_state.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "tests/support/file_test_support.h"

namespace {

// Module ids count from 1 while the modules array counts from 0, hence the minus one here and
// wherever ModuleDelay is used as an index.
constexpr int kToneCapModule = ModuleToneCap - 1;

// Puts the shared tables into the state of a unit that holds nothing. A zeroed kind table reads
// back as -1 from ToneCapSlotKind, which means a free slot. The slot list gets -7, which is
// neither a slot nor an ImportResult, so a test can tell an entry the import wrote from one it
// left alone. g_ImportCaptureSlot and g_ImportedPresets are not cleared here; a test that needs a
// known starting value sets it itself.
void ResetFileGlobals() {
  std::memset(g_ToneCaptureRecords, 0, sizeof g_ToneCaptureRecords);
  std::memset(g_ToneCaptureCrcs, 0, sizeof g_ToneCaptureCrcs);
  std::memset(g_ToneCapSlotKinds, 0, sizeof g_ToneCapSlotKinds);
  for (auto& p : g_PresetBank) p = PresetRecord();
  g_StagingPreset = PresetRecord();
  std::memset(g_MergeStore.flat, 0, kMergeFlatSize);
  g_MergeStore.current = MergeRecord();
  for (auto& r : g_MergeStore.stored) r = MergeRecord();
  g_OpenView = 0;
  for (int& s : g_TransferSlotList) s = -7;
}

// A preset in file form with a recognisable tempo and a capture slot.
PresetRecord FilePreset(uint16_t tempo, int captureSlot = -1, uint16_t kind = 0) {
  // The TONE CAP module keeps its capture slot in model, counted from 1, with 0 for no capture:
  // slot 4 is stored as 5, and the default -1 becomes 0. words[5] holds the kind the preset
  // expects of that capture. The line must follow the loop, which sets every model to 1 and would
  // otherwise point the preset at slot 0.
  PresetRecord p;
  p.tempo = tempo;
  for (auto& m : p.modules) m.model = 1;
  p.modules[kToneCapModule].model = static_cast<uint8_t>(captureSlot + 1);
  p.modules[kToneCapModule].words[5] = kind;
  p.expAssign.target[0] = 2;
  p.expAssign.target[1] = 3;
  return p;
}

// Data of the full capture length that starts with the seed and rises by 3 per byte, wrapping at
// 256: seed 10 gives 10, 13, 16. As the first byte is the seed, a test can tell from data[0] alone
// which file's capture ended up in a record.
std::vector<uint8_t> CaptureData(uint8_t seed) {
  std::vector<uint8_t> d(kToneCaptureDataSize);
  for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>(seed + i * 3);
  return d;
}

// What WriteContainer puts into a file; a null pointer leaves that entry out. The pointers are
// borrowed and must stay valid until the call returns. Tests fill the struct by position as well
// as by field name, so the order of the fields matters. recordBytes may be lowered to write a
// cut-off record, but not raised above the record size, since that many bytes are read from
// record.
struct ContainerParts {
  const PresetRecord* record = nullptr;
  const std::vector<uint8_t>* merge = nullptr;
  const std::vector<uint8_t>* capture = nullptr;
  const char* captureLabel = "MyCap";
  size_t recordBytes = kPresetRecordSize;
};

// Adds the entries in a fixed order, each followed directly by its own payload. ASSERT_TRUE is
// possible here because the function returns void; a failed save ends only this helper, and the
// calling test runs on with the failure recorded.
void WriteContainer(const std::string& path, const ContainerParts& s) {
  MoFile mo;
  if (s.record) {
    mo.AddEntry("KV710_BASEDATA", "KV710_BASEDATA", 1, 4);
    mo.AppendPayload(reinterpret_cast<const uint8_t*>(s.record), s.recordBytes);
  }
  if (s.merge) {
    mo.AddEntry("KV710_MERGE", "KV710_MERGE", 5, 8);
    mo.AppendPayload(s.merge->data(), s.merge->size());
  }
  if (s.capture) {
    mo.AddEntry("KV710_TONECAP", s.captureLabel, 9, 17);
    mo.AppendPayload(s.capture->data(), s.capture->size());
  }
  ASSERT_TRUE(mo.Save(path));
}

// Lays out a single-preset file: the record at 512, the merge data at 2560, ending at 4608, and at
// 508 the byte sum of everything from 512 on. The sum is written last because it covers both
// blocks, and its own field lies in front of the summed range. merge must hold at least 2048
// bytes.
std::vector<uint8_t> SinglePresetImage(const PresetRecord& record, const std::vector<uint8_t>& merge) {
  std::vector<uint8_t> b(kPresetFileSize, 0);
  PutU32(b, 4, 3);
  PutU32(b, 8, 1);
  std::memcpy(b.data() + 512, &record, 2048);
  std::memcpy(b.data() + 2560, merge.data(), 2048);
  uint32_t sum = 0;
  for (int i = 512; i < kPresetFileSize; ++i) sum += b[i];
  PutU32(b, 508, sum);
  return b;
}

// Fixture for the tests that run a whole import. Message boxes are scripted from the start with no
// answers queued, so a test that expects a question adds its own. TearDown also runs after a
// failed ASSERT, which keeps scripts and global state from leaking into the next test.
class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFileGlobals();
    platform::ScriptMessageAnswers({});
  }
  void TearDown() override {
    platform::StopChooserScript();
    platform::StopMessageScript();
    ResetFileGlobals();
  }
  // Hands the import the same globals the program uses. The result is returned and not stored in
  // g_TransferSlotCount, since that is the caller's part.
  int RunImport() {
    return ImportPresetFiles(&g_StagingPreset, g_PresetBank, &g_MergeStore, g_TransferSlotList,
                             g_ImportedPresets);
  }
  // Chooses several files of the scratch folder.
  void ChooseSeveral(const std::vector<std::string>& leaves) {
    // All paths go into one chooser answer, in the order given, and that order becomes the order
    // of the slot list and of the imported records. The files need not exist, which lets a test
    // choose a name it never wrote.
    std::vector<std::u16string> paths;
    for (const auto& l : leaves) paths.push_back(dir_.WidePath(l));
    platform::ScriptChooserAnswers({paths});
  }
  ScratchFolder dir_;
};

TEST(ImportName, FileNameRule) {
  struct Case {
    const char16_t* title;
    bool valid;
    int slot;
    const char* name;
  } cases[] = {
      {u"03B-Lead.mo", true, 7, "Lead"},
      {u"03b-Lead.mo", false, 0, ""},
      {u"00A-Lead.mo", false, 0, ""},
      {u"86A-Lead.mo", false, 0, ""},
      {u"85C-Last.mo", true, 254, "Last"},
      {u"03BLead.mo", false, 0, ""},
      {u"03B-Lead!.mo", false, 0, ""},
      {u"3B-Lead.mo", true, 7, "Lead"},
      {u"  01A-Clean Tone  .mo", true, 0, "Clean Tone"},
      {u"01A-.mo", false, 0, ""},
      {u"01A-Lead", false, 0, ""},
      {u"01A-ABCDEFGHIJKLMN  XYZ.mo", true, 0, "ABCDEFGHIJKLMN"},
      {u"01A-ABCDEFGHIJKLMNO.mo", true, 0, "ABCDEFGHIJKLMNO"},
      {u"01A- Lead.mo", true, 0, " Lead"},
      {u"Bank07A-x.mo", true, 18, "x"},
      {u"xx7A-x.mo", false, 0, ""},
      {u"A-x.mo", false, 0, ""},
      {u"01A-L\u00e9ad.mo", false, 0, ""},
      {u"01A-a-b.mo", false, 0, ""},
      {u"-1A-x.mo", false, 0, ""},
  };
  // The slot is (bank - 1) * 3 plus 0, 1 or 2 for A, B or C: 03B gives 2 * 3 + 1 = 7 and 85C gives
  // 84 * 3 + 2 = 254, the last one. Text before a two-digit bank is ignored, so Bank07A is 18. The
  // name is cut to 15 characters before trailing blanks go: fourteen letters, two blanks and XYZ
  // become fourteen letters and one blank, then just the letters. A leading blank stays.
  for (const Case& c : cases) {
    int slot = -1;
    std::string name;
    EXPECT_EQ(ParsePresetFileName(c.title, &slot, &name), c.valid) << Utf16ToUtf8(c.title);
    if (!c.valid) continue;
    EXPECT_EQ(slot, c.slot) << Utf16ToUtf8(c.title);
    EXPECT_EQ(name, c.name) << Utf16ToUtf8(c.title);
  }
}

TEST_F(Import, OneContainerBecomesTheStagingPreset) {
  PresetRecord p = FilePreset(1200);
  // A target of 0 is what normalising turns into 1, so the check further down shows that the
  // preset went through that step.
  p.expAssign.target[1] = 0;
  std::vector<uint8_t> merge(kMergeFlatSize, 0x11);
  WriteContainer(dir_.Path("03B-Lead.mo"), {&p, &merge});
  platform::ScriptChooserAnswers({{dir_.WidePath("03B-Lead.mo")}});
  EXPECT_EQ(RunImport(), 1);
  // The one-file road ignores the slot in the file name: 03B means slot 7, yet the list gets 0.
  EXPECT_EQ(g_TransferSlotList[0], 0);
  EXPECT_EQ(g_StagingPreset.tempo, 1200);
  EXPECT_STREQ(reinterpret_cast<const char*>(g_StagingPreset.name), "Lead");
  EXPECT_EQ(g_StagingPreset.expAssign.target[1], 1);  // normalised
  EXPECT_EQ(g_MergeStore.flat[0], 0);                  // SYNTH row cleared
  EXPECT_EQ(g_MergeStore.flat[320], 0x11);
  EXPECT_EQ(g_PresetBank[7].tempo, 0);  // the bank is not touched
}

TEST_F(Import, OneFileResults) {
  PresetRecord p = FilePreset(1);
  WriteContainer(dir_.Path("03B-Lead.mo"), {&p});
  // 4608 bytes is what the parts of a single-preset file add up to, 512 + 2048 + 2048, so the
  // length alone does not give this file away and its content has to be rejected, both as a single
  // preset and as a container.
  ASSERT_TRUE(WriteBytes(dir_.Path("01A-Junk.mo"), std::vector<uint8_t>(4608, 3)));
  // One byte less than the 2048 of a full record. The entry is found but too short, which gives
  // ImportShortEntry where an unreadable file gives ImportBadFile; the user sees the same message
  // for both.
  WriteContainer(dir_.Path("01A-Short.mo"), {.record = &p, .recordBytes = 2047});
  struct Case {
    std::string chosen;
    int result;
    const char16_t* message;
  } cases[] = {
      {"03b-Lead.mo", ImportBadName, u"Wrong file name format!\r\nPlease check compatibility of file name."},
      {"01A-Junk.mo", ImportBadFile, u"Wrong file format!\r\nPlease check compatibility of preset file."},
      {"01A-Short.mo", ImportShortEntry, u"Wrong file format!\r\nPlease check compatibility of preset file."},
      {"01A-Missing.mo", ImportBadFile, u"Wrong file format!\r\nPlease check compatibility of preset file."},
  };
  for (const Case& c : cases) {
    platform::ScriptChooserAnswers({{dir_.WidePath(c.chosen)}});
    int r = RunImport();
    EXPECT_EQ(r, c.result) << c.chosen;
    EXPECT_EQ(std::u16string(ImportResultMessage(r)), c.message) << c.chosen;
  }
  // An answer without paths is a cancelled chooser. It ends quietly: the result has no message.
  platform::ScriptChooserAnswers({{}});
  EXPECT_EQ(RunImport(), ImportNothing);
  EXPECT_EQ(ImportResultMessage(ImportNothing), nullptr);
  platform::ScriptChooserAnswers({{u"03B-Lead.mo"}});  // a path without a folder
  EXPECT_EQ(RunImport(), ImportBadName);
}

// A one-file import whose container holds no readable preset has nothing
// to make the unit's current preset: it is refused, and nothing changes.
TEST_F(Import, OneContainerWithoutAReadablePresetIsRefused) {
  auto cap = CaptureData(3);
  std::vector<uint8_t> merge(kMergeFlatSize, 0x55);
  PresetRecord p = FilePreset(5, 2, 0);
  WriteContainer(dir_.Path("02B-Capture.mo"), {.capture = &cap});
  WriteContainer(dir_.Path("02B-Merge.mo"), {.merge = &merge});
  WriteContainer(dir_.Path("02B-Short.mo"), {.record = &p, .capture = &cap, .recordBytes = 100});
  struct Case {
    const char* file;
    int result;
  } cases[] = {
      {"02B-Capture.mo", ImportBadFile},
      {"02B-Merge.mo", ImportBadFile},
      {"02B-Short.mo", ImportShortEntry},
  };
  for (const Case& c : cases) {
    // Marks everything a successful import would overwrite, anew for each case, so that a partial
    // change shows up even when the import ends with the right result.
    g_StagingPreset = FilePreset(4321);
    std::memset(g_MergeStore.flat, 0x77, kMergeFlatSize);
    g_ImportCaptureSlot = 9;
    platform::ScriptChooserAnswers({{dir_.WidePath(c.file)}});
    const int r = RunImport();
    EXPECT_EQ(r, c.result) << c.file;
    EXPECT_EQ(std::u16string(ImportResultMessage(r)),
              u"Wrong file format!\r\nPlease check compatibility of preset file.") << c.file;
    EXPECT_EQ(g_StagingPreset.tempo, 4321) << c.file;
    EXPECT_EQ(g_StagingPreset.name[0], 0) << c.file;
    EXPECT_EQ(g_MergeStore.flat[500], 0x77) << c.file;
    EXPECT_EQ(g_ImportCaptureSlot, 9) << c.file;
    // The -7 dates from SetUp and is not renewed between the cases, so a write by any of them
    // would show here.
    EXPECT_EQ(g_TransferSlotList[0], -7) << c.file;
    for (const auto& record : g_ToneCaptureRecords) ASSERT_EQ(record.state, 0) << c.file;
  }
}

// The TONE CAP overlay works on the capture slot the last one-file import
// remembered: an import that fails leaves that slot, its capture record and
// the staging record as they were.
TEST_F(Import, FailedOneFileImportKeepsTheRememberedCaptureSlot) {
  PresetRecord p = FilePreset(5, 2, 0);
  auto shortCapture = CaptureData(3);
  shortCapture.resize(100);
  auto cap = CaptureData(4);
  WriteContainer(dir_.Path("02B-ShortCapture.mo"), {.record = &p, .capture = &shortCapture});
  WriteContainer(dir_.Path("02B-ShortRecord.mo"), {.record = &p, .capture = &cap, .recordBytes = 100});
  WriteContainer(dir_.Path("02b-BadName.mo"), {.record = &p, .capture = &cap});
  ASSERT_TRUE(WriteBytes(dir_.Path("02B-Junk.mo"), std::vector<uint8_t>(300, 9)));
  struct Case {
    const char* file;
    int result;
  } cases[] = {
      {"02B-ShortCapture.mo", ImportShortEntry},
      {"02B-ShortRecord.mo", ImportShortEntry},
      {"02b-BadName.mo", ImportBadName},
      {"02B-Junk.mo", ImportBadFile},
  };
  for (const Case& c : cases) {
    g_ImportCaptureSlot = 9;
    g_StagingPreset = FilePreset(4321);
    // Slot 2 is the one the failing files ask for and slot 9 the one remembered from before. Both
    // are filled with a pattern, and slot 2 is compared byte for byte afterwards, so a capture
    // copied in before the failure was noticed would be caught.
    for (int slot : {2, 9}) {
      std::memset(&g_ToneCaptureRecords[slot], 0x3C, sizeof g_ToneCaptureRecords[slot]);
    }
    const ToneCaptureRecord before = g_ToneCaptureRecords[2];
    platform::ScriptChooserAnswers({{dir_.WidePath(c.file)}});
    EXPECT_EQ(RunImport(), c.result) << c.file;
    EXPECT_EQ(g_ImportCaptureSlot, 9) << c.file;
    EXPECT_EQ(ImportCaptureSource(), &g_ToneCaptureRecords[9]) << c.file;
    EXPECT_EQ(std::memcmp(&g_ToneCaptureRecords[2], &before, sizeof before), 0) << c.file;
    EXPECT_EQ(g_StagingPreset.tempo, 4321) << c.file;
    EXPECT_EQ(g_OpenView, 0) << c.file;
  }
  // A one-file import that succeeds remembers its preset's slot.
  WriteContainer(dir_.Path("02B-Good.mo"), {.record = &p, .capture = &cap});
  platform::ScriptChooserAnswers({{dir_.WidePath("02B-Good.mo")}});
  EXPECT_EQ(RunImport(), 1);
  EXPECT_EQ(g_ImportCaptureSlot, 2);
  EXPECT_EQ(ImportCaptureSource(), &g_ToneCaptureRecords[2]);
}

TEST_F(Import, ContainerWithAHugeEntryCountImports) {
  PresetRecord p = FilePreset(1234);
  WriteContainer(dir_.Path("04A-Huge.mo"), {&p});
  auto b = ReadBytes(dir_.Path("04A-Huge.mo"));
  PutU32(b, 80, 0xFFFFFFFFu);  // only offset slot 0 is filled
  // The header was changed, so the checksum has to be redone or the file would be refused for that
  // reason and the entry count never tested. The sum leaves out the checksum field itself and is
  // stored lowest byte first in eight bytes.
  const uint64_t sum = MoByteSum(b.data(), kMoChecksumOffset) + MoByteSum(b.data() + 512, b.size() - 512);
  for (int i = 0; i < 8; ++i) b[kMoChecksumOffset + i] = static_cast<uint8_t>(sum >> (8 * i));
  ASSERT_TRUE(WriteBytes(dir_.Path("04A-Huge.mo"), b));
  platform::ScriptChooserAnswers({{dir_.WidePath("04A-Huge.mo")}});
  EXPECT_EQ(RunImport(), 1);
  EXPECT_EQ(g_StagingPreset.tempo, 1234);
}

TEST_F(Import, OneSinglePresetFile) {
  PresetRecord p = FilePreset(900, 4, 2);
  p.modules[ModuleDelay - 1].model = 1;
  p.modules[ModuleDelay - 1].words[5] = 1;
  std::vector<uint8_t> merge(kMergeFlatSize, 0x22);
  ASSERT_TRUE(WriteBytes(dir_.Path("10C-Solo.mo"), SinglePresetImage(p, merge)));
  // The preset asks for kind 2, while the unit's slot 4 holds kind 1 and still has a record marked
  // pending. A single-preset file carries no capture, so the preset has to take over the unit's
  // kind and the pending mark has to go back to empty.
  g_ToneCaptureRecords[4].state = ToneCapturePending;
  SetToneCapSlotKind(4, 1);
  platform::ScriptChooserAnswers({{dir_.WidePath("10C-Solo.mo")}});
  EXPECT_EQ(RunImport(), 1);
  EXPECT_EQ(g_StagingPreset.tempo, 900);
  EXPECT_EQ(g_StagingPreset.modules[ModuleDelay - 1].words[5], 0);  // trail cleared
  EXPECT_EQ(g_StagingPreset.modules[kToneCapModule].words[5], 1);   // kind fix-up
  EXPECT_EQ(g_ToneCaptureRecords[4].state, ToneCaptureEmpty);
  EXPECT_EQ(g_ImportCaptureSlot, 4);
  EXPECT_EQ(g_MergeStore.flat[319], 0);
  EXPECT_EQ(g_MergeStore.flat[2047], 0x22);
}

TEST_F(Import, OneContainerWithDifferentCaptureOpensOverlay) {
  PresetRecord p = FilePreset(1, 6, 0);
  auto capture = CaptureData(1);
  capture.resize(4608, 0);
  WriteContainer(dir_.Path("01A-Cap.mo"), {&p, nullptr, &capture, "Amp Capture"});
  // Kind 0 is a real kind, so slot 6 is occupied; only -1 means free. With a checksum unlike that
  // of the file's capture, the import cannot go ahead on its own: it stores the capture as
  // pending, opens the overlay and returns ImportNothing, although the staging preset is already
  // filled.
  SetToneCapSlotKind(6, 0);
  g_ToneCaptureCrcs[6] = 0x1234;
  platform::ScriptChooserAnswers({{dir_.WidePath("01A-Cap.mo")}});
  EXPECT_EQ(RunImport(), ImportNothing);
  EXPECT_EQ(g_OpenView, kToneCapOverlayView);
  EXPECT_EQ(g_ToneCaptureRecords[6].state, ToneCapturePending);
  EXPECT_STREQ(reinterpret_cast<const char*>(g_ToneCaptureRecords[6].name), "Amp Capture");
  EXPECT_EQ(g_ToneCaptureCrcs[6], 0x1234);  // untouched on the one-file road
  EXPECT_EQ(g_ImportCaptureSlot, 6);
  EXPECT_STREQ(reinterpret_cast<const char*>(g_StagingPreset.name), "Cap");

  // The same capture as the unit's: no overlay.
  g_OpenView = 0;
  // Captures are compared by a checksum over their first 2048 bytes only, not over the whole
  // entry.
  g_ToneCaptureCrcs[6] = Crc16(capture.data(), 2048);
  platform::ScriptChooserAnswers({{dir_.WidePath("01A-Cap.mo")}});
  EXPECT_EQ(RunImport(), 1);
  EXPECT_EQ(g_OpenView, 0);
}

TEST_F(Import, SeveralFilesGoToTheirSlots) {
  PresetRecord a = FilePreset(111), b = FilePreset(222), c = FilePreset(333);
  b.expAssign.mode[0] = 1;
  std::vector<uint8_t> mergeA(kMergeFlatSize, 0), mergeC(kMergeFlatSize, 0);
  // Two patterns that differ per file, so that swapped merge data would show. Values wrap at 256:
  // byte 320 of the first file is 64, and byte 400 of the third is 2800 mod 256 = 240.
  for (int i = 0; i < 1700; ++i) {
    mergeA[i] = static_cast<uint8_t>(i);
    mergeC[i] = static_cast<uint8_t>(i * 7);
  }
  WriteContainer(dir_.Path("01A-First.mo"), {&a, &mergeA});
  WriteContainer(dir_.Path("02C-Second.mo"), {&b});
  ASSERT_TRUE(WriteBytes(dir_.Path("85C-Third.mo"), SinglePresetImage(c, mergeC)));
  // The file for slot 5 has no MERGE entry. The old 99 must not survive, or the new preset would
  // be sent with the merge data of the one it replaces.
  g_MergeStore.stored[5].cells[40].value[0] = 99;  // slot 5 gets zeros
  ChooseSeveral({"01A-First.mo", "02C-Second.mo", "85C-Third.mo"});
  EXPECT_EQ(RunImport(), 3);
  EXPECT_EQ(g_TransferSlotList[0], 0);
  EXPECT_EQ(g_TransferSlotList[1], 5);
  EXPECT_EQ(g_TransferSlotList[2], 254);
  EXPECT_EQ(g_PresetBank[0].tempo, 111);
  EXPECT_STREQ(reinterpret_cast<const char*>(g_PresetBank[5].name), "Second");
  EXPECT_EQ(g_PresetBank[254].tempo, 333);
  const uint8_t* stored0 = g_MergeStore.stored[0].Bytes();
  EXPECT_EQ(stored0[319], 0);  // SYNTH row cleared
  EXPECT_EQ(stored0[320], static_cast<uint8_t>(320));
  EXPECT_EQ(stored0[1699], static_cast<uint8_t>(1699));
  const uint8_t* stored5 = g_MergeStore.stored[5].Bytes();
  for (int i = 0; i < 1700; ++i) ASSERT_EQ(stored5[i], 0) << i;
  EXPECT_EQ(g_MergeStore.stored[254].Bytes()[400], static_cast<uint8_t>(400 * 7));
}

// A file whose name part is exactly what the export writes for the name it
// holds keeps that name byte for byte; any other name part (a file the
// user renamed, also in case only or by a blank) names the preset. Both
// kinds of file, on the one-file and the several-file road.
TEST_F(Import, StoredNameKeptOnlyUnderTheNameTheExportWrites) {
  // Each row gives the name stored in the file, the name part of the file name and the name
  // expected after import. The rows follow from what the export writes: a hyphen becomes a blank,
  // sharp s becomes ss, accents are dropped, and a name with nothing usable becomes Preset. The
  // literals are split after \xdf because a following e would be read as another hex digit.
  struct Case {
    const char* stored;    // Windows-1252
    const char* filePart;  // UTF-8
    const char* imported;  // Windows-1252
  } const cases[] = {
      {"Lo-Fi", "Lo Fi", "Lo-Fi"},
      {"Lo-Fi", "Lo  Fi", "Lo  Fi"},
      {"Lo-Fi", "LO FI", "LO FI"},
      {"Lo-Fi", "lo Fi", "lo Fi"},
      {"Stra\xdf" "e", "Strasse", "Stra\xdf" "e"},
      {"Stra\xdf" "e", "Strase", "Strase"},
      {"\x8cuvre", "OEuvre", "\x8cuvre"},
      {"Caf\xe9", "Cafe", "Caf\xe9"},
      {"Caf\xe9", "Caf", "Caf"},
      {"Lead  ", "Lead  ", "Lead  "},
      {"Lead  ", "Lead", "Lead"},
      {"", "Preset", ""},
      {"", "Clean", "Clean"},
      {"#%&", "Preset", "#%&"},
      {"#%&", "Preset2", "Preset2"},
      {"Preset", "Preset", "Preset"},
      {"Lead", "Lead", "Lead"},
      {"\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf", "ssssssssssssssssssssssssssssss",
       "\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf"},
      {"\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf", "sssssssssssssss", "sssssssssssssss"},
  };
  // The last two rows show that the whole name part is compared, not its first 15 characters:
  // fifteen sharp s export as thirty s, so a file with only fifteen s counts as renamed.
  constexpr int kCases = sizeof cases / sizeof cases[0];
  // Gives row l the bank l + 1 and the letter A, which is slot l * 3: row 4 is 05A, slot 12. No
  // two rows share a slot, so the bank can be checked for all of them after one batch.
  auto fileName = [](int l, const Case& c) {
    char head[16];
    std::snprintf(head, sizeof head, "%.2dA-", l + 1);
    return std::string(head) + c.filePart + ".mo";
  };
  auto nameOf = [](const uint8_t* field) { return std::string(reinterpret_cast<const char*>(field), 16); };
  // Builds the full 16-byte field padded with zeros. Comparing all 16 bytes also catches remains
  // of a longer stored name behind the end of the new one, which a string comparison would miss.
  auto expected = [](const Case& c) {
    uint8_t field[16] = {};
    std::memcpy(field, c.imported, std::strlen(c.imported));
    return std::string(reinterpret_cast<const char*>(field), 16);
  };
  for (bool single : {false, true}) {
    SCOPED_TRACE(single ? "single-preset files" : "containers");
    std::vector<std::string> leaves;
    for (int l = 0; l < kCases; ++l) {
      PresetRecord p = FilePreset(static_cast<uint16_t>(l + 1));
      std::memcpy(p.name, cases[l].stored, std::strlen(cases[l].stored));
      const std::string leaf = fileName(l, cases[l]);
      if (single) {
        ASSERT_TRUE(WriteBytes(dir_.Path(leaf), SinglePresetImage(p, std::vector<uint8_t>(kMergeFlatSize, 0))));
      } else {
        WriteContainer(dir_.Path(leaf), {&p});
      }
      leaves.push_back(leaf);

      // Every file is first imported alone, then all of them as one batch, so both roads have to
      // agree on the name.
      platform::ScriptChooserAnswers({{dir_.WidePath(leaf)}});
      ASSERT_EQ(RunImport(), 1) << leaf;
      EXPECT_EQ(nameOf(g_StagingPreset.name), expected(cases[l])) << leaf;
    }
    ChooseSeveral(leaves);
    ASSERT_EQ(RunImport(), kCases);
    for (int l = 0; l < kCases; ++l) {
      EXPECT_EQ(nameOf(g_PresetBank[l * 3].name), expected(cases[l])) << leaves[l];
      EXPECT_EQ(nameOf(g_ImportedPresets[l].record.name), expected(cases[l])) << leaves[l];
    }
    for (const std::string& leaf : leaves) std::filesystem::remove(dir_.Path(leaf));
  }
  EXPECT_TRUE(platform::TakeShownMessages().empty());
}

TEST_F(Import, SeveralFilesSameSlotAndDefaults) {
  PresetRecord a = FilePreset(1), b = FilePreset(2);
  WriteContainer(dir_.Path("04A-One.mo"), {&a});
  WriteContainer(dir_.Path("04A-Two.mo"), {&b});
  std::vector<uint8_t> merge(kMergeFlatSize, 0);
  // Alone, a container with only merge data is refused. In a batch it is accepted, and its slot
  // gets the default preset under the file's name.
  WriteContainer(dir_.Path("05A-Empty.mo"), {.merge = &merge});
  ChooseSeveral({"04A-One.mo", "04A-Two.mo", "05A-Empty.mo"});
  EXPECT_EQ(RunImport(), 3);
  // Both files name slot 9, (4 - 1) * 3. Neither is dropped from the list, so the count stays 3,
  // and in the bank the later file wins.
  EXPECT_EQ(g_TransferSlotList[0], 9);
  EXPECT_EQ(g_TransferSlotList[1], 9);
  EXPECT_EQ(g_PresetBank[9].tempo, 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(g_PresetBank[9].name), "Two");
  PresetRecord expected;  // the default record, normalised, with the name
  // The name is set after normalising, and the six bytes include the terminator, since the whole
  // record is compared.
  NormalizeImportedPreset(&expected, nullptr, false);
  std::memcpy(expected.name, "Empty", 6);
  EXPECT_EQ(std::memcmp(&g_PresetBank[12], &expected, sizeof expected), 0);
}

TEST_F(Import, BadThirdNameLeavesTheBankAlone) {
  PresetRecord a = FilePreset(1);
  WriteContainer(dir_.Path("01A-One.mo"), {&a});
  WriteContainer(dir_.Path("01B-Two.mo"), {&a});
  WriteContainer(dir_.Path("01c-Three.mo"), {&a});
  ChooseSeveral({"01A-One.mo", "01B-Two.mo", "01c-Three.mo"});
  EXPECT_EQ(RunImport(), ImportBadName);
  // The first two files are good and would have left a tempo of 1 here if the bank were written
  // file by file.
  EXPECT_EQ(g_PresetBank[0].tempo, 0);
  EXPECT_EQ(g_PresetBank[1].tempo, 0);
}

// ---- tone captures over several files ------------------------------------

class SeveralCaptures : public Import {
 protected:
  // Three containers using occupied slot 3 with captures unlike the unit's.
  void WriteThree() {
    // The files go to preset slots 0, 3 and 6 but share capture slot 3 and kind 2. Their captures
    // start with 10, 20 and 30 and are labelled Cap0 to Cap2, so a test can see whose capture won.
    // The unit's own capture there has kind 1 and checksum 0xBEEF, which makes the import ask.
    for (int i = 0; i < 3; ++i) {
      PresetRecord p = FilePreset(static_cast<uint16_t>(i + 1), 3, 2);
      auto cap = CaptureData(static_cast<uint8_t>(10 * (i + 1)));
      std::string label = "Cap" + std::to_string(i);
      WriteContainer(dir_.Path("0" + std::to_string(i + 1) + "A-P" + std::to_string(i) + ".mo"),
                     {&p, nullptr, &cap, label.c_str()});
    }
    SetToneCapSlotKind(3, 1);
    g_ToneCaptureCrcs[3] = 0xBEEF;
  }
  void ChooseThree() { ChooseSeveral({"01A-P0.mo", "02A-P1.mo", "03A-P2.mo"}); }
};

TEST_F(SeveralCaptures, ReplaceTakesAllCaptures) {
  WriteThree();
  platform::ScriptMessageAnswers({platform::AnswerYes});
  ChooseThree();
  EXPECT_EQ(RunImport(), 3);
  auto shown = platform::TakeShownMessages();
  // One answer covers the whole batch: three files conflict with slot 3 but a single question
  // appears. After Replace each capture overwrites the one before, so the third file's, starting
  // with 30, remains.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, u"Import");
  EXPECT_EQ(shown[0].kind & 0x0F, platform::MessageYesNoCancel);
  EXPECT_EQ(shown[0].yesLabel, u"Replace");
  EXPECT_EQ(shown[0].noLabel, u"Skip");
  EXPECT_EQ(g_ToneCaptureRecords[3].state, ToneCapturePending);
  EXPECT_STREQ(reinterpret_cast<const char*>(g_ToneCaptureRecords[3].name), "Cap2");
  EXPECT_EQ(g_ToneCaptureRecords[3].data[0], 30);
  EXPECT_EQ(ToneCapSlotKind(3), 2);  // the imported kind marks the slot
  EXPECT_EQ(g_PresetBank[0].modules[kToneCapModule].words[5], 2);
}

TEST_F(SeveralCaptures, SkipKeepsTheUnitsCapture) {
  WriteThree();
  platform::ScriptMessageAnswers({platform::AnswerNo});
  ChooseThree();
  EXPECT_EQ(RunImport(), 3);
  EXPECT_EQ(platform::TakeShownMessages().size(), 1u);
  EXPECT_EQ(g_ToneCaptureRecords[3].state, ToneCaptureSkipped);
  EXPECT_EQ(g_ToneCaptureRecords[3].data[0], 0);
  // The presets asked for kind 2. As the unit keeps its capture, all three are changed to that
  // capture's kind, 1, or they would not match what they play through.
  for (int s : {0, 3, 6}) EXPECT_EQ(g_PresetBank[s].modules[kToneCapModule].words[5], 1) << s;
}

// The unit receives none of a batch that ends early: the capture taken for
// its first file (record, checksum, marks) is taken back.
TEST_F(SeveralCaptures, CancelOnTheSecondFile) {
  // The first file uses free slot 8; the second meets the prompt.
  PresetRecord first = FilePreset(1, 8, 0);
  auto cap = CaptureData(77);
  WriteContainer(dir_.Path("01A-Free.mo"), {&first, nullptr, &cap, "Free"});
  WriteThree();
  platform::ScriptMessageAnswers({platform::AnswerCancel});
  ChooseSeveral({"01A-Free.mo", "02A-P1.mo", "03A-P2.mo"});
  EXPECT_EQ(RunImport(), ImportNothing);
  // By the time the question came up, the first file's capture had already been entered in slot 8;
  // each of these checks covers one table that has to be put back, down to the slot being free
  // again.
  EXPECT_EQ(g_ToneCaptureRecords[8].state, 0);
  EXPECT_EQ(g_ToneCaptureRecords[8].data[0], 0);
  EXPECT_EQ(g_ToneCaptureCrcs[8], 0);
  EXPECT_EQ(ToneCapSlotKind(8), -1);
  EXPECT_EQ(ToneCapSlotKind(3), 1);  // the unit's capture in slot 3 as before
  EXPECT_EQ(g_ToneCaptureCrcs[3], 0xBEEF);
  EXPECT_EQ(g_PresetBank[0].tempo, 0);
}

// Batches whose second file ends the import: whatever the first file placed
// in the capture tables goes back to what the unit holds.
TEST_F(SeveralCaptures, FailedBatchTakesBackEarlierCaptures) {
  PresetRecord free = FilePreset(1, 8, 2);
  auto cap = CaptureData(77);
  WriteContainer(dir_.Path("01A-Free.mo"), {&free, nullptr, &cap, "Free"});
  PresetRecord kept = FilePreset(2, 3, 0);
  WriteContainer(dir_.Path("01B-Kept.mo"), {&kept});  // no capture: slot 3 keeps the unit's
  std::vector<uint8_t> merge(kMergeFlatSize, 0);
  ASSERT_TRUE(WriteBytes(dir_.Path("01C-Single.mo"), SinglePresetImage(FilePreset(3, 3, 0), merge)));
  ASSERT_TRUE(WriteBytes(dir_.Path("02A-Junk.mo"), std::vector<uint8_t>(4608, 3)));
  PresetRecord shortCap = FilePreset(4, 9, 0);
  auto tooShort = CaptureData(1);
  tooShort.resize(3000);
  WriteContainer(dir_.Path("02B-Short.mo"), {&shortCap, nullptr, &tooShort, "S"});
  struct Case {
    std::vector<std::string> files;
    int result;
  } cases[] = {
      {{"01A-Free.mo", "02A-Junk.mo"}, ImportBadFile},
      {{"01A-Free.mo", "02b-Bad name.mo"}, ImportBadName},
      {{"01A-Free.mo", "02B-Short.mo"}, ImportShortEntry},
      {{"01B-Kept.mo", "02A-Junk.mo"}, ImportBadFile},
      {{"01C-Single.mo", "02A-Junk.mo"}, ImportBadFile},
  };
  // Each case starts from the same unit state, so nothing left by one can hide a fault in the
  // next. Slot 3 is marked pending on purpose: a preset without a capture clears that mark, as 01B
  // and 01C do, and the failure of the second file must bring it back. 02b-Bad name.mo is never
  // written, which shows that the name is checked before the file is opened.
  for (const Case& c : cases) {
    ResetFileGlobals();
    SetToneCapSlotKind(3, 1);  // the unit holds a capture in slot 3
    g_ToneCaptureCrcs[3] = 0xBEEF;
    g_ToneCaptureRecords[3].state = ToneCapturePending;
    g_ToneCaptureRecords[3].data[5] = 55;
    ChooseSeveral(c.files);
    EXPECT_EQ(RunImport(), c.result) << c.files[0];
    for (int slot : {8, 9}) {
      EXPECT_EQ(g_ToneCaptureRecords[slot].state, 0) << c.files[0];
      EXPECT_EQ(g_ToneCaptureRecords[slot].data[0], 0) << c.files[0];
      EXPECT_EQ(g_ToneCaptureCrcs[slot], 0) << c.files[0];
      EXPECT_EQ(ToneCapSlotKind(slot), -1) << c.files[0];
    }
    EXPECT_EQ(g_ToneCaptureRecords[3].state, ToneCapturePending) << c.files[0];
    EXPECT_EQ(g_ToneCaptureRecords[3].data[5], 55) << c.files[0];
    EXPECT_EQ(g_ToneCaptureCrcs[3], 0xBEEF) << c.files[0];
    EXPECT_EQ(ToneCapSlotKind(3), 1) << c.files[0];
    EXPECT_EQ(g_PresetBank[0].tempo, 0) << c.files[0];
  }
}

// A capture one preset of the batch brings goes to the unit, also when a
// later preset on the same slot brings none: that preset uses it, with its
// kind. On a free slot, and on the unit's slot once the user chose Replace.
TEST_F(SeveralCaptures, ALaterPresetWithoutACaptureKeepsTheBatchsOwn) {
  PresetRecord free = FilePreset(1, 8, 2);
  auto cap = CaptureData(77);
  WriteContainer(dir_.Path("01A-Free.mo"), {&free, nullptr, &cap, "Free"});
  PresetRecord usesFree = FilePreset(2, 8, 0);
  WriteContainer(dir_.Path("01B-Uses.mo"), {&usesFree});
  WriteThree();
  PresetRecord usesThree = FilePreset(3, 3, 0);
  WriteContainer(dir_.Path("02B-Uses.mo"), {&usesThree});
  platform::ScriptMessageAnswers({platform::AnswerYes});
  ChooseSeveral({"01A-Free.mo", "01B-Uses.mo", "02A-P1.mo", "02B-Uses.mo"});
  EXPECT_EQ(RunImport(), 4);
  EXPECT_EQ(platform::TakeShownMessages().size(), 1u);  // the Replace question of slot 3
  // Slot 8 is the free one, filled by 01A; slot 3 is the unit's, replaced by 02A. In both, the
  // later preset brings no capture and must not clear the pending one, as it would if the slot
  // held only the unit's capture.
  for (const auto& [slot, first, kind] : {std::tuple{8, 77, 2}, std::tuple{3, 20, 2}}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(g_ToneCaptureRecords[slot].state, ToneCapturePending);
    EXPECT_EQ(g_ToneCaptureRecords[slot].data[0], first);
    EXPECT_EQ(ToneCapSlotKind(slot), kind);
  }
  // The second and fourth presets were written with kind 0 and take over kind 2 from the capture
  // the batch brought.
  for (int l = 0; l < 4; ++l) EXPECT_EQ(g_ImportedPresets[l].record.modules[kToneCapModule].words[5], 2) << l;
}

TEST_F(SeveralCaptures, SameCaptureRaisesNoPrompt) {
  WriteThree();
  auto cap = CaptureData(10);
  g_ToneCaptureCrcs[3] = Crc16(cap.data(), 2048);
  ChooseSeveral({"01A-P0.mo"});
  // Choosing the same file twice is enough to take the several-file road, where a differing
  // capture would raise the question instead of the overlay.
  ChooseSeveral({"01A-P0.mo", "01A-P0.mo"});
  EXPECT_EQ(RunImport(), 2);
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  EXPECT_EQ(g_ToneCaptureRecords[3].state, ToneCaptureEmpty);
}

TEST_F(SeveralCaptures, AfterSkipAFreeSlotTakesWithoutChecksum) {
  WriteThree();
  PresetRecord free = FilePreset(9, 20, 1);
  auto cap = CaptureData(5);
  WriteContainer(dir_.Path("09A-Free.mo"), {&free, nullptr, &cap, "F"});
  platform::ScriptMessageAnswers({platform::AnswerNo});
  ChooseSeveral({"01A-P0.mo", "09A-Free.mo"});
  // The Skip given for slot 3 does not hold back a capture bound for a free slot: slot 20 is
  // filled and gets its kind, while its checksum stays 0.
  EXPECT_EQ(RunImport(), 2);
  EXPECT_EQ(g_ToneCaptureRecords[20].state, ToneCapturePending);
  EXPECT_EQ(g_ToneCaptureCrcs[20], 0);
  EXPECT_EQ(ToneCapSlotKind(20), 1);
}

TEST_F(SeveralCaptures, ShortCaptureEntry) {
  PresetRecord p = FilePreset(1, 2, 0);
  auto cap = CaptureData(1);
  // Slot 2 is free, so no question can come first and the entry's length alone ends the batch.
  cap.resize(4000);
  WriteContainer(dir_.Path("01A-S.mo"), {&p, nullptr, &cap, "S"});
  ChooseSeveral({"01A-S.mo", "01A-S.mo"});
  EXPECT_EQ(RunImport(), ImportShortEntry);
}

TEST_F(SeveralCaptures, NoCaptureSlotSkipsEveryStep) {
  // With -1 the model is 0 and the preset uses no capture. The complete capture in the file is
  // then ignored, and no record is touched.
  PresetRecord p = FilePreset(1, -1, 0);
  auto cap = CaptureData(1);
  WriteContainer(dir_.Path("01A-N.mo"), {&p, nullptr, &cap, "N"});
  ChooseSeveral({"01A-N.mo", "01A-N.mo"});
  EXPECT_EQ(RunImport(), 2);
  for (const auto& r : g_ToneCaptureRecords) EXPECT_EQ(r.state, 0);
}

}  // namespace
