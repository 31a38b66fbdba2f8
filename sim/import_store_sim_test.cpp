// The unit stores a preset of its own while presets go to it, against the
// simulated unit with its own edit buffer: an import of four files into
// slots 10 .. 13 through the editor's own import (the Import button, the
// files chosen) while the unit's current preset is 11, a pedal of it in
// MERGE mode; the unit stores its edit buffer into 11 while the transfer
// writes 11's MERGE or capture chunks (once, or three times; as it is, or
// after an edit of its own, or before it takes the user's write of a MERGE
// cell), or into a slot of the list already written or not yet begun; a
// one-preset import into the unit's edit buffer with a store meanwhile;
// and the start-up's read of a slot whose MERGE data the unit stores over
// while they are read. Whatever the unit stores, each
// slot the import writes ends holding the file's preset and MERGE data on
// the unit, but for a slot the unit stored into once it had been written;
// and once the link is at rest the editor's bank slots, their MERGE data
// and the edit copy are what the unit holds.

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/tone_capture.h"
#include "files/capture_import.h"
#include "files/files_entry.h"
#include "files/mo_file.h"
#include "files/preset_export.h"
#include "files/preset_normalize.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "link/link_ui_state.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "sim/own_reads_fixture.h"
#include "sim/unit_edit_buffer_fixture.h"
#include "tests/support/file_test_support.h"
#include "ui/drop_down_list.h"
#include "ui/ui_state.h"

namespace {

// The import's slots, the unit's current preset among them.
constexpr int kFirstSlot = 10;
constexpr int kSlotCount = 4;
constexpr int kCurrent = 11;
// A capture slot (from 0) the unit holds no capture in: the import's
// capture goes there without a question.
constexpr int kFreeCapture = 7;
// The Import button (design coordinates).
constexpr int kImportX = 760, kToolbarY = 56;
// The MERGE cell the unit edits before a store, and its value.
constexpr int kEditedRow = 1;
constexpr int kEditedColumn = 0;
constexpr uint16_t kEditedValue = 4321;

// When the unit stores, on the frame a case names.
enum class When { BeforeActing, AfterActing };
// What the unit edits in its edit buffer just before it stores.
enum class Edit { None, MergeCell, Knob };

struct Store {
  int chunk;  // of the slot the transfer writes (kCurrent; one preset: its edit buffer)
  When when;
};

struct StoreCase {
  const char* name;
  int storedSlot;             // the slot the unit stores its edit buffer into
  std::vector<Store> stores;  // one store each
  Edit edit = Edit::None;
  bool capture = false;  // slot kCurrent's file carries a capture
};
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

// Flat MERGE data of a file: rows 1 .. 13 a pattern of seed, the SYNTH row
// (which the import clears) and the bytes past the rows 0.
SimBytes FileMerge(int seed) {
  SimBytes m(kMergeFlatSize, 0);
  for (int i = g_MergeRowSizes[0]; i < kMergeDataSize; ++i) m[i] = static_cast<uint8_t>((i * 5 + seed * 17) % 251);
  return m;
}

// What the unit holds in one slot, or in its edit buffer.
struct Held {
  PresetRecord record;
  SimBytes merge;
};

// Which quarters (512-byte segments) of the MERGE data held are those of
// file ('n') and which are not ('o'), over the bytes both have.
std::string Quarters(const SimBytes& held, const SimBytes& file) {
  std::string q;
  const size_t size = std::min(held.size(), file.size());
  for (size_t at = 0; at < size; at += kMergeSegmentSize) {
    const size_t end = std::min(size, at + kMergeSegmentSize);
    q += std::memcmp(held.data() + at, file.data() + at, end - at) == 0 ? 'n' : 'o';
  }
  return q;
}

class ImportStoreSimTest : public OwnReadsSimTest {
 protected:
  void SetUp() override {
    OwnReadsSimTest::SetUp();
    UseImports();
    // The unit plays preset 11, a pedal of it in MERGE mode, with MERGE
    // data of its own unlike every file's.
    SimDeviceData& d = device_.Data();
    d.currentPreset = kCurrent;
    d.presets[kCurrent].expAssign.mode[0] = 1;
    for (int i = 0; i < kSimMergeFlatSize; ++i) d.merge[kCurrent][i] = static_cast<uint8_t>((i * 3 + 1) % 253);
    ASSERT_EQ(d.toneCapKinds[kFreeCapture], 0xFF);
  }
  void TearDown() override {
    OwnReadsSimTest::TearDown();
    platform::StopChooserScript();
  }

