// The editor ended while it writes the unit in chunks, against the
// simulated unit: by its window's close, by SIGTERM, SIGHUP and SIGINT
// (through the program's own handling of them, which closes the window as
// its close box does). The end comes as the unit has just taken a chunk in
// the middle of a slot: of a several-preset import (its preset, or the
// capture it carries) or of a batch of impulse responses. The editor ends
// (its run returns) without a notice, and every slot the unit holds is
// wholly what it held before or wholly what the files hold: the slot being
// written is finished, the next one is not begun.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "files/files_entry.h"
#include "files/mo_file.h"
#include "files/preset_normalize.h"
#include "files/wav_test_support.h"
#include "link/chain_starters.h"
#include "link/transfer_state.h"
#include "platform/window/end_signals.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/file_test_support.h"

namespace {

constexpr int kToolbarY = 56;
constexpr int kImportX = 760;

// The import: presets for four slots from 04B on; the end comes while the
// third is written.
constexpr int kFirstSlot = 10;
constexpr int kSlotCount = 4;
constexpr int kCutEntry = 2;
// The capture slot (from 0) the third preset carries a capture for: one
// the simulated unit holds nothing in, so the import asks nothing.
constexpr int kCaptureSlot = 7;
constexpr const char* kCaptureLabel = "End Capture";
// The batch of impulse responses: three files into CAB user slots 44 ..
// 46; the end comes while the second is written.
constexpr int kIrFirstSlot = 44;
constexpr int kIrFiles = 3;
constexpr int kIrCutFile = 1;
constexpr int kIrBytes = kIrSampleCount * 3;

enum class Job { Import, ImportWithCapture, IrUpload };
enum class Ending { Close, Term, Hangup, Interrupt };

struct Case {
  const char* name;
  Job job;
  Ending ending;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"ImportClosed", Job::Import, Ending::Close},
    {"ImportSigterm", Job::Import, Ending::Term},
    {"ImportSighup", Job::Import, Ending::Hangup},
    {"ImportSigint", Job::Import, Ending::Interrupt},
    {"ImportInItsCaptureClosed", Job::ImportWithCapture, Ending::Close},
    {"ImportInItsCaptureSigterm", Job::ImportWithCapture, Ending::Term},
    {"IrUploadClosed", Job::IrUpload, Ending::Close},
    {"IrUploadSigint", Job::IrUpload, Ending::Interrupt},
};

// What a slot holds: its record and MERGE data as the unit holds them.
struct SlotBytes {
  std::vector<uint8_t> record;
  std::vector<uint8_t> merge;
};

// Which of two the bytes are, chunk by chunk (512 bytes).
std::string Verdict(const std::vector<uint8_t>& held, const std::vector<uint8_t>& old,
                    const std::vector<uint8_t>& now) {
  if (held == old) return "old";
  if (held == now) return "new";
  std::string chunks;
  for (size_t at = 0; at < held.size(); at += 512) {
    const size_t n = std::min<size_t>(512, held.size() - at);
    const auto same = [&](const std::vector<uint8_t>& v) {
      return v.size() >= at + n && std::memcmp(held.data() + at, v.data() + at, n) == 0;
    };
    chunks += same(now) ? "n" : same(old) ? "o" : "?";
  }
  return "mixed (" + chunks + ")";
}

