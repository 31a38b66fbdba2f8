// Replays the receiver's fuzz corpus through the fuzz target's body on every
// compiler: each input keeps the handlers' promises, runs alike whatever ran
// before it, and the seeds reach what their names say.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "link/preset_parts.h"
#include "sim/fuzz/receiver_session.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keyed by file name, so tests can fetch a seed by name, and the ordered map gives the same replay
// order everywhere although directory iteration order is unspecified. An empty file becomes an
// empty input; a missing directory throws.
std::map<std::string, Bytes> ReadCorpus() {
  std::map<std::string, Bytes> out;
  for (const auto& entry : std::filesystem::directory_iterator(KV_RECEIVER_CORPUS_DIR)) {
    // Binary mode keeps the bytes exact on platforms where text mode would translate line ends.
    std::ifstream in(entry.path(), std::ios::binary);
    out[entry.path().filename().string()] =
        Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

// One FNV-1a style step per byte: xor first, then multiply modulo 2^64. The running hash goes in
// and out through h, so the order of calls matters, and n of 0 leaves it unchanged.
void Mix(uint64_t* h, const void* bytes, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < n; ++i) *h = (*h ^ b[i]) * 0x100000001B3ull;
}

// A digest of what the handlers write: the preset copies and the bank, the
// MERGE store, the settings, the tone captures, the user-slot labels, the
// user interface's values, the raised requests and the received bytes.
uint64_t StateDigest() {
  uint64_t h = 0xCBF29CE484222325ull;
  // Held until the return, so all the records are read under a single lock.
  std::lock_guard<StateMutex> lock(g_StateMutex);
  // Records are mixed as raw memory, so any padding bytes count as well: two states digest alike
  // only if they match byte for byte.
  Mix(&h, &g_EditPreset, sizeof g_EditPreset);
  Mix(&h, &g_DevicePreset, sizeof g_DevicePreset);
  Mix(&h, &g_StagingPreset, sizeof g_StagingPreset);
  Mix(&h, g_PresetBank, sizeof g_PresetBank);
  Mix(&h, &g_MergeStore.current, sizeof g_MergeStore.current);
  Mix(&h, g_MergeStore.stored, sizeof g_MergeStore.stored);
  Mix(&h, &g_MergeStore.shadow, sizeof g_MergeStore.shadow);
  for (const SystemSettings* s : {&g_SystemSettings, &g_DeviceSystemSettings}) Mix(&h, s, sizeof *s);
  for (const CtrlSettings* s : {&g_CtrlSettings, &g_DeviceCtrlSettings}) Mix(&h, s, sizeof *s);
  for (const OutputSettings* s : {&g_OutputSettings, &g_DeviceOutputSettings}) Mix(&h, s, sizeof *s);
  Mix(&h, g_ToneCaptureRecords, sizeof g_ToneCaptureRecords);
  Mix(&h, g_ToneCapSlotKinds, sizeof g_ToneCapSlotKinds);
  // The characters are mixed, not the string objects, whose internal pointers could differ between
  // equal labels. Each char16_t takes two bytes.
  for (const std::u16string& s : g_ToneCapSlotNames) Mix(&h, s.data(), s.size() * 2);
  for (const std::u16string& s : g_DriveModelNames) Mix(&h, s.data(), s.size() * 2);
  // Gathering the values into one int array loads the atomic first and gives every value the same
  // width before mixing.
  const int ui[] = {g_CurrentPresetIndex, g_LoadedPresetIndex, g_SelectedModule, g_OpenView,
                    g_PresetModified,     GetPageRegister(),   g_TransferCursor[0],
                    g_TransferCursor[1],  g_ActiveChain.load()};
  Mix(&h, ui, sizeof ui);
  for (int i = 0; i < kPendingRequestCount; ++i) {
    const uint8_t flag = static_cast<uint8_t>(GetPendingRequest(i));
    Mix(&h, &flag, 1);
  }
  // Only index and received enter the digest; a difference elsewhere in these structs goes unseen
  // here.
  for (const PresetParts* p : {&g_CurrentPresetParts, &g_StoredPresetParts, &g_SavePresetParts}) {
    Mix(&h, &p->index, sizeof p->index);
    Mix(&h, &p->received, sizeof p->received);
  }
  Mix(&h, g_ReceiveQueue.data(), g_ReceiveQueue.size());
  return h;
}

// One session serves the whole suite, so the globals carry over from test to test. The tests rely
// on each Run starting from the start-up state, and use Run({}) to get that state by itself.
class ReceiverCorpus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartReceiverSession()); }
  static void TearDownTestSuite() { EndReceiverSession(); }

  // Returns null when the input kept every promise, otherwise a text naming the fault.
  const char* Run(const Bytes& input) { return RunReceiverInput(input.data(), input.size()); }
};

