#include "files/preset_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "catalogue/tone_capture.h"
#include "files/capture_import.h"
#include "files/mo_file.h"
#include "link/link_state.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "tests/support/file_test_support.h"

namespace {

constexpr int kToneCap = ModuleToneCap - 1;

int g_PumpCalls = 0;
bool g_PumpDelivers = true;

// Stands in for the link: the first pass delivers the capture that the
// cursor asks for, and the fetch ends as the link ends it.
void FakePump(uint32_t) {
  ++g_PumpCalls;
  if (!g_PumpDelivers) return;
  EXPECT_EQ(g_TransferCursor[0].load(), 8);
  EXPECT_EQ(GetPendingRequest(11), 1);
  const int c = g_TransferCursor[1].load() - 1;
  ToneCaptureRecord& r = g_ToneCaptureRecords[c];
  for (int i = 0; i < kToneCaptureDataSize; ++i) r.data[i] = static_cast<uint8_t>(c + i);
  std::memcpy(r.name, "Fetched", 8);
  r.state = 1;
  ChainEnded(ChainCaptureFetch);
  g_CaptureFetchBusy.store(0);
}

void SetName(PresetRecord& p, const char* name) {
  std::memset(p.name, 0, sizeof p.name);
  std::memcpy(p.name, name, std::strlen(name));
}

// Entry names of a saved container.
std::vector<std::string> Entries(const std::string& path, MoFile* mo) {
  std::vector<std::string> names;
  if (!mo->Load(path)) return {"<not loaded>"};
  for (uint32_t i = 0; i < mo->EntryCount(); ++i) names.push_back(mo->EntryName(i));
  return names;
}

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(g_ToneCaptureRecords, 0, sizeof g_ToneCaptureRecords);
    std::memset(g_ToneCapSlotKinds, 0, sizeof g_ToneCapSlotKinds);
    for (auto& p : g_PresetBank) p = PresetRecord();
    g_EditPreset = PresetRecord();
    for (auto& r : g_MergeStore.stored) r = MergeRecord();
    g_MergeStore.current = MergeRecord();
    std::memset(selection_, 0, sizeof selection_);
    ResetLinkState();
    g_CaptureFetchBusy.store(0);
    g_CaptureFetchPump = FakePump;
    g_PumpCalls = 0;
    g_PumpDelivers = true;
    platform::ScriptMessageAnswers({});
  }
  void TearDown() override {
    g_CaptureFetchPump = PumpMessagesFor;
    platform::StopChooserScript();
    platform::StopMessageScript();
  }
  bool Run() { return ExportPresets(g_PresetBank, &g_MergeStore, selection_); }
  uint8_t selection_[kPresetSlotCount];
  ScratchFolder dir_;
};

TEST_F(Export, FileNames) {
  struct Case {
    int slot;
    const char* name;  // the 16-byte field, up to its first NUL
    std::u16string file;
  } cases[] = {
      {7, "Lead", u"03B-Lead.mo"},
      {0, "Lead", u"01A-Lead.mo"},
      {254, "ABCDEFGHIJKLMNOP", u"85C-ABCDEFGHIJKLMNOP.mo"},  // a name filling the field
      {0, "AC/DC", u"01A-AC_DC.mo"},                          // '/' cannot stand in a file name
      {3, "//", u"02A-__.mo"},
      {4, "", u"02B-.mo"},
      {5, "Caf\xe9", u"02C-Caf\u00e9.mo"},
  };
  for (const Case& c : cases) {
    PresetRecord p;
    std::memcpy(p.name, c.name, std::strlen(c.name) < 16 ? std::strlen(c.name) + 1 : 16);
    EXPECT_EQ(PresetFileName(c.slot, p), c.file) << c.name;
  }
}

TEST_F(Export, NameWithASlashKeepsTheBatchGoing) {
  SetName(g_PresetBank[0], "AC/DC");
  SetName(g_PresetBank[1], "Next");
  selection_[0] = selection_[1] = 1;
  platform::ScriptChooserAnswers({{Utf8ToUtf16(dir_.Folder())}});
  ASSERT_TRUE(Run());
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  EXPECT_EQ(FolderNames(dir_.Folder()), (std::vector<std::string>{"01A-AC_DC.mo", "01B-Next.mo"}));
  MoFile mo;
  ASSERT_TRUE(mo.Load(dir_.Path("01A-AC_DC.mo")));
  PresetRecord back;
  ASSERT_TRUE(mo.CopyPayload(0, reinterpret_cast<uint8_t*>(&back), 2048));
  EXPECT_STREQ(reinterpret_cast<const char*>(back.name), "AC/DC");  // the preset's own name
}