class EndingE2eTest : public EditorAgainstSimTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    EditorAgainstSimTest::SetUp();
    // As a new program's: an editor run before it in this process and ended
    // with its busy lock up leaves it up.
    platform::SetBusy(false);
    // The editor's handling of the session's signals, as its main installs
    // it (the test's thread is the window's).
    platform::EndOnSignals();
  }
  void TearDown() override {
    EditorAgainstSimTest::TearDown();
    // A program takes one end: the next case's editor runs in an
    // application that has taken no signal yet.
    if (GetParam().ending != Ending::Close) {
      platform::DestroyApplication();
      static char name[] = "ending_e2e_tests";
      static char* argv[] = {name, nullptr};
      platform::CreateApplication(1, argv);
    }
  }

  // The end the case asks for, from the unit's thread.
  static void End(Ending ending) {
    switch (ending) {
      case Ending::Close: platform::PostToUi([] { OnMainClose(); }); break;
      case Ending::Term: ::kill(::getpid(), SIGTERM); break;
      case Ending::Hangup: ::kill(::getpid(), SIGHUP); break;
      case Ending::Interrupt: ::kill(::getpid(), SIGINT); break;
    }
  }

  // Once the unit has taken the frame of code that when picks, and before
  // it answers it, the end comes (once the user's start of the job has
  // returned); the unit answers once the editor has taken the end in (or
  // its link has stopped).
  void EndAfter(int code, std::function<bool(const SimBytes&)> when) {
    const Ending ending = GetParam().ending;
    unit_.AfterActing(code, std::move(when), [this, ending](SimUnit&) {
      WaitFor([this] { return started_.load(); });
      End(ending);
      ended_.store(true);
      WaitFor([] { return platform::Closing() || g_LinkRunning.load() == 0; });
    });
  }

  // The import's files, one per slot; the cut one carries a capture when
  // asked. Fills old_ and new_.
  void WriteImportFiles(bool capture) {
    for (int l = 0; l < kSlotCount; ++l) {
      const int s = kFirstSlot + l;
      {
        auto lock = writes_.Lock();
        old_[l].record.assign(reinterpret_cast<const uint8_t*>(&writes_.Memory().presets[s]),
                              reinterpret_cast<const uint8_t*>(&writes_.Memory().presets[s]) + kPresetRecordSize);
        old_[l].merge.assign(writes_.Memory().merge[s], writes_.Memory().merge[s] + kMergeFlatSize);
      }
      // Another preset of the unit's, with MERGE data of its own, as an
      // export writes it.
      PresetRecord p = device_.Data().presets[(s + 100) % kPresetSlotCount];
      const std::string name = "End " + std::to_string(l);
      SetPresetName(&p, Utf8ToUtf16(name));
      const bool carries = capture && l == kCutEntry;
      p.modules[ModuleToneCap - 1].model = static_cast<uint8_t>(carries ? kCaptureSlot + 1 : 0);
      auto store = std::make_unique<MergeStore>();
      uint8_t* cells = store->stored[0].Bytes();
      for (int i = 0; i < kMergeDataSize; ++i) cells[i] = static_cast<uint8_t>(l * 37 + i * 5 + 1);
      std::vector<uint8_t> merge(store->FlattenStored(nullptr, 0), store->FlattenStored(nullptr, 0) + kMergeFlatSize);
      NormalizeImportedPreset(&p, merge.data(), false);
      new_[l].record.assign(reinterpret_cast<const uint8_t*>(&p), reinterpret_cast<const uint8_t*>(&p) + kPresetRecordSize);
      new_[l].merge = merge;
      MoFile mo;
      ASSERT_TRUE(mo.AddEntry("KV710_BASEDATA", "KV710_BASEDATA", 1, 4));
      mo.AppendPayload(new_[l].record.data(), new_[l].record.size());
      ASSERT_TRUE(mo.AddEntry("KV710_MERGE", "KV710_MERGE", 5, 8));
      mo.AppendPayload(merge.data(), merge.size());
      if (carries) {
        std::vector<uint8_t> payload(4608, 0);
        for (int i = 0; i < kToneCaptureDataSize; ++i) payload[i] = static_cast<uint8_t>(0x5A ^ (i * 3));
        newCapture_.assign(payload.begin(), payload.begin() + kToneCaptureDataSize);
        ASSERT_TRUE(mo.AddEntry("KV710_TONECAP", kCaptureLabel, 9, 17));
        mo.AppendPayload(payload.data(), payload.size());
      }
      const char letter = "ABC"[s % 3];
      char leaf[32];
      std::snprintf(leaf, sizeof leaf, "%02d%c-%s.mo", s / 3 + 1, letter, name.c_str());
      ASSERT_TRUE(mo.Save(dir_.Path(leaf)));
      files_.push_back(dir_.WidePath(leaf));
      // Every chunk of the file's preset differs from the slot's: a slot
      // cut anywhere is told from a whole one.
      for (size_t at = 0; at < kPresetRecordSize; at += 512) {
        ASSERT_NE(std::memcmp(old_[l].record.data() + at, new_[l].record.data() + at, 512), 0) << l << " " << at;
      }
      for (size_t at = 0; at < kMergeFlatSize; at += 512) {
        ASSERT_NE(std::memcmp(old_[l].merge.data() + at, new_[l].merge.data() + at, 512), 0) << l << " " << at;
      }
    }
    auto lock = writes_.Lock();
    oldCapture_.assign(writes_.Memory().captureData[kCaptureSlot],
                       writes_.Memory().captureData[kCaptureSlot] + kToneCaptureDataSize);
  }

  // The impulse responses: 24-bit mono at 44.1 kHz, sent as they are.
  void WriteIrFiles() {
    for (int f = 0; f < kIrFiles; ++f) {
      std::vector<uint8_t> data(kIrBytes);
      for (int i = 0; i < kIrBytes; ++i) data[i] = static_cast<uint8_t>(f * 59 + i * 13 + 7);
      WavShape shape;
      shape.bits = 24;
      const std::vector<uint8_t> wav = MakeWav(shape, data);
      const std::string leaf = "ir" + std::to_string(f) + ".wav";
      ASSERT_TRUE(WriteBytes(dir_.Path(leaf), wav));
      files_.push_back(dir_.WidePath(leaf));
      newIr_[f] = data;
    }
  }

  // Starts the case's job as the user does; empty when it started.
  std::string StartJob() {
    const std::string shown = WaitUntilShown();
    if (!shown.empty()) return shown;
    platform::ScriptChooserAnswers({files_});
    if (GetParam().job == Job::IrUpload) {
      bool started = false;
      // As a CAB user slot's list does it.
      OnUi([&] {
        if (PickUserFilesForUpload(UploadIr) != kIrFiles) return;
        g_UserSlotNumber.store(kIrFirstSlot);
        started = BeginUserFileUpload();
      });
      return started ? "" : "the upload did not start";
    }
    return Click(kImportX, kToolbarY) ? "" : "the UI stalled at the Import click";
  }

  ScratchFolder dir_;
  std::vector<std::u16string> files_;
  SlotBytes old_[kSlotCount];
  SlotBytes new_[kSlotCount];
  std::vector<uint8_t> oldCapture_;
  std::vector<uint8_t> newCapture_;
  std::vector<uint8_t> newIr_[kIrFiles];
  std::atomic<bool> started_{false};
  std::atomic<bool> ended_{false};
};