TEST_F(ReceiverCorpus, EveryInputKeepsTheHandlersPromises) {
  int inputs = 0;
  for (const auto& [name, bytes] : ReadCorpus()) {
    const char* fault = Run(bytes);
    EXPECT_EQ(fault, nullptr) << name << ": " << (fault ? fault : "");
    ++inputs;
  }
  // Without this floor, an empty corpus directory would let the loop pass having checked nothing.
  EXPECT_GE(inputs, 20);
}

// Whatever an earlier input left behind, the next input starts from the
// state of the start-up: a leftover in any record changes nothing.
TEST_F(ReceiverCorpus, AnInputRunsAlikeWhateverRanBefore) {
  // Each entry spoils one piece of state that StateDigest covers. A new record written by the
  // handlers needs both an entry here and a Mix there, or a leftover in it could go unnoticed.
  const std::function<void()> leftovers[] = {
      [] { g_EditPreset.modules[3].model = 99; },
      [] { g_DevicePreset.tempo = 1; },
      [] { g_StagingPreset.name[0] = 'x'; },
      [] { g_PresetBank[100].name[0] = 'x'; },
      [] { g_MergeStore.current.cells[5].value[0] = 77; },
      [] { g_MergeStore.stored[200].cells[9].flags = 3; },
      [] { g_SystemSettings.general[2] = 9; },
      [] { g_CtrlSettings.globalTempo = 3; },
      [] { g_OutputSettings.eqGroups[1][1] = 5; },
      [] { g_ToneCaptureRecords[4].data[9] = 1; },
      [] { SetToneCapSlotKind(6, 2); },
      [] { g_ToneCapSlotNames[2] = u"x"; },
      [] { g_DriveModelNames[33] = u"x"; },
      [] { g_CurrentPresetIndex = 200; },
      [] { g_SelectedModule = 3; },
      [] { g_OpenView = 4; },
      [] { g_PresetModified = 1; },
      [] { SetPageRegister(7, 0); },
      [] { g_TransferCursor[1] = 3; },
      [] { ChainStart(ChainBulk); },
      [] { g_StoredPresetParts.index = 30; g_StoredPresetParts.received = 7; },
      [] { g_CurrentPresetParts.index = 4; g_CurrentPresetParts.received = 1; },
      [] { RaiseRequestOf(0xA5); },
      [] { g_ReceiveQueue.assign({0xAA, 0x55, 3}); },
  };
  const auto corpus = ReadCorpus();
  for (const char* name : {"preset_parts", "save_into_slot", "bulk_three_presets", "settings_notifications"}) {
    // A missing seed makes at() throw, so the test fails instead of silently running an empty
    // input.
    const Bytes& input = corpus.at(name);
    Run(input);
    const uint64_t first = StateDigest();
    for (size_t i = 0; i < std::size(leftovers); ++i) {
      // Resetting first means each leftover is tried alone, not on top of what the previous run
      // wrote. The Run after it must then clear the leftover itself to arrive at the first digest.
      Run({});
      leftovers[i]();
      Run(input);
      EXPECT_EQ(StateDigest(), first) << name << ", leftover " << i;
    }
  }
}

struct SeedCase {
  const char* seed;
  std::function<bool()> reached;
};

