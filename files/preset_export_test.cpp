#include "files/preset_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "files/capture_import.h"
#include "files/mo_file.h"
#include "files/preset_import.h"
#include "link/link_state.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/link_reset.h"
#include "platform/window/app.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "tests/support/file_test_support.h"

namespace {

constexpr int kToneCap = ModuleToneCap - 1;

int g_PumpCalls = 0;
bool g_PumpDelivers = true;
// What the unit stores into a bank slot while a capture is fetched (the
// receiver writes it under the state mutex); none when slot is -1.
int g_StoredDuringFetchSlot = -1;
// The link ends the fetch unfinished (its own time-out) on the first pass.
bool g_PumpEndsFetch = false;
// What ends the program on the first pass (none when null).
void (*g_PumpEndsProgram)() = nullptr;
PresetRecord g_StoredDuringFetch;

// Stands in for the link: the first pass delivers the capture that the
// cursor asks for, and the fetch ends as the link ends it.
void FakePump(uint32_t) {
  ++g_PumpCalls;
  if (g_StoredDuringFetchSlot >= 0) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_PresetBank[g_StoredDuringFetchSlot] = g_StoredDuringFetch;
  }
  if (g_PumpEndsFetch) EndChainFailed(ChainCaptureFetch);
  if (g_PumpEndsProgram) g_PumpEndsProgram();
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
    g_StoredDuringFetchSlot = -1;
    g_PumpEndsFetch = false;
    g_PumpEndsProgram = nullptr;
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

// The name part holds only what the import accepts: accented letters lose
// their accent, letters without a one-letter form take their usual
// spelling, every other refused character becomes a blank, and a name left
// without a letter or digit is written "Preset".
TEST_F(Export, FileNames) {
  struct Case {
    int slot;
    const char* name;  // the 16-byte field (Windows-1252), up to its first NUL
    std::u16string file;
  } cases[] = {
      {7, "Lead", u"03B-Lead.mo"},
      {0, "Lead", u"01A-Lead.mo"},
      {254, "ABCDEFGHIJKLMNOP", u"85C-ABCDEFGHIJKLMNOP.mo"},  // a name filling the field
      {0, "AC/DC", u"01A-AC DC.mo"},
      {1, "Lo-Fi 50", u"01B-Lo Fi 50.mo"},
      {2, "My_Tone", u"01C-My Tone.mo"},
      {5, "Caf\xe9", u"02C-Cafe.mo"},
      {5, "Caf\xe9 Tone", u"02C-Cafe Tone.mo"},
      {6, "\xdc", u"03A-U.mo"},
      {6, "\xc0\xe7\xf1\xd8\xff\x8a\x9e\x9f", u"03A-AcnOySzY.mo"},  // the other accented letters
      {6, "\xc6\xdf\x8c\x80x", u"03A-AEssOE x.mo"},                 // letters spelled out, a symbol
      {6, "\xe6\x9c\xde\xfe\xd0\xf0", u"03A-aeoeThthDd.mo"},            // the small forms, eth
      {6, "Stra\xdf" "e", u"03A-Strasse.mo"},
      {6, "\x8cuvre", u"03A-OEuvre.mo"},
      {6, "\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf", u"03A-" + std::u16string(30, u's') + u".mo"},
      {6, "!!!!!!!!!!!!!!\xdf", u"03A-              ss.mo"},  // the import reads an s in the first 15
      {6, "Vol. 2", u"03A-Vol  2.mo"},                             // no second '.' before the extension
      {3, "//", u"02A-Preset.mo"},
      {3, "!?*-_ ", u"02A-Preset.mo"},
      {4, "", u"02B-Preset.mo"},
      {4, "!!!!!!!!!!!!!!!X", u"02B-Preset.mo"},  // the import reads no letter in the first 15
      {4, "!!!!!!!!!!!!!!7X", u"02B-              7X.mo"},
  };
  for (const Case& c : cases) {
    PresetRecord p;
    std::memcpy(p.name, c.name, std::strlen(c.name) < 16 ? std::strlen(c.name) + 1 : 16);
    EXPECT_EQ(PresetFileName(c.slot, p), c.file) << c.name;
  }
}

// Whatever bytes a preset's name field holds, the import accepts the file
// name its export writes, for the same slot.
TEST_F(Export, EveryNameExportsUnderAFileNameTheImportAccepts) {
  for (int b = 1; b < 256; ++b) {
    for (size_t length : {1, 15, 16}) {
      PresetRecord p;
      std::memset(p.name, b, length);
      const std::u16string file = PresetFileName(200, p);
      int slot = -1;
      std::string name;
      ASSERT_TRUE(ParsePresetFileName(file, &slot, &name)) << b << " x " << length;
      EXPECT_EQ(slot, 200);
    }
  }
}

TEST_F(Export, NameWithASlashKeepsTheBatchGoing) {
  SetName(g_PresetBank[0], "AC/DC");
  SetName(g_PresetBank[1], "Next");
  selection_[0] = selection_[1] = 1;
  platform::ScriptChooserAnswers({{Utf8ToUtf16(dir_.Folder())}});
  ASSERT_TRUE(Run());
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  EXPECT_EQ(FolderNames(dir_.Folder()), (std::vector<std::string>{"01A-AC DC.mo", "01B-Next.mo"}));
  MoFile mo;
  ASSERT_TRUE(mo.Load(dir_.Path("01A-AC DC.mo")));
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
  platform::ScriptChooserAnswers({{dir_.WidePath("03B-Out.mo")}});
  ASSERT_TRUE(Run());
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  MoFile mo;
  std::vector<std::string> expected = {"KV710_BASEDATA", "KV710_MERGE", "KV710_TONECAP"};
  EXPECT_EQ(Entries(dir_.Path("03B-Out.mo"), &mo), expected);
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

// The unit stores another preset into the slot while the export fetches
// the capture: the slot keeps what the unit stored, kind word and all; the
// file holds the record the export took, with its kind fixed up.
TEST_F(Export, PresetStoredIntoTheSlotDuringTheFetchIsLeftAsStored) {
  g_PresetBank[4].modules[kToneCap].model = 2;  // capture slot 1
  g_PresetBank[4].modules[kToneCap].words[5] = 0;
  SetName(g_PresetBank[4], "Taken");
  SetToneCapSlotKind(1, 2);
  g_StoredDuringFetch = PresetRecord();
  SetName(g_StoredDuringFetch, "Stored");
  g_StoredDuringFetch.modules[kToneCap].model = 2;
  g_StoredDuringFetch.modules[kToneCap].words[5] = 1;
  g_StoredDuringFetchSlot = 4;
  selection_[4] = 1;
  platform::ScriptChooserAnswers({{dir_.WidePath("02B-Out.mo")}});
  ASSERT_TRUE(Run());
  EXPECT_EQ(std::memcmp(&g_PresetBank[4], &g_StoredDuringFetch, sizeof g_StoredDuringFetch), 0);
  MoFile mo;
  ASSERT_EQ(Entries(dir_.Path("02B-Out.mo"), &mo), (std::vector<std::string>{"KV710_BASEDATA", "KV710_TONECAP"}));
  PresetRecord back;
  ASSERT_TRUE(mo.CopyPayload(0, reinterpret_cast<uint8_t*>(&back), 2048));
  EXPECT_STREQ(reinterpret_cast<const char*>(back.name), "Taken");
  EXPECT_EQ(back.modules[kToneCap].words[5], 2);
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

// The link ends a fetch whose part was lost by its own limit: the export
// stops waiting at once and fails, as after its own wait, with one notice.
TEST_F(Export, FetchTheLinkEndsStopsTheExportAtOnce) {
  g_PresetBank[0].modules[kToneCap].model = 1;
  SetName(g_PresetBank[0], "T");
  SetToneCapSlotKind(0, 0);
  selection_[0] = 1;
  g_PumpDelivers = false;
  g_PumpEndsFetch = true;
  platform::ScriptChooserAnswers({{dir_.WidePath("01A-Out.mo")}});
  EXPECT_FALSE(Run());
  EXPECT_EQ(g_PumpCalls, 1);
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Preset export failed..");
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("01A-Out.mo")));
  EXPECT_EQ(g_CaptureFetchBusy.load(), 0);
  EXPECT_EQ(g_ActiveChain.load(), ChainNone);
}

// The program ends while the export writes its files, while a capture is
// fetched, as the capture arrives (in the same pass of the wait) or
// between two files: the unit goes away (the link stops), or the user
// closes the program. The export stops there at once: what it wrote until
// then stays and nothing more is written; the unit going away gets the
// export's failure notice, the user's close not a word.
TEST_F(Export, TheProgramsEndStopsTheExportAtOnce) {
  struct Ending {
    const char* what;
    void (*end)();
    bool closed;  // by the user: the message loop ends
  };
  const Ending endings[] = {
      {"the unit goes away", [] { g_LinkRunning.store(0); }, false},
      {"the user closes the program", [] { platform::CloseProgram(); }, true},
  };
  enum class When { DuringAFetch, AsTheCaptureArrives, BetweenFiles };
  for (const Ending& e : endings) {
    for (const When when : {When::DuringAFetch, When::AsTheCaptureArrives, When::BetweenFiles}) {
      const bool duringFetch = when != When::BetweenFiles;
      SCOPED_TRACE(std::string(e.what) + (when == When::DuringAFetch          ? " during a fetch"
                                          : when == When::AsTheCaptureArrives ? " as the capture arrives"
                                                                              : " between files"));
      ScratchFolder dir;
      for (auto& p : g_PresetBank) p = PresetRecord();
      std::memset(selection_, 0, sizeof selection_);
      for (int s : {0, 1, 2}) {
        SetName(g_PresetBank[s], "E");
        selection_[s] = 1;
      }
      SetToneCapSlotKind(0, duringFetch ? 0 : -1);
      g_PresetBank[1].modules[kToneCap].model = 1;  // capture slot 0
      ResetLinkState();
      g_CaptureFetchBusy.store(0);
      g_PumpCalls = 0;
      g_PumpDelivers = when == When::AsTheCaptureArrives;
      g_PumpEndsProgram = duringFetch ? e.end : nullptr;
      // Between two files: the end waits among the window's messages.
      if (!duringFetch) platform::PostToUi(e.end);
      platform::ScriptChooserAnswers({{Utf8ToUtf16(dir.Folder())}});
      EXPECT_FALSE(Run());
      EXPECT_EQ(g_PumpCalls, duringFetch ? 1 : 0);
      std::vector<std::u16string> notices;
      for (const auto& m : platform::TakeShownMessages()) notices.push_back(m.text);
      EXPECT_EQ(notices, e.closed ? std::vector<std::u16string>{}
                                  : std::vector<std::u16string>{u"Preset export failed.."});
      EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path("01A-E.mo")));
      EXPECT_FALSE(std::filesystem::exists(dir.Path("01B-E.mo")));
      EXPECT_FALSE(std::filesystem::exists(dir.Path("01C-E.mo")));
      EXPECT_EQ(g_CaptureFetchBusy.load(), 0);
      EXPECT_EQ(g_ActiveChain.load(), ChainNone);
      if (e.closed) {
        EXPECT_EQ(platform::RunMessageLoop(), 0);  // the close ended it
      }
    }
  }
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

