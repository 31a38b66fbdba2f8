#pragma once
// The link's end of the port in the fault exploration: the frames the unit
// sent, in the order the link read them, the frames the link wrote, in the
// order it wrote them (the order the unit gets them), with the moment the
// link took each frame it read, counted in frames it had written by then;
// and a hold of the sender in its write of a request until the link has
// taken the unit's answer to it.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "link/frame.h"
#include "link/receiver.h"
#include "platform/hid/hid_port.h"
#include "platform/hid/memory_port.h"
#include "sim/sim_unit.h"

namespace fault_explore {

// The port as the link reads it, noting the first bytes of every frame the
// unit sent, in the order the link read them. The unit makes each of its
// acts and answers under its memory's lock and sends its report there, so
// this is also the order in which they changed what the unit holds.
class TapPort final : public hid::HidPort {
 public:
  explicit TapPort(std::shared_ptr<hid::MemoryPort> inner) : inner_(std::move(inner)) {}

  int Read(uint8_t* dest, int size, int timeoutMs) override {
    {
      // The link's reading thread is back for more: it has taken every
      // frame it read before, the held request's answer among them.
      std::function<void()> taken;
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (hold_.answerRead) taken = std::move(hold_.taken);
      }
      if (taken) taken();
      std::lock_guard<std::mutex> lock(mu_);
      if (hold_.answerRead) EndHold();
      // Every frame read before is taken now: by then the link had written
      // this many.
      takenAt_.resize(frames_.size(), written_.size());
    }
    const int n = inner_->Read(dest, size, timeoutMs);
    if (n > 1) {
      const int count = std::min<int>({dest[0], hid::kReportDataSize, n - 1});
      queue_.insert(queue_.end(), dest + 1, dest + 1 + count);
      ScanFrames(queue_, kMaxReplyPayload, {OnFrame, OnBadCrc, this});
    }
    return n;
  }
  int Write(const uint8_t* report) override {
    // Once the program has ended nothing it writes reaches the unit.
    if (writingEnded_.load()) return 1;
    {
      // The link's writes come one at a time (its send lock).
      std::lock_guard<std::mutex> lock(writeMu_);
      CallAtTheReport(report);
      if (writingEnded_.load()) return 1;
      const int count = std::min<int>(report[1], hid::kReportDataSize);
      writeQueue_.insert(writeQueue_.end(), report + 2, report + 2 + count);
      ScanFrames(writeQueue_, kSimMaxPayload, {OnWritten, OnBadCrc, this});
      FaultTheReport(report);
    }
    // A report that begins a frame (its data AA 55): the code at data byte
    // 4, the payload's second byte after it.
    const uint8_t* data = report + 2;
    bool hold;
    {
      std::lock_guard<std::mutex> lock(mu_);
      hold = hold_.armed && report[1] > kFrameHeaderSize + 1 && data[0] == 0xAA && data[1] == 0x55 &&
             data[kFrameHeaderSize] == hold_.code && data[kFrameHeaderSize + 1] == hold_.second;
      if (hold && hold_.passing > 0) {
        --hold_.passing;
        hold = false;
      }
      if (hold) {
        hold_.armed = false;
        hold_.holding = true;
      }
    }
    const int r = inner_->Write(report);
    if (hold) {
      std::unique_lock<std::mutex> lock(mu_);
      holdEnded_.wait_for(lock, std::chrono::milliseconds(kHoldMs), [this] { return !hold_.holding; });
      EndHold();
    }
    return r;
  }
  void Close() override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      hold_.armed = false;
      EndHold();
    }
    inner_->Close();
  }
  int WrittenAfterAll(int timeoutMs) override { return inner_->WrittenAfterAll(timeoutMs); }
  bool IsOpen() const override { return inner_->IsOpen(); }

  // The sender held on its request: the thread that writes the next
  // request whose payload begins with code, second stays in its write once
  // the request has gone out, until the link's reading thread has taken
  // the unit's acknowledged answer to it (the answer's fifth payload byte
  // second, as a read's part is), so that nothing else the link sends goes
  // out before that answer is taken. A last-resort bound ends the hold
  // should the answer never come.
  void HoldSenderAfter(int code, int second) {
    std::lock_guard<std::mutex> lock(mu_);
    hold_ = Hold{};
    hold_.armed = true;
    hold_.code = code;
    hold_.second = second;
  }
  // The same for a request whose answer carries no more than its status
  // (a selection): the sender is held in its write of the request's frame
  // after passing ones (its earlier sends go out unheld), until the link
  // has taken an acknowledged answer of code; then, before the sender goes
  // on, the link's reading thread makes taken (the user's act at that
  // moment).
  void HoldSenderAfterAnswer(int code, int second, int passing, std::function<void()> taken) {
    std::lock_guard<std::mutex> lock(mu_);
    hold_ = Hold{};
    hold_.armed = true;
    hold_.code = code;
    hold_.second = second;
    hold_.passing = passing;
    hold_.anyAnswer = true;
    hold_.taken = std::move(taken);
  }
  // The port's fault in writing a report of a frame: the report-th report
  // (1 = the one that begins it) of the send-th frame the link writes from
  // now on whose payload begins with code and holds match's bytes fails at
  // once (heldMs 0), or is held heldMs and then reaches the unit (lands) or
  // never does, as the kernel holds a report the device does not take;
  // made calls made() on the link's writing thread as the fault is made.
  void FaultReport(int code, std::vector<std::pair<int, int>> match, int send, int report, int heldMs, bool lands,
                   std::function<void()> made) {
    std::lock_guard<std::mutex> lock(writeMu_);
    fault_ = ReportFault{true, code, std::move(match), send, report, heldMs, lands, std::move(made)};
    faultFrameReports_ = 0;
  }
  void ForgetReportFault() {
    std::lock_guard<std::mutex> lock(writeMu_);
    fault_ = ReportFault{};
    call_ = ReportFault{};
  }
  // A call at a report of a frame, with no fault of the port's: made() runs
  // on the link's writing thread as the report-th report of the send-th
  // frame from now on whose payload begins with code and holds match's
  // bytes is written, before any of it reaches the unit (a signal that
  // lands on the writing thread there).
  void CallAtReport(int code, std::vector<std::pair<int, int>> match, int send, int report,
                    std::function<void()> made) {
    std::lock_guard<std::mutex> lock(writeMu_);
    call_ = ReportFault{true, code, std::move(match), send, report, 0, false, std::move(made)};
    callFrameReports_ = 0;
  }
  // The program that writes through the link has ended (its process is
  // gone): nothing written from now on reaches the unit, the report being
  // written included. Any thread, a call at a report among them.
  void EndWriting() { writingEnded_.store(true); }

  // The hold not yet begun is forgotten.
  void ForgetHold() {
    std::lock_guard<std::mutex> lock(mu_);
    hold_.armed = false;
    hold_.taken = nullptr;
  }

  // How many frames the link has read so far, and the frames read since the
  // first mark of them: each one's first kKept payload bytes, code first.
  static constexpr int kKept = 8;
  size_t Count() const {
    std::lock_guard<std::mutex> lock(mu_);
    return frames_.size();
  }
  std::vector<SimBytes> Since(size_t mark) const {
    std::lock_guard<std::mutex> lock(mu_);
    if (mark >= frames_.size()) return {};
    return std::vector<SimBytes>(frames_.begin() + static_cast<std::ptrdiff_t>(mark), frames_.end());
  }
  // The same of the frames the link wrote: how many so far, and each one's
  // first kKept payload bytes since a mark of them.
  size_t Written() const {
    std::lock_guard<std::mutex> lock(mu_);
    return written_.size();
  }
  std::vector<SimBytes> WrittenSince(size_t mark) const {
    std::lock_guard<std::mutex> lock(mu_);
    if (mark >= written_.size()) return {};
    return std::vector<SimBytes>(written_.begin() + static_cast<std::ptrdiff_t>(mark), written_.end());
  }
  // How many frames the link had written when it took the first frame of
  // code it read from mark (a count of Count()) on: what it wrote from then
  // on, it wrote knowing that frame. kNotTaken while it has not taken one.
  static constexpr size_t kNotTaken = SIZE_MAX;
  // Whether the link took a frame of code it read from mark on only once it
  // had written more than written frames (or has yet to take it).
  bool TakenAfter(size_t mark, uint8_t code, size_t written) const {
    std::lock_guard<std::mutex> lock(mu_);
    for (size_t i = mark; i < frames_.size(); ++i) {
      if (frames_[i].empty() || frames_[i][0] != code) continue;
      if (i >= takenAt_.size() || takenAt_[i] > written) return true;
    }
    return false;
  }
  size_t WrittenWhenTaken(size_t mark, uint8_t code) const {
    std::lock_guard<std::mutex> lock(mu_);
    for (size_t i = mark; i < frames_.size(); ++i) {
      if (frames_[i].empty() || frames_[i][0] != code) continue;
      return i < takenAt_.size() ? takenAt_[i] : kNotTaken;
    }
    return kNotTaken;
  }

 private:
  struct ReportFault;
  // Whether report is f's (under writeMu_): counts the reports of f's
  // frame in *frameReports.
  static bool AtItsReport(ReportFault& f, int* frameReports, const uint8_t* report) {
    if (!f.armed) return false;
    const uint8_t* data = report + 2;
    const int count = std::min<int>(report[1], hid::kReportDataSize);
    if (count > kFrameHeaderSize && data[0] == 0xAA && data[1] == 0x55) {
      // A frame begins: f's frame, its send-th?
      const uint8_t* payload = data + kFrameHeaderSize;
      const int n = count - kFrameHeaderSize;
      bool matches = payload[0] == f.code;
      for (const auto& m : f.match) matches = matches && m.first < n && payload[m.first] == m.second;
      *frameReports = matches && --f.send == 0 ? 1 : 0;
    } else if (*frameReports > 0) {
      ++*frameReports;
    }
    return *frameReports == f.report;
  }
  // Makes the armed call at its report (under writeMu_).
  void CallAtTheReport(const uint8_t* report) {
    if (!AtItsReport(call_, &callFrameReports_, report)) return;
    std::function<void()> made = std::move(call_.made);
    call_ = ReportFault{};
    callFrameReports_ = 0;
    if (made) made();
  }
  // Makes the armed report fault at its report (under writeMu_).
  void FaultTheReport(const uint8_t* report) {
    if (!AtItsReport(fault_, &faultFrameReports_, report)) return;
    if (fault_.heldMs == 0) {
      inner_->FailWrite(1);
    } else {
      inner_->HoldWrite(1, fault_.heldMs, fault_.lands);
    }
    std::function<void()> made = std::move(fault_.made);
    fault_ = ReportFault{};
    faultFrameReports_ = 0;
    if (made) made();
  }

  static void OnFrame(const uint8_t* frame, void* context) {
    TapPort* tap = static_cast<TapPort*>(context);
    const uint8_t* p = frame + kFrameHeaderSize;
    const int n = std::min(FramePayloadLength(frame), kKept);
    std::lock_guard<std::mutex> lock(tap->mu_);
    tap->frames_.emplace_back(p, p + n);
    const Hold& h = tap->hold_;
    if (h.holding && n > 1 && p[0] == h.code && p[1] == StatusAck && (h.anyAnswer || (n > 4 && p[4] == h.second))) {
      tap->hold_.answerRead = true;
    }
  }
  static void OnWritten(const uint8_t* frame, void* context) {
    TapPort* tap = static_cast<TapPort*>(context);
    const uint8_t* p = frame + kFrameHeaderSize;
    const int n = std::min(FramePayloadLength(frame), kKept);
    std::lock_guard<std::mutex> lock(tap->mu_);
    tap->written_.emplace_back(p, p + n);
  }
  static void OnBadCrc(const uint8_t*, void*) {}
  // Caller holds mu_.
  void EndHold() {
    hold_.holding = false;
    hold_.answerRead = false;
    holdEnded_.notify_all();
  }

  static constexpr int kHoldMs = 10000;
  struct Hold {
    bool armed = false;
    bool holding = false;
    bool answerRead = false;
    int code = 0;
    int second = 0;
    int passing = 0;
    bool anyAnswer = false;
    std::function<void()> taken;
  };

  struct ReportFault {
    bool armed = false;
    int code = 0;
    std::vector<std::pair<int, int>> match;
    int send = 0;
    int report = 0;
    int heldMs = 0;
    bool lands = false;
    std::function<void()> made;
  };

  std::shared_ptr<hid::MemoryPort> inner_;
  SimBytes queue_;  // the link's reading thread only
  std::mutex writeMu_;
  SimBytes writeQueue_;  // under writeMu_
  ReportFault fault_;          // under writeMu_
  int faultFrameReports_ = 0;  // the reports of the fault's frame so far (under writeMu_)
  ReportFault call_;           // the call at a report (under writeMu_)
  int callFrameReports_ = 0;
  std::atomic<bool> writingEnded_{false};
  mutable std::mutex mu_;
  std::condition_variable holdEnded_;
  Hold hold_;
  std::vector<SimBytes> frames_;
  // Per frame read, the frames written when the link took it.
  std::vector<size_t> takenAt_;
  std::vector<SimBytes> written_;
};

}  // namespace fault_explore