TEST_F(ReceiverCorpus, SeedsReachWhatTheirNamesSay) {
  const auto corpus = ReadCorpus();
  // The reset makes the two values below describe the start-up state, not what an earlier test
  // left.
  Run({});
  const int startPreset = g_CurrentPresetIndex;
  const uint64_t untouched = StateDigest();
  // Labels count from 1 and arrays from 0, so "32:fuzz" is looked up at index 31 and "44:fuzz" at
  // 43. The looper_upload seed is expected to end midway, still running and paused.
  const SeedCase cases[] = {
      {"preset_changed", [] { return g_CurrentPresetIndex == 7 && g_EditPreset.name[0] == g_PresetBank[7].name[0]; }},
      {"preset_parts", [] { return g_CurrentPresetIndex == 30 && g_PresetBank[30].name[0] == 31; }},
      {"save_into_slot", [] { return GetPageRegister() == 22 && g_PresetBank[20].name[0] == 1; }},
      {"bulk_one_preset", [] { return g_ActiveChain.load() == ChainNone && g_TransferPercent.load() == 100; }},
      {"bulk_three_presets", [] { return g_ActiveChain.load() == ChainNone && g_TransferPercent.load() == 100; }},
      {"upload_ds", [] { return g_ActiveChain.load() == ChainNone && g_DriveModelNames[31] == u"32:fuzz"; }},
      {"upload_ir", [] { return g_ActiveChain.load() == ChainNone && g_CabModelNames[43] == u"44:fuzz"; }},
      {"looper_download", [] { return !LooperDownloadRunning() && g_TransferPercent.load() == 100; }},
      {"looper_upload", [] { return LooperUploadRunning() && g_SendPaused.load() == 1; }},
      {"export_edit_preset", [] { return g_ExportRequested.load() == 0; }},
      {"tone_cap_record", [] { return g_EditPreset.modules[ModuleToneCap - 1].model == 4; }},
  };
  for (const SeedCase& c : cases) {
    EXPECT_EQ(Run(corpus.at(c.seed)), nullptr) << c.seed;
    // Must follow its own Run directly, since the next Run starts over and wipes what the
    // predicate reads.
    EXPECT_TRUE(c.reached()) << c.seed;
  }
  // A frame whose CRC is left wrong reaches no handler.
  EXPECT_EQ(Run(corpus.at("bad_crc_as_sent")), nullptr);
  EXPECT_EQ(g_CurrentPresetIndex, startPreset);
  // The digest is taken after a reset, so it shows that none of the seeds above left a lasting
  // trace.
  Run({});
  EXPECT_EQ(StateDigest(), untouched);
}

struct BrokenPromise {
  const char* name;
  std::function<void()> breakIt;
};

// The check finds each broken promise (the state is put back by the next
// input).
TEST_F(ReceiverCorpus, EachBrokenPromiseIsReported) {
  // Each entry breaks one rule directly in the globals, for instance a looper buffer one byte
  // longer than a chunk.
  const BrokenPromise cases[] = {
      {"current preset 255", [] { g_CurrentPresetIndex = 255; }},
      {"loaded preset -1", [] { g_LoadedPresetIndex = -1; }},
      {"list top 237", [] { g_PresetListTop = 237; }},
      {"selected module 16", [] { g_SelectedModule = 16; }},
      {"queue without a frame start", [] { g_ReceiveQueue.assign(1, 0x55); }},
      {"looper buffer past a chunk", [] { g_LooperDataBuffer.assign(kLooperChunkBytes + 1, 0); }},
      {"device pedal target 15", [] { g_DevicePreset.expAssign.target[1] = 15; }},
      {"edit CTRL function 9", [] { g_EditPreset.ctrl.switchFunction[3] = 9; }},
      {"global CTRL colour 8", [] { g_DeviceCtrlSettings.switchColour[0] = 8; }},
      {"MERGE flat length", [] { g_MergeStore.flatLength = 2047; }},
      {"capture state 3", [] { g_ToneCaptureRecords[49].state = 3; }},
      {"slot of two kinds", [] {
         // Marks the same slot, 7, in both halves of the array, the second half starting at
         // kToneCaptureSlots.
         g_ToneCapSlotKinds[7] = 1;
         g_ToneCapSlotKinds[kToneCaptureSlots + 7] = 1;
       }},
  };
  for (const BrokenPromise& c : cases) {
    Run({});
    // Proves the state was sound beforehand, so a fault found below comes from breakIt alone.
    ASSERT_EQ(ReceiverStateFault(), nullptr) << c.name;
    c.breakIt();
    // ReceiverStateFault is called directly because another Run would first repair the damage. Any
    // fault text passes; which one is not compared.
    EXPECT_NE(ReceiverStateFault(), nullptr) << c.name;
  }
  // Clears the last broken entry, which would otherwise stay in the shared session.
  Run({});
  EXPECT_EQ(ReceiverStateFault(), nullptr);
}

}  // namespace