// One preset exported under a name of the chooser's: a name the import
// refuses (the import takes the slot and the name from the file's name,
// "<bank><letter>-<name>.mo") gets the wrong file name notice, and no file
// is written; a name of that form, also another slot's or another name
// than the preset's, is written, and the import takes the file back.
TEST_F(Export, OneExportedUnderANameTheImportRefusesWritesNoFile) {
  SetName(g_PresetBank[7], "Lead");
  g_PresetBank[7].tempo = 1234;
  selection_[7] = 1;
  const char* const refused[] = {"first.mo",    "Lead.mo",      "03B.mo",
                                 "03BLead.mo",  "03D-Lead.mo",  "86A-Lead.mo",
                                 "00A-Lead.mo", "03B-.mo",      "-Lead.mo",
                                 "03B-Lo_Fi.mo", "03B-Caf\xc3\xa9.mo"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    platform::ScriptChooserAnswers({{dir_.WidePath(name)}});
    EXPECT_FALSE(Run());
    const auto shown = platform::TakeShownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"Wrong file name format!\r\nPlease check compatibility of file name.");
    EXPECT_EQ(shown[0].caption, u"Error");
    EXPECT_EQ(FolderNames(dir_.Folder()), std::vector<std::string>{});
  }
  const char* const accepted[] = {"03B-Lead.mo", "85C-My Tone 2.mo", "01A-Other.mo"};
  for (const char* name : accepted) {
    SCOPED_TRACE(name);
    platform::ScriptChooserAnswers({{dir_.WidePath(name)}});
    ASSERT_TRUE(Run());
    EXPECT_TRUE(platform::TakeShownMessages().empty());
    platform::ScriptChooserAnswers({{dir_.WidePath(name)}});
    EXPECT_EQ(ImportPresetFiles(&g_StagingPreset, g_PresetBank, &g_MergeStore, g_TransferSlotList,
                                g_ImportedPresets),
              1);
    EXPECT_TRUE(platform::TakeShownMessages().empty());
    EXPECT_EQ(g_StagingPreset.tempo, 1234);
    std::filesystem::remove(dir_.Path(name));
  }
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

