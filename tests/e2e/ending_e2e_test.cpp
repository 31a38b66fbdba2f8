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

#include "catalogue/preset_record.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "files/files_entry.h"
#include "files/wav_test_support.h"
#include "link/chain_starters.h"
#include "link/transfer_state.h"
#include "platform/window/end_signals.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/ending_import_files.h"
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
        const uint8_t* record = reinterpret_cast<const uint8_t*>(&writes_.Memory().presets[s]);
        old_[l].record.assign(record, record + kPresetRecordSize);
        old_[l].merge.assign(writes_.Memory().merge[s], writes_.Memory().merge[s] + kMergeFlatSize);
      }
      const bool carries = capture && l == kCutEntry;
      const EndingImportFile f =
          WriteEndingImportFile(dir_.Folder(), s, l, device_.Data().presets[(s + 100) % kPresetSlotCount],
                                carries ? kCaptureSlot : -1, kCaptureLabel);
      ASSERT_FALSE(f.path.empty());
      files_.push_back(Utf8ToUtf16(f.path));
      new_[l] = {f.record, f.merge};
      if (carries) newCapture_ = f.capture;
      ASSERT_TRUE(DiffersInEveryChunk(old_[l].record, new_[l].record)) << l;
      ASSERT_TRUE(DiffersInEveryChunk(old_[l].merge, new_[l].merge)) << l;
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
      EXPECT_EQ(EndingVerdict(held, {}, newIr_[f]), f <= kIrCutFile ? "new" : "old") << "IR slot " << kIrFirstSlot + f;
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
    EXPECT_EQ(EndingVerdict(record, old_[l].record, new_[l].record), expected) << "the preset of slot " << s;
    EXPECT_EQ(EndingVerdict(merge, old_[l].merge, new_[l].merge), expected) << "the MERGE data of slot " << s;
  }
  if (c.job == Job::ImportWithCapture) {
    const std::vector<uint8_t> capture(writes_.Memory().captureData[kCaptureSlot],
                                       writes_.Memory().captureData[kCaptureSlot] + kToneCaptureDataSize);
    EXPECT_EQ(EndingVerdict(capture, oldCapture_, newCapture_), "new") << "capture slot " << kCaptureSlot + 1;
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
