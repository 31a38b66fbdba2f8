/*
 * Plays the device end of the port on a thread of its own. Run queues the data of the output
 * reports and lets ScanFrames cut out frames, which reach OnFrame or OnBadCrc on that same thread.
 * OnFrame records the frame, runs armed actions and calls the handler, whose Reply passes the
 * holds and faults before SendFrameBytes splits the frame into reports. mu_ guards records, faults
 * and the reply table and is released around handlers and actions, since they call back into the
 * unit; sendMu_ keeps a frame's reports together.
 */
#include "sim/sim_unit.h"

#include <algorithm>
#include <chrono>

#include "link/frame.h"

namespace {

// A report crosses the wire in a slot of 1 ms and arrives at its end; the
// slot starts now, or when the previous report's slot ends if that is
// later. A report that follows its predecessor within the sleep's own
// lateness (kSleepSlack) continues the burst from the previous slot's end,
// so that the sleeps' lateness does not add up over a long frame.
void WaitForSlot(std::chrono::steady_clock::time_point& slotEnd) {
  constexpr auto kSleepSlack = std::chrono::microseconds(300);
  auto now = std::chrono::steady_clock::now();
  // With slotEnd at 10.0 ms, a call at 10.2 takes the slot from 10.0 to 11.0, while one at 10.4
  // starts afresh and ends at 11.4.
  auto start = now < slotEnd + kSleepSlack ? slotEnd : now;
  if (start < now - kSleepSlack) start = now;
  slotEnd = start + std::chrono::milliseconds(1);
  std::this_thread::sleep_until(slotEnd);
}

}  // namespace

SimUnit::SimUnit(std::shared_ptr<hid::MemoryPort> port)
    : port_(std::move(port)), replies_(256) {}

SimUnit::~SimUnit() { Stop(); }

void SimUnit::Start() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = false;
    reading_ = true;
    // Lets CaughtUp compare the two counters: if the port had handed out 5 reports and the unit
    // has seen none, 5 is kept, and after 3 more, 8 equals 5 + 3.
    takenBeforeStart_ = port_->OutputReportsTaken() - reportsSeen_;
  }
  thread_ = std::thread([this] {
    Run();
    std::lock_guard<std::mutex> lock(mu_);
    reading_ = false;
    received_.notify_all();
  });
}

// Joins without mu_, which the threads need to finish. Once stop_ is set Later adds no thread, so
// the swapped list is complete. A handler or a Later action must not call this: it would join its
// own thread.
void SimUnit::Stop() {
  std::vector<std::thread> later;
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
    later.swap(laterThreads_);
  }
  received_.notify_all();
  for (std::thread& t : later) t.join();
  if (thread_.joinable()) thread_.join();
}

void SimUnit::Later(int ms, std::function<void(SimUnit&)> action) {
  const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::lock_guard<std::mutex> lock(mu_);
  if (stop_) return;
  ++laterPending_;
  laterThreads_.emplace_back([this, due, action = std::move(action)] {
    bool run;
    {
      std::unique_lock<std::mutex> lock(mu_);
      received_.wait_until(lock, due, [this] { return stop_; });
      run = !stop_;
    }
    if (run) action(*this);
    // Counted down only after the action: an act it gives to Later is counted first, so the count
    // goes 1, 2, 1, 0 and WaitForLaterActs does not return between the two.
    std::lock_guard<std::mutex> lock(mu_);
    --laterPending_;
    received_.notify_all();
  });
}

bool SimUnit::WaitForLaterActs(int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mu_);
  return received_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return laterPending_ == 0; });
}

void SimUnit::SetReply(int code, SimReplyHandler handler) {
  std::lock_guard<std::mutex> lock(mu_);
  replies_[static_cast<size_t>(code & 0xFF)] = std::move(handler);
}

void SimUnit::SetFixedReply(int code, SimBytes payload) {
  SetReply(code, [payload](SimUnit& unit, const uint8_t*) { unit.Reply(payload); });
}

void SimUnit::ClearReply(int code) { SetReply(code, nullptr); }