// An export of all 255 presets, imported back as one folder, imports all
// 255, each into its own slot and under the name it had, byte for byte,
// whatever its name holds: the file name carries what it can ("Lo-Fi 50"
// as "Lo Fi 50", "Stra\xdf" "e" as "Strasse"), the file the name itself. A
// file renamed before the import (its name part changed, also in case
// only) names its preset from its file name.
TEST_F(Export, AllPresetsImportBackFromTheirFolderUnderTheirNames) {
  struct Name {
    const char* field;     // Windows-1252, the whole field when 16 bytes long
    const char* filePart;  // UTF-8, the name part on disk
  } names[] = {
      {"Lead", "Lead"},
      {"Lo-Fi 50", "Lo Fi 50"},
      {"Lo/Fi", "Lo Fi"},
      {"Lo_Fi", "Lo Fi"},
      {"AC/DC", "AC DC"},
      {"Caf\xe9 Tone", "Cafe Tone"},
      {"Stra\xdf" "e", "Strasse"},
      {"\x8cuvre", "OEuvre"},
      {"\xdc", "U"},
      {"\xdc" "ber-Drive", "Uber Drive"},
      {"\xc5ngstr\xf6m", "Angstrom"},
      {"!?*", "Preset"},
      {"---", "Preset"},
      {"", "Preset"},
      {"Preset", "Preset"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {" Lead ", " Lead "},
      {"Lead   ", "Lead   "},
      {"Vol. 2", "Vol  2"},
      {"\x80 Boost", "  Boost"},
      {"Caf\xe9-\xdc_/", "Cafe U  "},
      {"!!!!!!!!!!!!!!!X", "Preset"},
      {"\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf", "ssssssssssssssssssssssssssssss"},
  };
  constexpr int kNames = sizeof names / sizeof names[0];
  for (int s = 0; s < kPresetSlotCount; ++s) {
    g_PresetBank[s].tempo = static_cast<uint16_t>(s + 1);
    std::memset(g_PresetBank[s].name, 0, sizeof g_PresetBank[s].name);
    std::memcpy(g_PresetBank[s].name, names[s % kNames].field, std::strlen(names[s % kNames].field));
    selection_[s] = 1;
  }
  PresetRecord exported[kPresetSlotCount];
  std::copy(g_PresetBank, g_PresetBank + kPresetSlotCount, exported);
  platform::ScriptChooserAnswers({{Utf8ToUtf16(dir_.Folder())}});
  ASSERT_TRUE(Run());
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  std::vector<std::string> files = FolderNames(dir_.Folder());
  ASSERT_EQ(files.size(), static_cast<size_t>(kPresetSlotCount));
  for (int s = 0; s < kPresetSlotCount; ++s) {
    char head[16];
    std::snprintf(head, sizeof head, "%.2d%c-", s / 3 + 1, "ABC"[s % 3]);
    EXPECT_EQ(files[s], std::string(head) + names[s % kNames].filePart + ".mo") << s;
  }

  // Renamed by the user: slot 0 "Lead" to "Solo", slot 1 "Lo-Fi 50" to the
  // same letters in capitals, slot 6 "Stra\xdf" "e" without its second s.
  struct Renamed {
    int slot;
    const char* file;
    const char* name;
  } const renamed[] = {
      {0, "01A-Solo.mo", "Solo"}, {1, "01B-LO FI 50.mo", "LO FI 50"}, {6, "03A-Strase.mo", "Strase"}};
  for (const Renamed& r : renamed) {
    ASSERT_EQ(std::rename(dir_.Path(files[r.slot]).c_str(), dir_.Path(r.file).c_str()), 0);
    files[r.slot] = r.file;
  }

  for (auto& p : g_PresetBank) p = PresetRecord();
  std::vector<std::u16string> chosen;
  for (const std::string& f : files) chosen.push_back(dir_.WidePath(f));
  platform::ScriptChooserAnswers({chosen});
  ASSERT_EQ(ImportPresetFiles(&g_StagingPreset, g_PresetBank, &g_MergeStore, g_TransferSlotList,
                              g_ImportedPresets),
            kPresetSlotCount);
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  for (const Renamed& r : renamed) {
    std::memset(exported[r.slot].name, 0, kPresetNameSize);
    std::memcpy(exported[r.slot].name, r.name, std::strlen(r.name));
  }
  for (int s = 0; s < kPresetSlotCount; ++s) {
    EXPECT_EQ(g_TransferSlotList[s], s);  // the files in name order are the slots in order
    EXPECT_EQ(g_PresetBank[s].tempo, s + 1) << s;
    // The name field byte for byte, in the bank and in what the transfer sends to slot s.
    EXPECT_EQ(std::memcmp(g_PresetBank[s].name, exported[s].name, kPresetNameSize), 0)
        << s << " " << files[s] << " gives \"" << std::string(reinterpret_cast<const char*>(g_PresetBank[s].name), FixedNameLength(g_PresetBank[s].name, kPresetNameSize)) << "\"";
    EXPECT_EQ(std::memcmp(g_ImportedPresets[s].record.name, exported[s].name, kPresetNameSize), 0) << s;
  }
}

}  // namespace