TEST_F(Export, NothingSelectedWritesNothing) {
  platform::ScriptChooserAnswers({{Utf8ToUtf16(dir_.Folder())}});
  EXPECT_TRUE(Run());
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Folder()));
  EXPECT_EQ(platform::TakeChooserTitles(), std::vector<std::u16string>{u"Select Dir"});
  platform::ScriptChooserAnswers({{}});
  EXPECT_FALSE(Run());
}

// One selected preset: the file holds that slot's record, MERGE data and
// capture from the bank, not the preset being edited.
TEST_F(Export, OneSelectedCarriesItsSlotWhateverIsCurrent) {
  SetName(g_PresetBank[7], "Lead");
  g_PresetBank[7].tempo = 1234;
  g_PresetBank[7].modules[ModuleAmp - 1].model = 6;  // bank records count models from 1
  g_PresetBank[7].modules[ModuleAmp - 1].page = 3;
  g_PresetBank[7].expAssign.mode[1] = 1;
  g_PresetBank[7].modules[kToneCap].model = 5;  // capture slot 4
  g_PresetBank[7].modules[kToneCap].words[5] = 0;
  SetToneCapSlotKind(4, 1);
  g_MergeStore.stored[7].cells[100].value[2] = 0x4242;
  // The preset being edited is another one.
  SetName(g_EditPreset, "Other");
  g_EditPreset.tempo = 999;
  g_EditPreset.expAssign.mode[1] = 1;
  g_MergeStore.current.cells[100].value[2] = 0x1111;
  selection_[7] = 1;
  platform::ScriptChooserAnswers({{dir_.WidePath("out.mo")}});
  ASSERT_TRUE(Run());
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  MoFile mo;
  std::vector<std::string> expected = {"KV710_BASEDATA", "KV710_MERGE", "KV710_TONECAP"};
  EXPECT_EQ(Entries(dir_.Path("out.mo"), &mo), expected);
  EXPECT_EQ(g_PresetBank[7].modules[kToneCap].words[5], 1);  // kind fix-up in the bank record
  PresetRecord back;
  ASSERT_TRUE(mo.CopyPayload(0, reinterpret_cast<uint8_t*>(&back), 2048));
  EXPECT_EQ(std::memcmp(&back, &g_PresetBank[7], sizeof back), 0);
  std::vector<uint8_t> merge(2048);
  ASSERT_TRUE(mo.CopyPayload(1, merge.data(), 2048));
  EXPECT_EQ(merge[1004], 0x42);
  EXPECT_EQ(g_PumpCalls, 1);
  std::vector<uint8_t> capture(4096);
  ASSERT_TRUE(mo.CopyPayload(2, capture.data(), 4096));
  EXPECT_EQ(capture[1], 5);  // the fetch of slot 4 (data byte i is slot + i)
}

TEST_F(Export, MergeEntryOnlyWithAPedalInMergeMode) {
  struct Case {
    uint8_t mode0, mode1;
    size_t entries;
  } cases[] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 2}, {2, 0, 1}};
  for (const Case& c : cases) {
    for (auto& p : g_PresetBank) p = PresetRecord();
    g_PresetBank[3].expAssign.mode[0] = c.mode0;
    g_PresetBank[3].expAssign.mode[1] = c.mode1;
    SetName(g_PresetBank[3], "M");
    selection_[3] = 1;
    selection_[4] = 1;
    platform::ScriptChooserAnswers({{Utf8ToUtf16(dir_.Folder())}});
    ASSERT_TRUE(Run());
    MoFile mo;
    EXPECT_EQ(Entries(dir_.Path("02A-M.mo"), &mo).size(), c.entries);
  }
}

TEST_F(Export, UnmarkedCaptureSlotIsZeroed) {
  g_PresetBank[0].modules[kToneCap].model = 5;  // slot 4
  g_ToneCaptureRecords[4].state = 1;
  g_ToneCaptureRecords[4].data[9] = 9;
  SetName(g_PresetBank[0], "A");
  selection_[0] = selection_[1] = 1;
  platform::ScriptChooserAnswers({{Utf8ToUtf16(dir_.Folder())}});
  ASSERT_TRUE(Run());
  MoFile mo;
  EXPECT_EQ(Entries(dir_.Path("01A-A.mo"), &mo), std::vector<std::string>{"KV710_BASEDATA"});
  EXPECT_EQ(g_ToneCaptureRecords[4].state, 0);
  EXPECT_EQ(g_ToneCaptureRecords[4].data[9], 0);
  EXPECT_EQ(g_PumpCalls, 0);
}