// The order of the checks matters: a held reply is put aside before it can use up a fault, silence
// leaves the counts alone, and a dropped reply uses up no corruption. With one drop and one
// corruption armed, the first reply is lost and the second damaged.
void SimUnit::Reply(const SimBytes& payload) {
  SimBytes frame = MakeFrame(payload);
  bool twice = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (holding_) {
      held_.push_back(payload);
      return;
    }
    // Kept ahead of the faults, so a reply that was dropped or damaged can be sent again whole.
    if (!payload.empty()) lastReplies_[payload[0]] = payload;
    if (silent_) return;
    if (dropReplies_ > 0) {
      --dropReplies_;
      return;
    }
    if (corruptReplies_ > 0) {
      --corruptReplies_;
      // The last byte belongs to the checksum; it is flipped before the padding goes on, or a
      // padding zero would be hit instead.
      frame.back() ^= 0xFF;
    }
    frame.insert(frame.end(), static_cast<size_t>(padReplies_), 0);
    if (duplicateReplies_ > 0) {
      --duplicateReplies_;
      twice = true;
    }
  }
  SendFrameBytes(frame);
  if (twice) SendFrameBytes(frame);
}

// Passes by holds, silence and faults, so a notification from an AfterActing action overtakes the
// held answer.
void SimUnit::Notify(const SimBytes& payload) { SendFrameBytes(MakeFrame(payload)); }

void SimUnit::SendRawReport(const SimBytes& report) {
  std::lock_guard<std::mutex> lock(sendMu_);
  port_->DeviceWrite(report.data(), static_cast<int>(report.size()));
}

void SimUnit::SendFrameBytes(const SimBytes& frame) {
  bool paced;
  {
    std::lock_guard<std::mutex> lock(mu_);
    paced = paced_;
  }
  std::lock_guard<std::mutex> lock(sendMu_);
  uint8_t report[hid::kInputReportSize];
  for (size_t off = 0; off < frame.size(); off += hid::kReportDataSize) {
    if (paced) WaitForSlot(nextSendSlot_);
    size_t n = std::min<size_t>(hid::kReportDataSize, frame.size() - off);
    report[0] = static_cast<uint8_t>(n);
    std::copy(frame.begin() + static_cast<std::ptrdiff_t>(off),
              frame.begin() + static_cast<std::ptrdiff_t>(off + n), report + 1);
    port_->DeviceWrite(report, static_cast<int>(n + 1));
  }
}

void SimUnit::SetPaced(bool paced) {
  std::lock_guard<std::mutex> lock(mu_);
  paced_ = paced;
}

// reportsSeen_ is left alone: WaitUntilHandled and CaughtUp go by it, and a reset would break
// their sums.
void SimUnit::ClearRecords() {
  std::lock_guard<std::mutex> lock(mu_);
  frames_.clear();
  reportCounts_.clear();
  badCrc_ = 0;
  badCrcCodes_.clear();
}

void SimUnit::DropReplies(int count) {
  std::lock_guard<std::mutex> lock(mu_);
  dropReplies_ = count;
}

void SimUnit::CorruptReplies(int count) {
  std::lock_guard<std::mutex> lock(mu_);
  corruptReplies_ = count;
}

void SimUnit::DuplicateReplies(int count) {
  std::lock_guard<std::mutex> lock(mu_);
  duplicateReplies_ = count;
}

void SimUnit::SetSilent(bool silent) {
  std::lock_guard<std::mutex> lock(mu_);
  silent_ = silent;
}

void SimUnit::PadReplies(int bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  padReplies_ = bytes > 0 ? bytes : 0;
}

void SimUnit::Disappear() { port_->Disappear(); }

void SimUnit::BeforeReply(int code, std::function<bool(const SimBytes&)> when,
                          std::function<void(SimUnit&)> action) {
  std::lock_guard<std::mutex> lock(mu_);
  beforeReply_.push_back({code & 0xFF, std::move(when), std::move(action)});
}

// Also forgets the actions of AfterActing.
void SimUnit::ClearBeforeReply() {
  std::lock_guard<std::mutex> lock(mu_);
  beforeReply_.clear();
  afterActing_.clear();
}