  // A press of the Import button (the test's thread as the window's).
  static void PressImport() {
    WindowHeld window;
    OnMainLButtonDown(kImportX, kToolbarY);
    OnMainLButtonUp(kImportX, kToolbarY);
  }

  // The file of slot s: preset 100 + content of the unit's bank renamed,
  // pedal 1 in MERGE mode, MERGE data of content, TONE CAP on no capture
  // slot or (capture) on kFreeCapture with a capture entry; written in the
  // form the import leaves it, so that the unit must receive it byte for
  // byte. Returns the path.
  std::u16string WriteFile(int s, bool capture, Held* file, int content = -1) {
    if (content < 0) content = s;
    PresetRecord r = device_.Data().presets[100 + content];
    SetPresetName(&r, u"Imported " + Utf8ToUtf16(std::to_string(content)));
    r.expAssign.mode[0] = 1;
    ModuleRecord& toneCap = r.modules[ModuleToneCap - 1];
    toneCap.model = capture ? kFreeCapture + 1 : 0;
    toneCap.words[5] = capture ? 1 : 0;
    SimBytes merge = FileMerge(content);
    NormalizeImportedPreset(&r, merge.data(), false);
    PresetRecord again = r;
    SimBytes mergeAgain = merge;
    NormalizeImportedPreset(&again, mergeAgain.data(), false);
    EXPECT_EQ(std::memcmp(&again, &r, sizeof r), 0) << "slot " << s << ": a normalised preset is not normal";
    EXPECT_TRUE(mergeAgain == merge) << "slot " << s;
    MoFile mo;
    EXPECT_TRUE(mo.AddEntry("KV710_BASEDATA", "KV710_BASEDATA", 1, 4));
    mo.AppendPayload(reinterpret_cast<const uint8_t*>(&r), sizeof r);
    EXPECT_TRUE(mo.AddEntry("KV710_MERGE", "KV710_MERGE", 5, 8));
    mo.AppendPayload(merge.data(), merge.size());
    if (capture) {
      SimBytes data(kToneCaptureDataSize + kMergeSegmentSize, 0);
      for (int i = 0; i < kToneCaptureDataSize; ++i) data[i] = static_cast<uint8_t>(0x5A ^ (i * 7));
      capture_ = SimBytes(data.begin(), data.begin() + kToneCaptureDataSize);
      EXPECT_TRUE(mo.AddEntry("KV710_TONECAP", "Imported Cap", 9, 17));
      mo.AppendPayload(data.data(), data.size());
    }
    const std::string path = dir_.Path(Utf16ToUtf8(PresetFileName(s, r)));
    EXPECT_TRUE(mo.Save(path));
    *file = {r, merge};
    return Utf8ToUtf16(path);
  }