TEST_F(Export, SharedCaptureFetchedForEachPreset) {
  for (int s : {0, 2}) {
    g_PresetBank[s].modules[kToneCap].model = 11;  // slot 10
    g_PresetBank[s].modules[kToneCap].words[5] = 0;
    SetName(g_PresetBank[s], s == 0 ? "One" : "Two");
    selection_[s] = 1;
  }
  SetToneCapSlotKind(10, 2);
  platform::ScriptChooserAnswers({{Utf8ToUtf16(dir_.Folder())}});
  ASSERT_TRUE(Run());
  EXPECT_EQ(g_PumpCalls, 2);
  for (const char* file : {"01A-One.mo", "01C-Two.mo"}) {
    MoFile mo;
    std::vector<std::string> expected = {"KV710_BASEDATA", "KV710_TONECAP"};
    ASSERT_EQ(Entries(dir_.Path(file), &mo), expected);
    uint8_t label[25];
    ASSERT_TRUE(mo.EntryLabel(1, label));
    EXPECT_STREQ(reinterpret_cast<char*>(label), "Fetched");
    std::vector<uint8_t> payload(4608);
    ASSERT_TRUE(mo.CopyPayload(1, payload.data(), 4608));
    EXPECT_EQ(payload[1], 11);
    EXPECT_STREQ(reinterpret_cast<char*>(payload.data() + 4096), "Fetched");
    EXPECT_EQ(payload[4096 + 25], 10);  // the first data bytes repeated
    EXPECT_FALSE(mo.CopyPayload(1, payload.data(), 4609));
  }
  EXPECT_EQ(g_PresetBank[0].modules[kToneCap].words[5], 2);  // kind fix-up in the bank
  EXPECT_EQ(g_PresetBank[2].modules[kToneCap].words[5], 2);
}

TEST_F(Export, FetchTimeoutStopsTheBatch) {
  for (int s : {0, 1}) {
    g_PresetBank[s].modules[kToneCap].model = 1;
    g_PresetBank[s].modules[kToneCap].words[5] = 2;
    SetName(g_PresetBank[s], "T");
    selection_[s] = 1;
  }
  SetToneCapSlotKind(0, 0);
  g_PumpDelivers = false;
  platform::ScriptChooserAnswers({{Utf8ToUtf16(dir_.Folder())}});
  EXPECT_FALSE(Run());
  EXPECT_EQ(g_PumpCalls, kCaptureFetchPasses);
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Preset export failed..");
  EXPECT_EQ(shown[0].caption, u"Error");
  EXPECT_EQ(shown[0].kind & 0xF0, platform::MessageIconError);
  EXPECT_EQ(g_TransferCursor[0].load(), 0);
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
  EXPECT_EQ(g_TransferCursor[2].load(), 1);
  EXPECT_EQ(GetPendingRequest(11), 0);
  EXPECT_EQ(g_ActiveChain.load(), ChainNone);  // the fetch ended with the export
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Folder()));
  // The kind fix-up reached the bank record whose fetch failed, not the next.
  EXPECT_EQ(g_PresetBank[0].modules[kToneCap].words[5], 0);
  EXPECT_EQ(g_PresetBank[1].modules[kToneCap].words[5], 2);
}

TEST_F(Export, FailingSaveStopsTheBatch) {
  for (int s : {0, 1, 2}) {
    SetName(g_PresetBank[s], "S");
    selection_[s] = 1;
  }
  std::filesystem::create_directory(dir_.Path("01B-S.mo"));  // cannot be written as a file
  platform::ScriptChooserAnswers({{Utf8ToUtf16(dir_.Folder())}});
  EXPECT_FALSE(Run());
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_.Path("01A-S.mo")));
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("01C-S.mo")));
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Preset export failed..");
}

TEST_F(Export, SingleRoadDialogErrorAndCancel) {
  selection_[9] = 1;
  platform::ScriptChooserAnswers({{}, {u"/" + std::u16string(300, u'x') + u".mo"}});
  EXPECT_FALSE(Run());
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  EXPECT_FALSE(Run());
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Wrong file name format!\r\nPlease check compatibility of file name.");
  EXPECT_EQ(shown[0].caption, u"Error");
}

TEST_F(Export, ExportedPresetImportsBack) {
  g_PresetBank[5].tempo = 777;
  g_PresetBank[5].expAssign.mode[0] = 1;
  g_PresetBank[5].expAssign.target[0] = 4;
  SetName(g_PresetBank[5], "Round");
  g_MergeStore.stored[5].cells[50].flags = 0x0F;
  selection_[5] = selection_[6] = 1;
  platform::ScriptChooserAnswers({{Utf8ToUtf16(dir_.Folder())}});
  ASSERT_TRUE(Run());
  MoFile mo;
  ASSERT_TRUE(mo.Load(dir_.Path("02C-Round.mo")));
  PresetRecord back;
  ASSERT_TRUE(mo.CopyPayload(0, reinterpret_cast<uint8_t*>(&back), 2048));
  EXPECT_EQ(std::memcmp(&back, &g_PresetBank[5], sizeof back), 0);
  std::vector<uint8_t> merge(2048);
  ASSERT_TRUE(mo.CopyPayload(1, merge.data(), 2048));
  EXPECT_EQ(merge[508], 0x0F);
}

}  // namespace