void SimUnit::AfterActing(int code, std::function<bool(const SimBytes&)> when,
                          std::function<void(SimUnit&)> action) {
  std::lock_guard<std::mutex> lock(mu_);
  afterActing_.push_back({code & 0xFF, std::move(when), std::move(action)});
}

void SimUnit::HoldReply() {
  std::lock_guard<std::mutex> lock(mu_);
  holding_ = true;
}

// Swapped out under the lock and sent without it, since Reply takes mu_. While holding_ is set
// Reply puts them back into held_, and releaseInHand_ has OnFrame send them after the handler.
void SimUnit::SendHeldReplies() {
  std::vector<SimBytes> held;
  {
    std::lock_guard<std::mutex> lock(mu_);
    held.swap(held_);
    // A frame whose replies are held is still being handled: the replies
    // it has yet to make go as its handling ends.
    if (holding_) releaseInHand_ = true;
  }
  for (const SimBytes& payload : held) Reply(payload);
}

std::vector<SimBytes> SimUnit::Frames() const {
  std::lock_guard<std::mutex> lock(mu_);
  return frames_;
}

std::vector<SimBytes> SimUnit::Payloads() const {
  std::vector<SimBytes> out;
  for (const SimBytes& f : Frames()) out.emplace_back(f.begin() + kFrameHeaderSize, f.end() - 2);
  return out;
}

std::vector<int> SimUnit::ReportCounts() const {
  std::lock_guard<std::mutex> lock(mu_);
  return reportCounts_;
}

int SimUnit::CountFrames(int code) const {
  std::lock_guard<std::mutex> lock(mu_);
  return static_cast<int>(std::count_if(frames_.begin(), frames_.end(),
                                        [code](const SimBytes& f) { return f[4] == code; }));
}

int SimUnit::BadCrcFrames() const {
  std::lock_guard<std::mutex> lock(mu_);
  return badCrc_;
}

std::vector<int> SimUnit::BadCrcCodes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return badCrcCodes_;
}

bool SimUnit::WaitUntil(const std::function<bool(const SimUnit&)>& pred, int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Read before pred runs: a report handled while pred is looking changes the count, so the
      // wait below ends at once.
      seen = reportsSeen_;
    }
    if (pred(*this)) return true;
    std::unique_lock<std::mutex> lock(mu_);
    if (!received_.wait_until(lock, deadline, [&] { return reportsSeen_ != seen; })) {
      // pred may call the accessors, which lock mu_ themselves.
      lock.unlock();
      return pred(*this);
    }
  }
}

bool SimUnit::WaitUntilHandled(uint64_t reports, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mu_);
  return received_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return reportsSeen_ >= reports || !reading_; });
}

bool SimUnit::CaughtUp() const {
  std::lock_guard<std::mutex> lock(mu_);
  if (laterPending_ != 0) return false;
  if (!reading_) return true;
  // A report in hand has left the port but is not yet in reportsSeen_, so an empty port alone does
  // not show that the unit is done.
  return port_->PendingOutputReports() == 0 && port_->OutputReportsTaken() == takenBeforeStart_ + reportsSeen_;
}

int SimUnit::PartialFrameBytes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return partialFrameBytes_;
}

bool SimUnit::WaitForFrames(int code, int count, int timeoutMs) const {
  return WaitUntil([code, count](const SimUnit& u) { return u.CountFrames(code) >= count; },
                   timeoutMs);
}