TEST_P(EndingE2eTest, TheUnitHoldsEverySlotWholeAndTheEditorEnds) {
  const Case& c = GetParam();
  const int cutSlot = kFirstSlot + kCutEntry;
  switch (c.job) {
    case Job::Import:
      WriteImportFiles(false);
      EndAfter(0xB0, [cutSlot](const SimBytes& p) { return p.size() > 3 && p[1] == cutSlot && p[3] == 2; });
      break;
    case Job::ImportWithCapture:
      WriteImportFiles(true);
      EndAfter(0xB0, [cutSlot](const SimBytes& p) { return p.size() > 3 && p[1] == cutSlot && p[3] == 10; });
      break;
    case Job::IrUpload:
      WriteIrFiles();
      EndAfter(0xB1, [](const SimBytes& p) {
        return p.size() > 5 && p[3] == kIrFirstSlot + kIrCutFile && p[5] == 5;
      });
      break;
  }
  if (HasFatalFailure()) return;

  std::string result = "the job did not start";
  std::thread scenario([&] {
    result = StartJob();
    started_.store(true);
    // The end comes from the unit; should it not come, the window is
    // closed so that the run ends.
    if (result.empty() && !WaitFor([this] { return ended_.load(); })) {
      result = "the unit never took the chunk the end comes at";
    }
    if (!ended_.load()) platform::PostToUi([] { OnMainClose(); });
  });
  RunEditor("", port_);  // returns once the editor has ended
  scenario.join();
  ASSERT_EQ(result, "");
  for (const platform::ShownMessage& m : platform::TakeShownMessages()) {
    ADD_FAILURE() << "notice shown: " << Utf16ToUtf8(m.text);
  }

  if (c.job == Job::IrUpload) {
    for (int f = 0; f < kIrFiles; ++f) {
      const SimBytes held = writes_.UserSlotData(UploadIr, kIrFirstSlot + f);
      EXPECT_EQ(Verdict(held, {}, newIr_[f]), f <= kIrCutFile ? "new" : "old") << "IR slot " << kIrFirstSlot + f;
    }
    return;
  }
  auto lock = writes_.Lock();
  for (int l = 0; l < kSlotCount; ++l) {
    const int s = kFirstSlot + l;
    const PresetRecord& held = writes_.Memory().presets[s];
    const std::vector<uint8_t> record(reinterpret_cast<const uint8_t*>(&held),
                                      reinterpret_cast<const uint8_t*>(&held) + kPresetRecordSize);
    const std::vector<uint8_t> merge(writes_.Memory().merge[s], writes_.Memory().merge[s] + kMergeFlatSize);
    const char* expected = l <= kCutEntry ? "new" : "old";
    EXPECT_EQ(Verdict(record, old_[l].record, new_[l].record), expected) << "the preset of slot " << s;
    EXPECT_EQ(Verdict(merge, old_[l].merge, new_[l].merge), expected) << "the MERGE data of slot " << s;
  }
  if (c.job == Job::ImportWithCapture) {
    const std::vector<uint8_t> capture(writes_.Memory().captureData[kCaptureSlot],
                                       writes_.Memory().captureData[kCaptureSlot] + kToneCaptureDataSize);
    EXPECT_EQ(Verdict(capture, oldCapture_, newCapture_), "new") << "capture slot " << kCaptureSlot + 1;
    std::vector<uint8_t> name(kSimCaptureNameBytes, 0);
    std::memcpy(name.data(), kCaptureLabel, std::strlen(kCaptureLabel));
    EXPECT_EQ(std::vector<uint8_t>(writes_.Memory().captureName[kCaptureSlot],
                                   writes_.Memory().captureName[kCaptureSlot] + kSimCaptureNameBytes),
              name)
        << "the capture's name";
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingE2eTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