  // The unit's act of a case: an edit of its own, then the store of its
  // edit buffer into slot; what it stored is kept.
  void ArmStore(const StoreCase& c, int slotWritten) {
    for (const Store& store : c.stores) {
      auto which = [slotWritten, chunk = store.chunk](const SimBytes& p) {
        return p.size() > 3 && p[1] == slotWritten && p[3] == chunk;
      };
      auto act = [this, edit = c.edit, slot = c.storedSlot](SimUnit& u) {
        if (edit == Edit::MergeCell) {
          MergeCell cell{};
          cell.value[0] = kEditedValue;
          cell.flags = 1;
          writes_.EditMergeCell(u, kEditedRow, kEditedColumn, cell);
        } else if (edit == Edit::Knob) {
          writes_.TurnKnob(u, kKnobModule, kKnobWord, kKnobValue);
        }
        writes_.StoreEditBuffer(u, slot);
        const Held stored = HeldIn(slot);
        std::lock_guard<std::mutex> lock(storedMu_);
        stored_ = stored;
        ++stores_;
      };
      if (store.when == When::BeforeActing) {
        unit_.BeforeReply(0xB0, which, act);
      } else {
        unit_.AfterActing(0xB0, which, act);
      }
    }
  }

  // What the unit holds in slot s (-1: its edit buffer).
  Held HeldIn(int s) {
    std::unique_lock<std::mutex> lock = writes_.Lock();
    const SimWriteMemory& m = writes_.Memory();
    const uint8_t* merge = s < 0 ? m.editMerge : m.merge[s];
    return {s < 0 ? m.edit : m.presets[s], SimBytes(merge, merge + kSimMergeBytes)};
  }

  // The unit holds what in slot s (-1: its edit buffer).
  void ExpectTheUnitHolds(int s, const Held& what, const char* which) {
    const Held held = HeldIn(s);
    EXPECT_TRUE(SameRecord(held.record, what.record))
        << (s < 0 ? std::string("edit buffer") : "slot " + std::to_string(s)) << " holds not " << which << ": "
        << Differences(held.record, what.record);
    EXPECT_TRUE(held.merge == what.merge) << (s < 0 ? std::string("edit buffer") : "slot " + std::to_string(s))
                                      << " MERGE data (old/new by quarter " << Quarters(held.merge, what.merge)
                                      << ") are not " << which << "'s";
  }

  // The editor's bank slot s and its MERGE data are the unit's.
  void ExpectTheBankHoldsTheUnitsSlot(int s) {
    const Held held = HeldIn(s);
    std::lock_guard<StateMutex> lock(g_StateMutex);
    EXPECT_TRUE(SameRecord(g_PresetBank[s], held.record))
        << "bank slot " << s << ": " << Differences(g_PresetBank[s], held.record);
    EXPECT_EQ(std::memcmp(g_MergeStore.stored[s].Bytes(), held.merge.data(), kMergeDataSize), 0)
        << "stored MERGE data of slot " << s << " (old/new by quarter "
        << Quarters(SimBytes(g_MergeStore.stored[s].Bytes(), g_MergeStore.stored[s].Bytes() + kMergeDataSize),
                    SimBytes(held.merge.begin(), held.merge.begin() + kMergeDataSize))
        << ")";
  }

  int BulkDones() const {
    int n = 0;
    for (const PostedMessage& m : Posts()) n += m == PostedMessage{LinkMsgBulkDone, 1, 0} ? 1 : 0;
    return n;
  }

  int Stores() {
    std::lock_guard<std::mutex> lock(storedMu_);
    return stores_;
  }
  Held Stored() {
    std::lock_guard<std::mutex> lock(storedMu_);
    return stored_;
  }