void SimUnit::OnFrame(const uint8_t* frame, void* context) {
  SimUnit* unit = static_cast<SimUnit*>(context);
  SimReplyHandler handler;
  std::function<void(SimUnit&)> before;
  std::function<void(SimUnit&)> after;
  // The editor could not read the last reply of this code: it goes again.
  bool readFailed = false;
  SimBytes again;
  {
    std::lock_guard<std::mutex> lock(unit->mu_);
    unit->frames_.emplace_back(frame, frame + FramePayloadLength(frame) + kFrameOverhead);
    handler = unit->replies_[FrameCode(frame)];
    const SimBytes payload(frame + kFrameHeaderSize, frame + kFrameHeaderSize + FramePayloadLength(frame));
    readFailed = payload.size() == 2 && payload[1] == StatusCrcError;
    if (readFailed) again = unit->lastReplies_[FrameCode(frame)];
    // Takes the first match of each list, so one frame can fire both a BeforeReply and an
    // AfterActing action. when runs under mu_ and must not call methods of the unit that lock it.
    for (auto* faults : {&unit->beforeReply_, &unit->afterActing_}) {
      for (auto it = faults->begin(); it != faults->end(); ++it) {
        if (!readFailed && it->code == FrameCode(frame) && it->when(payload)) {
          (faults == &unit->beforeReply_ ? before : after) = std::move(it->action);
          faults->erase(it);
          break;
        }
      }
    }
  }
  if (readFailed) {
    if (!again.empty()) unit->Reply(again);
    return;
  }
  if (before) before(*unit);
  std::vector<SimBytes> earlier;  // replies held before this frame stay held
  if (after) {
    std::lock_guard<std::mutex> lock(unit->mu_);
    // Set aside so that replies held for an earlier frame do not go out with this one's.
    earlier.swap(unit->held_);
    unit->holding_ = true;
  }
  if (handler) handler(*unit, frame);
  std::vector<SimBytes> mine;
  std::vector<SimBytes> released;
  {
    std::lock_guard<std::mutex> lock(unit->mu_);
    // A hold lasts for one frame; without an AfterActing action, its replies wait in held_ for
    // SendHeldReplies.
    unit->holding_ = false;
    if (after) {
      mine.swap(unit->held_);
      unit->held_.swap(earlier);
    } else if (unit->releaseInHand_) {
      released.swap(unit->held_);
    }
    unit->releaseInHand_ = false;
  }
  if (after) {
    // holding_ is off by now, so a reply made by the action itself goes out before the kept ones.
    after(*unit);
    for (const SimBytes& payload : mine) unit->Reply(payload);
  }
  for (const SimBytes& payload : released) unit->Reply(payload);
}

// The answer goes past Reply, so holds and counted faults do not touch it and lastReplies_ keeps
// the real answer. Codes below 0x80 are recorded but not answered.
void SimUnit::OnBadCrc(const uint8_t* frame, void* context) {
  SimUnit* unit = static_cast<SimUnit*>(context);
  const bool request = FramePayloadLength(frame) > 0 && FrameCode(frame) >= 0x80;
  {
    std::lock_guard<std::mutex> lock(unit->mu_);
    ++unit->badCrc_;
    unit->badCrcCodes_.push_back(FrameCode(frame));
    if (!request || unit->silent_) return;
  }
  // A request the unit could not read: it says so, and acts on nothing.
  unit->SendFrameBytes(MakeFrame({FrameCode(frame), StatusCrcError}));
}

void SimUnit::Run() {
  const FrameSink sink = {OnFrame, OnBadCrc, this};
  uint8_t report[hid::kOutputReportSize];
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (stop_) return;
    }
    // The 20 ms limit bounds how long an idle thread takes to see stop_.
    int r = port_->DeviceRead(report, 20);
    if (r < 0) return;
    if (r == 0) continue;
    bool paced;
    {
      std::lock_guard<std::mutex> lock(mu_);
      paced = paced_;
    }
    if (paced) WaitForSlot(nextReadSlot_);
    int count = std::min<int>(report[1], hid::kReportDataSize);
    {
      std::lock_guard<std::mutex> lock(mu_);
      reportCounts_.push_back(report[1]);
    }
    queue_.insert(queue_.end(), report + 2, report + 2 + count);
    // Handlers run in this call, so reportsSeen_ rises only after they are done; an incomplete
    // frame stays in queue_ for the next report.
    ScanFrames(queue_, kSimMaxPayload, sink);
    std::lock_guard<std::mutex> lock(mu_);
    partialFrameBytes_ = static_cast<int>(queue_.size());
    ++reportsSeen_;
    received_.notify_all();
  }
}
