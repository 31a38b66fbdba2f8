// The fault exploration's road to the program's end
// (fault_explore_program_end.h).

#include "sim/fault_explore_program_end.h"

#include <csignal>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/tone_capture.h"
#include "link/device_link.h"
#include "link/link_state.h"
#include "link/time_limits.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "platform/ending/frame_gate.h"
#include "platform/window/message_box.h"
#include "sim/fault_explore_records.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "sim/writes_fixture.h"

namespace fault_explore {

namespace {

// The run whose second end request the frame gate's end is made for.
std::atomic<ProgramEnd*> g_Ending{nullptr};

// The most frames of one slot a transfer writes (its preset 4, MERGE data
// 4, a capture 8 and its name 1): the stop waits at most as long as they
// take, each answered at the end of the chain's limit; the link's stop
// after it is short.
constexpr int kWholeSlotFrames = 17;
constexpr int kStopAfterTheWaitMs = 5000;

// The reports of a frame of these chains: a preset chunk has 9, an
// upload's part 6 or 7; the second end request lands at one of the first 6.
constexpr int kReportsOfEveryFrame = 6;

}  // namespace

int ProgramEnd::IndexOf(const Target& t) const {
  const int slot = t.match[0].second;
  if (Upload()) return slot - in_.uploadSlot;
  const auto at = std::find(in_.importSlots.begin(), in_.importSlots.end(), slot);
  return static_cast<int>(at - in_.importSlots.begin());
}

bool ProgramEnd::Plan(Planned* p) {
  static const int percent = EnvInt("KV_EXPLORE_PROGRAM_END", 25);
  static const bool oneSeed = EnvInt("KV_EXPLORE_SEEDS", 20) == 1;
  static bool gateUsed = false;
  closeAt_ = -1;
  secondAt_ = -1;
  framesAtClose_ = 0;
  closeAsked_ = false;
  closeActDone_ = false;
  secondAsked_ = false;
  secondAtOnce_ = false;
  secondMade_ = false;
  const bool inChunks =
      in_.chain == kImportSeveral || in_.chain == kUploadDs || in_.chain == kUploadNr || in_.chain == kUploadIr;
  if (!oneSeed || !inChunks || in_.targets.empty() || !rig_.Chance(percent)) return false;
  const int count = static_cast<int>(in_.targets.size());
  closeAt_ = rig_.Pick(count);
  const int atHand = IndexOf(in_.targets[static_cast<size_t>(closeAt_)]);
  // The frames of the slot or file at hand from the close on.
  std::vector<int> rest;
  for (int j = closeAt_; j < count; ++j) {
    if (IndexOf(in_.targets[static_cast<size_t>(j)]) == atHand) rest.push_back(j);
  }
  if (!gateUsed && rest.size() > 1 && rig_.Chance(50)) {
    gateUsed = true;
    secondAt_ = rest[static_cast<size_t>(1 + rig_.Pick(static_cast<int>(rest.size()) - 1))];
    secondReport_ = 1 + rig_.Pick(kReportsOfEveryFrame);
  }
  Planned f;
  const int r = rig_.Pick(10);
  if (r < 4) {
    f.fault = kWriteFault;
    f.target = in_.targets[static_cast<size_t>(rest[static_cast<size_t>(rig_.Pick(static_cast<int>(rest.size())))])];
    faults_.PickWriteFault(&f);
  } else if (r < 6 && rest.size() > 1 && secondAt_ < 0) {
    f.fault = kSilent;
    f.target =
        in_.targets[static_cast<size_t>(rest[static_cast<size_t>(1 + rig_.Pick(static_cast<int>(rest.size()) - 1))])];
  }
  *p = f;
  // No edit of the user's, no file that cannot be read: the window is the
  // user's until it closes, and every file of the batch is whole.
  in_.transferEditAt = -1;
  in_.stepNote.clear();
  in_.unreadableFile = -1;
  {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    g_FakeFiles.failingName.clear();
  }
  // What the unit holds of the chain's slots before it runs.
  presetsBefore_.clear();
  mergeBefore_.clear();
  filesBefore_.clear();
  captureBefore_.clear();
  if (Upload()) {
    for (size_t i = 0; i < in_.uploadData.size(); ++i) {
      filesBefore_.push_back(rig_.writes->UserSlotData(in_.uploadKind, in_.uploadSlot + static_cast<int>(i)));
    }
  } else {
    for (int s : in_.importSlots) {
      presetsBefore_.push_back(rig_.UnitSlot(s));
      mergeBefore_.push_back(rig_.UnitSlotMerge(s));
    }
    if (in_.captureSlot != 0) {
      std::unique_lock<std::mutex> lock = rig_.writes->Lock();
      const uint8_t* c = rig_.writes->Memory().captureData[in_.captureSlot - 1];
      captureBefore_.assign(c, c + kToneCaptureDataSize);
    }
  }
  return true;
}

std::string ProgramEnd::Note() const {
  if (closeAt_ < 0) return "";
  std::string s = ", the window closed before " + in_.targets[static_cast<size_t>(closeAt_)].label;
  if (secondAt_ >= 0) {
    s += ", a second end request at report " + std::to_string(secondReport_) + " of " +
         in_.targets[static_cast<size_t>(secondAt_)].label;
  }
  return s;
}

void ProgramEnd::Arm() {
  if (closeAt_ < 0) return;
  const Target t = in_.targets[static_cast<size_t>(closeAt_)];
  auto seen = std::make_shared<int>(0);
  rig_.unit->BeforeReply(
      t.code, [t, seen](const SimBytes& payload) { return Matches(payload, t) && ++*seen == 1; },
      [this](SimUnit&) {
        // The frame at hand is the last one the unit received; the unit
        // acts on it once the close has asked for the program's end.
        framesAtClose_ = rig_.unit->Payloads().size();
        window_.AskClose();
        const auto end = Clock::now() + std::chrono::milliseconds(kClickBoundMs);
        while (g_EndAsked.load() == 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        closeAsked_ = g_EndAsked.load() != 0;
        closeActDone_ = true;
      });
  if (secondAt_ >= 0) {
    const Target s = in_.targets[static_cast<size_t>(secondAt_)];
    rig_.tap->CallAtReport(s.code, s.match, 1, secondReport_, [this] { AskSecondEnd(); });
  }
}

void ProgramEnd::AskSecondEnd() {
  // As the signal handler asks (platform/window/end_signals.cpp): at once
  // where no frame is in hand, else by the frame's writer as it ends.
  g_Ending = this;
  platform::SetEndAfterFrame(&ProgramEnd::EndTheProcess);
  secondAsked_ = true;
  if (platform::EndNowOrAfterTheFrame(SIGTERM)) {
    secondAtOnce_ = true;
    EndTheProcess(SIGTERM);
  }
}

void ProgramEnd::EndTheProcess(int) {
  ProgramEnd* e = g_Ending.load();
  if (e == nullptr) return;
  // The process is gone: nothing more it writes reaches the unit, no
  // frame begins (the gate would hold a frame asked to begin from now on
  // for good), the link's threads end.
  e->rig_.tap->EndWriting();
  g_DeviceLink.BeginStop();
  g_LinkRunning.store(0);
  e->secondMade_ = true;
}

void ProgramEnd::Check(const Planned& p) {
  const std::string where =
      "the program's end (the window closed before " + in_.targets[static_cast<size_t>(closeAt_)].label + ")";
  // The unit's act at the frame has seen the close (the stop may have
  // ended first).
  const auto end = Clock::now() + std::chrono::milliseconds(kClickBoundMs);
  while (!closeActDone_.load() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!closeAsked_.load()) {
    rig_.Problem(where + ": the window's close did not ask for the program's end within " +
                 std::to_string(kClickBoundMs) + " ms");
  }
  const int64_t bound = static_cast<int64_t>(kWholeSlotFrames) * kChainReplyLimitMs + kStopAfterTheWaitMs;
  if (window_.closeTookMs > bound) {
    rig_.Problem(where + ": the stop sequence took " + std::to_string(window_.closeTookMs) + " ms, past its bound (" +
                 std::to_string(bound) + " ms)");
  }
  window_.KeepShown();
  for (const platform::ShownMessage& s : window_.shown) {
    rig_.Problem(where + ": the window, closed, showed " + Quoted(s.text));
  }
  // The unit's framing, once it has taken what reached it.
  rig_.unit->WaitUntil([](const SimUnit& u) { return u.CaughtUp(); }, kEndBoundMs);
  const int partial = rig_.unit->PartialFrameBytes();
  if (partial != 0) {
    rig_.Problem(where + (secondMade_.load() ? " and a second end request" : "") + ": the unit holds " +
                 std::to_string(partial) + " bytes of a frame not yet whole: its framing is not at a frame boundary");
  }
  // The second end request.
  if (secondAt_ >= 0) {
    const std::string second =
        "a second end request at report " + std::to_string(secondReport_) + " of " +
        in_.targets[static_cast<size_t>(secondAt_)].label;
    if (!secondAsked_.load()) {
      rig_.steps << " -the second end request's frame never went out-";
    } else if (!secondMade_.load()) {
      rig_.Problem(where + ": " + second + " was never made");
    } else {
      rig_.steps << (secondAtOnce_.load() ? " -the second end made at once-" : " -the second end made at the frame's end-");
    }
  }
  // The slots: before the one at hand the file's, the one at hand the
  // file's (unless excused), after it what they held.
  const Target& closeAt = in_.targets[static_cast<size_t>(closeAt_)];
  const int atHand = IndexOf(closeAt);
  const bool excused = secondMade_.load() || (faults_.Happened() && (p.fault == kSilent || (p.fault == kWriteFault &&
                                                                                             p.writeHeldMs > 0 &&
                                                                                             !p.writeLands)));
  auto judge = [&](int l, bool file, bool before, const std::string& slot) {
    if ((l < atHand || (l == atHand && !excused)) && !file) {
      rig_.Problem(where + ": " + slot + (l < atHand ? ", written before the close," : ", at hand at the close,") +
                   " does not hold the file whole" + (before ? " (it holds what it held before)" : ""));
    }
    if (l > atHand && !before) {
      rig_.Problem(where + ": " + slot + ", after the one at hand at the close, does not hold what it held before");
    }
  };
  if (Upload()) {
    for (size_t i = 0; i < in_.uploadData.size(); ++i) {
      const int slot = in_.uploadSlot + static_cast<int>(i);
      const SimBytes now = rig_.writes->UserSlotData(in_.uploadKind, slot);
      judge(static_cast<int>(i), now == in_.uploadData[i], now == filesBefore_[i], "user slot " + std::to_string(slot));
    }
  } else {
    for (size_t l = 0; l < in_.importSlots.size(); ++l) {
      const int s = in_.importSlots[l];
      const PresetRecord u = rig_.UnitSlot(s);
      const SimBytes m = rig_.UnitSlotMerge(s);
      const bool file = Same(&u, &in_.imported[l], sizeof u) && Same(m.data(), in_.importedMerge[l].data(), kMergeFlatSize);
      const bool before = Same(&u, &presetsBefore_[l], sizeof u) && m == mergeBefore_[l];
      judge(static_cast<int>(l), file, before, "slot " + std::to_string(s));
    }
    if (in_.captureSlot != 0 && (atHand > 0 || !excused)) {
      SimBytes now;
      {
        std::unique_lock<std::mutex> lock = rig_.writes->Lock();
        const uint8_t* c = rig_.writes->Memory().captureData[in_.captureSlot - 1];
        now.assign(c, c + kToneCaptureDataSize);
      }
      if (now != in_.captureData) {
        rig_.Problem(where + ": the capture slot " + std::to_string(in_.captureSlot) +
                     " does not hold the file's capture whole" + (now == captureBefore_ ? " (it holds what it held)" : ""));
      }
    }
  }
  // No frame of a later slot or file reached the unit after the close.
  const std::vector<SimBytes> frames = rig_.unit->Payloads();
  const int field = closeAt.match[0].first;
  for (size_t i = framesAtClose_.load(); i < frames.size(); ++i) {
    const SimBytes& f = frames[i];
    if (f.size() <= 2 || f.size() <= static_cast<size_t>(field) || f[0] != closeAt.code) continue;
    if (f[static_cast<size_t>(field)] != closeAt.match[0].second) {
      rig_.Problem(where + ": a frame of slot " + std::to_string(f[static_cast<size_t>(field)]) +
                   " reached the unit after the close");
      break;
    }
  }
}

}  // namespace fault_explore