  ScratchFolder dir_;
  SimBytes capture_;
  std::mutex storedMu_;
  Held stored_;  // what the unit stored last
  int stores_ = 0;
};

// ---- the import of several presets ----------------------------------------------

class SeveralImportStoreSimTest : public ImportStoreSimTest, public ::testing::WithParamInterface<StoreCase> {};

const StoreCase kSeveralCases[] = {
    {"StoreAfterMergeChunk5", kCurrent, {{5, When::AfterActing}}},
    {"StoreAfterMergeChunk6", kCurrent, {{6, When::AfterActing}}},
    {"StoreAfterMergeChunk7", kCurrent, {{7, When::AfterActing}}},
    {"StoreBeforeMergeChunk6", kCurrent, {{6, When::BeforeActing}}},
    {"StoreBeforeMergeChunk5", kCurrent, {{5, When::BeforeActing}}},
    {"StoreAfterMergeChunk8", kCurrent, {{8, When::AfterActing}}},
    {"ThreeStoresInMergeChunks", kCurrent, {{5, When::AfterActing}, {6, When::AfterActing}, {7, When::AfterActing}}},
    {"KnobThenStoreInMergeChunk6", kCurrent, {{6, When::AfterActing}}, Edit::Knob},
    {"StoreInCaptureChunk12", kCurrent, {{12, When::AfterActing}}, Edit::None, true},
    {"MergeCellThenStoreInCaptureChunk12", kCurrent, {{12, When::AfterActing}}, Edit::MergeCell, true},
    {"MergeCellThenStoreAfterMergeChunk8", kCurrent, {{8, When::AfterActing}}, Edit::MergeCell},
    {"StoreIntoASlotWrittenDuringMergeChunk6", kFirstSlot, {{6, When::AfterActing}}},
    {"StoreIntoASlotNotBegunDuringMergeChunk6", kFirstSlot + 2, {{6, When::AfterActing}}},
};

// Each slot the import writes ends holding the file's preset and MERGE
// data on the unit, whatever the unit stored into the slot while the
// transfer wrote it; a slot the unit stored into once the transfer had
// written it holds what the unit stored. At rest the editor's bank, its
// MERGE data and the edit copy are the unit's.
TEST_P(SeveralImportStoreSimTest, EachSlotEndsWithTheFilesWholePresetOrTheUnitsLaterStore) {
  const StoreCase& c = GetParam();
  RunStartup();
  ASSERT_TRUE(WaitForLinkAtRest());
  ASSERT_EQ(Unit().current, kCurrent);
  std::vector<std::u16string> paths;
  std::vector<Held> files(kSlotCount);
  for (int l = 0; l < kSlotCount; ++l) {
    const int s = kFirstSlot + l;
    paths.push_back(WriteFile(s, c.capture && s == kCurrent, &files[static_cast<size_t>(l)]));
  }
  ArmStore(c, kCurrent);
  platform::ScriptChooserAnswers({paths});
  PressImport();
  ASSERT_TRUE(WaitFor([&] { return BulkDones() == 1; }));
  ASSERT_TRUE(WaitForLinkAtRest());
  ASSERT_EQ(Stores(), static_cast<int>(c.stores.size())) << "the unit stored as often as the case says";

  // A slot written before the unit stored into it holds what it stored.
  const bool storedLater = c.storedSlot == kFirstSlot;
  for (int l = 0; l < kSlotCount; ++l) {
    const int s = kFirstSlot + l;
    if (s == c.storedSlot && storedLater) {
      ExpectTheUnitHolds(s, Stored(), "what the unit stored");
    } else {
      ExpectTheUnitHolds(s, files[static_cast<size_t>(l)], "the file's preset");
    }
  }
  if (c.capture) {
    std::unique_lock<std::mutex> lock = writes_.Lock();
    EXPECT_TRUE(SimBytes(writes_.Memory().captureData[kFreeCapture],
                         writes_.Memory().captureData[kFreeCapture] + kSimCaptureBytes) == capture_)
        << "the file's capture";
  }
  for (int s = kFirstSlot; s < kFirstSlot + kSlotCount; ++s) ExpectTheBankHoldsTheUnitsSlot(s);
  EXPECT_EQ(Unit().current, c.storedSlot);
  ExpectEditCopyIsTheUnitsPreset();
}

INSTANTIATE_TEST_SUITE_P(Stores, SeveralImportStoreSimTest, ::testing::ValuesIn(kSeveralCases),
                         [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

// The same preset imported into slots 10 and 11, the unit on 10: once the
// transfer has written 10, the unit's edit buffer holds that preset. While
// it writes 11 the unit edits a MERGE cell of its edit buffer, the user
// sets that cell back in the editor, and the unit stores its edit buffer
// into 11 before it takes the user's write: the editor's MERGE data are
// the file's again, but the slot holds the unit's cell, so 11 is written
// again, and ends whole.
TEST_F(ImportStoreSimTest, AStoreBeforeTheUnitTakesAUsersCellWriteHasTheSlotWrittenAgain) {
  device_.Data().currentPreset = kFirstSlot;
  RunStartup();
  ASSERT_TRUE(WaitForLinkAtRest());
  ASSERT_EQ(Unit().current, kFirstSlot);
  Held file;
  const std::u16string first = WriteFile(kFirstSlot, false, &file, kCurrent);
  const std::u16string second = WriteFile(kCurrent, false, &file, kCurrent);
  MergeCell edited{};
  edited.value[0] = kEditedValue;
  edited.flags = 1;
  MergeCell fileCell;
  std::memcpy(&fileCell, file.merge.data() + g_MergeRowOffsets[kEditedRow], sizeof fileCell);
  ASSERT_NE(std::memcmp(&fileCell, &edited, sizeof fileCell), 0);
  // Chunk 5 has written the cell into slot 11; before chunk 6 the unit
  // edits it, and once the editor shows the edit the user sets it back.
  unit_.BeforeReply(
      0xB0, [](const SimBytes& p) { return p.size() > 3 && p[1] == kCurrent && p[3] == 6; },
      [this, edited, fileCell](SimUnit& u) {
        writes_.EditMergeCell(u, kEditedRow, kEditedColumn, edited);
        ASSERT_TRUE(WaitFor([&] {
          std::lock_guard<StateMutex> lock(g_StateMutex);
          return std::memcmp(g_MergeStore.shadow.Cell(kEditedRow, kEditedColumn), &edited, sizeof edited) == 0;
        }));
        std::lock_guard<StateMutex> lock(g_StateMutex);
        *g_MergeStore.current.Cell(kEditedRow, kEditedColumn) = fileCell;
      });
  unit_.BeforeReply(0xA9, [](const SimBytes&) { return true; }, [this](SimUnit& u) {
    writes_.StoreEditBuffer(u, kCurrent);
    std::lock_guard<std::mutex> lock(storedMu_);
    ++stores_;
  });
  platform::ScriptChooserAnswers({{first, second}});
  PressImport();
  ASSERT_TRUE(WaitFor([&] { return BulkDones() == 1; }));
  ASSERT_TRUE(WaitForLinkAtRest());
  ASSERT_EQ(Stores(), 1);
  ExpectTheUnitHolds(kFirstSlot, file, "the file's preset");
  ExpectTheUnitHolds(kCurrent, file, "the file's preset");
  ExpectTheBankHoldsTheUnitsSlot(kFirstSlot);
  ExpectTheBankHoldsTheUnitsSlot(kCurrent);
  EXPECT_EQ(Unit().current, kCurrent);
  ExpectEditCopyIsTheUnitsPreset();
}

// ---- the import of one preset into the unit's edit buffer -------------------------

class OneImportStoreSimTest : public ImportStoreSimTest, public ::testing::WithParamInterface<StoreCase> {};

const StoreCase kOneCases[] = {
    {"StoreIntoTheCurrentSlotAfterMergeChunk6", kCurrent, {{6, When::AfterActing}}},
    {"StoreIntoAnotherSlotAfterMergeChunk6", 30, {{6, When::AfterActing}}},
    {"StoreIntoAnotherSlotBeforeChunk3", 30, {{3, When::BeforeActing}}},
    {"MergeCellThenStoreAfterChunk8", 30, {{8, When::AfterActing}}, Edit::MergeCell},
};

// The unit's edit buffer ends holding the file's preset and MERGE data;
// the slot the unit stored into holds what the unit stored, which the
// editor's bank and its MERGE data show at rest, with the edit copy the
// unit's edit buffer.
TEST_P(OneImportStoreSimTest, TheEditBufferEndsWithTheFilesPresetAndTheBankWithTheStore) {
  const StoreCase& c = GetParam();
  RunStartup();
  ASSERT_TRUE(WaitForLinkAtRest());
  Held file;
  const std::u16string path = WriteFile(kCurrent, false, &file);
  // One preset's chunks name slot 0.
  ArmStore(c, 0);
  platform::ScriptChooserAnswers({{path}});
  PressImport();
  ASSERT_TRUE(WaitFor([&] { return BulkDones() == 1; }));
  ASSERT_TRUE(WaitForLinkAtRest());
  ASSERT_EQ(Stores(), static_cast<int>(c.stores.size()));
  ExpectTheUnitHolds(-1, file, "the file's preset");
  ExpectTheUnitHolds(c.storedSlot, Stored(), "what the unit stored");
  ExpectTheBankHoldsTheUnitsSlot(c.storedSlot);
  EXPECT_EQ(Unit().current, c.storedSlot);
  ExpectEditCopyIsTheUnitsPreset();
}

INSTANTIATE_TEST_SUITE_P(Stores, OneImportStoreSimTest, ::testing::ValuesIn(kOneCases),
                         [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

// ---- the start-up's read of the bank -----------------------------------------------

// The slot that holds the unit's current preset's record with other MERGE
// data.
constexpr int kTwin = 20;

struct StartUpCase {
  const char* name;
  int part;  // of the start-up's read of slot kTwin
  When when;
};
void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.name; }

class StartUpStoreSimTest : public ImportStoreSimTest, public ::testing::WithParamInterface<StartUpCase> {};

const StartUpCase kStartUpCases[] = {
    {"StoreBeforeMergePart6", 6, When::BeforeActing},
    {"StoreAfterMergePart5", 5, When::AfterActing},
    {"StoreBeforeMergePart8", 8, When::BeforeActing},
    {"StoreAfterRecordPart2", 2, When::AfterActing},
};

// The start-up reads a slot's record, then its MERGE data. The unit stores
// its edit buffer, whose record the slot holds already but not its MERGE
// data, into that slot while the read runs: at rest the bank slot and its
// MERGE data are what the unit stored, and the edit copy is the unit's
// edit buffer.
TEST_P(StartUpStoreSimTest, TheBankEndsWithWhatTheUnitStored) {
  const StartUpCase& k = GetParam();
  SimDeviceData& d = device_.Data();
  d.presets[kTwin] = d.presets[kCurrent];
  for (int i = 0; i < kSimMergeFlatSize; ++i) d.merge[kTwin][i] = static_cast<uint8_t>((i * 7 + 2) % 249);
  auto which = [part = k.part](const SimBytes& p) { return p.size() > 3 && p[1] == kTwin && p[3] == part; };
  auto store = [this](SimUnit& u) {
    writes_.StoreEditBuffer(u, kTwin);
    std::lock_guard<std::mutex> lock(storedMu_);
    ++stores_;
  };
  if (k.when == When::BeforeActing) {
    unit_.BeforeReply(0x88, which, store);
  } else {
    unit_.AfterActing(0x88, which, store);
  }
  RunStartup();
  ASSERT_TRUE(WaitForLinkAtRest());
  ASSERT_EQ(Stores(), 1);
  ASSERT_EQ(Unit().current, kTwin);
  ExpectTheUnitHolds(kTwin, HeldIn(-1), "the unit's edit buffer");
  ExpectTheBankHoldsTheUnitsSlot(kTwin);
  ExpectEditCopyIsTheUnitsPreset();
}

INSTANTIATE_TEST_SUITE_P(Stores, StartUpStoreSimTest, ::testing::ValuesIn(kStartUpCases),
                         [](const ::testing::TestParamInfo<StartUpCase>& info) { return std::string(info.param.name); });

}  // namespace
