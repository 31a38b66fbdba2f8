// Drags against lost answers and a stalled unit: what one write of a
// preset's field costs on the wire once its answers went missing.
//
// Runs the link against the simulated unit over the in-memory port, paced
// as full-speed USB (one 64-byte report per millisecond each way; --instant
// leaves the wire unpaced), with the main window's read loop as the program
// runs it: the window takes the link's ask for a read of its own
// (LinkMsgOwnReadWanted) and looks again every kRepaintMs on its timer,
// and begins the wanted read (BeginWantedOwnRead) where its busy lock is
// down (--no-window leaves it out, as the bench was before: no read of the
// link's own ever begins). After the start-up, each scenario drags one
// field: a knob of
// DELAY (its word takes a new value every 20 ms) or the preset tempo (a new
// value every 250 ms, as taps give it), while the unit misbehaves on that
// field's write code:
// - lost answers: the unit acts on the first write that reaches it at or
//   after each of n moments spread evenly through the drag (i * drag /
//   (n + 1)), and its answer to it is lost;
// - a stall: the unit takes the first write at or after a fifth of the drag
//   and does nothing for 4 s (it reads no report meanwhile), then acts on it
//   and on what queued behind it;
// - a late answer: the unit acts on that write at once, and its answer comes
//   later (0.6, 1, 2 or 4 s), while every other frame is answered as it
//   comes;
// - a mute: for 4 s from a fifth of the drag the unit acts on every write
//   of the code and answers none of them.
// Between scenarios the link rests until 2 s have passed without a frame of
// the code (more than the bound after which unanswered frames count as
// lost), so that each starts clean. The schedule is fixed: the values, the
// moments of the faults and the pacing are the same on every run, only the
// threads' timing varies.
//
// Printed per scenario, as a markdown table:
// - frames per value: the frames of the code the editor wrote (from the
//   drag's start to the end of its rest) over the distinct values they
//   carried;
// - the same after the reply wait that follows the last fault (the last
//   lost answer's frame, the end of the stall or the mute, the late
//   answer's arrival, plus 500 ms): the frames written from then on over the
//   distinct values among them;
// - values at the unit: the distinct values of the drag the unit's edit
//   buffer took, of those the user made;
// - whether the unit's edit buffer holds the drag's last value after the
//   rest;
// - the longest gap between two frames of the code the editor wrote, from
//   the drag's first edit to its last frame;
// - the reads of the unit's edit buffer (0x87 part 1 requests) the editor
//   sent from the drag's start to the end of its rest, and per fault (a
//   lost answer, the late answer, the stall, the mute);
// - how long the window's busy lock was up meanwhile (presses and taps are
//   refused while it is).
//
// Scenarios are chosen by name (or "all", "quick") as arguments or in
// LOST_ANSWER_BENCH (comma- or space-separated); --list names them;
// --instant and --no-window as above. The whole set runs about 5 minutes,
// "quick" (the 3 and 10 s drags) about 3.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "link/device_link.h"
#include "link/device_rules.h"
#include "link/frame.h"
#include "link/link_hooks.h"
#include "link/link_reset.h"
#include "link/link_state.h"
#include "link/link_threads.h"
#include "link/link_ui_state.h"
#include "link/own_reads.h"
#include "link/receiver.h"
#include "link/sync_state.h"
#include "link/time_limits.h"
#include "link/unit_picture.h"
#include "platform/hid/hid_port.h"
#include "platform/hid/memory_port.h"
#include "sim/sim_whole_unit.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

constexpr int kKnobIndex = ModuleDelay - 1;
constexpr int kKnobWord = 0;
constexpr int kKnobCode = 0x90 + kKnobIndex;
constexpr int kTempoCode = 0xA0;
// The read of the unit's edit buffer (its part 1 begins one).
constexpr int kEditReadCode = 0x87;
// The sender's reply wait before it repeats a write (the link's 500 ms).
constexpr Ms kReplyWait{500};
constexpr Ms kStallLength{4000};
constexpr Ms kQuietRest{2000};   // a scenario ends after this long without a frame of its code
constexpr Ms kLongestRest{8000};  // ... or this long after its last edit

enum FaultKind { kNoFault, kLostAnswers, kStall, kLate, kMute };

struct Scenario {
  const char* name;
  const char* label;
  int code;        // kKnobCode or kTempoCode
  int dragMs;
  int stepMs;
  FaultKind fault;
  int faults;      // lost answers
  int firstAtMs;   // the one lost answer's moment (0: spread through the drag)
  bool quick;      // in the "quick" set
  int lateMs = 4000;  // how late the late answer comes
};

const Scenario kScenarios[] = {
    {"d3-loss1", "3 s knob drag, 1 lost answer at 0.5 s", kKnobCode, 3000, 20, kLostAnswers, 1, 500, true},
    {"d10-clean", "10 s knob drag, no fault", kKnobCode, 10000, 20, kNoFault, 0, 0, true},
    {"d10-loss1", "10 s knob drag, 1 lost answer", kKnobCode, 10000, 20, kLostAnswers, 1, 0, true},
    {"d10-loss3", "10 s knob drag, 3 lost answers", kKnobCode, 10000, 20, kLostAnswers, 3, 0, true},
    {"d10-loss6", "10 s knob drag, 6 lost answers", kKnobCode, 10000, 20, kLostAnswers, 6, 0, true},
    {"d30-loss1", "30 s knob drag, 1 lost answer", kKnobCode, 30000, 20, kLostAnswers, 1, 0, false},
    {"d30-loss3", "30 s knob drag, 3 lost answers", kKnobCode, 30000, 20, kLostAnswers, 3, 0, false},
    {"d30-loss6", "30 s knob drag, 6 lost answers", kKnobCode, 30000, 20, kLostAnswers, 6, 0, false},
    {"d10-stall", "10 s knob drag, unit stalled 4 s at 2 s", kKnobCode, 10000, 20, kStall, 1, 0, true},
    {"d10-mute", "10 s knob drag, no answer of its code for 4 s from 2 s", kKnobCode, 10000, 20, kMute, 1, 0,
     true},
    {"d30-late", "30 s knob drag, one answer 4 s late at 6 s", kKnobCode, 30000, 20, kLate, 1, 0, false},
    {"d10-late06", "10 s knob drag, one answer 0.6 s late at 2 s", kKnobCode, 10000, 20, kLate, 1, 0, true, 600},
    {"d10-late1", "10 s knob drag, one answer 1 s late at 2 s", kKnobCode, 10000, 20, kLate, 1, 0, true, 1000},
    {"d10-late2", "10 s knob drag, one answer 2 s late at 2 s", kKnobCode, 10000, 20, kLate, 1, 0, true, 2000},
    {"tempo10-late", "10 s of tempo taps (one each 250 ms), one answer 4 s late at 2 s", kTempoCode, 10000,
     250, kLate, 1, 0, true},
    {"tempo10-mute", "10 s of tempo taps (one each 250 ms), no answer of its code for 4 s from 2 s",
     kTempoCode, 10000, 250, kMute, 1, 0, true},
};
constexpr int kScenarioCount = static_cast<int>(sizeof kScenarios / sizeof kScenarios[0]);

int Steps(const Scenario& s) { return s.dragMs / s.stepMs; }

// The drag's first value: its values (one up each step) are distinct and
// none of them is the field's value before it (caller holds g_StateMutex).
uint16_t FirstValue(int scenario, const Scenario& s) {
  if (s.code == kTempoCode) return g_EditPreset.tempo >= 1000 && g_EditPreset.tempo < 1100 ? 1500 : 1000;
  return static_cast<uint16_t>(1000 + 2000 * scenario);
}

uint16_t FieldOfPayload(int code, const uint8_t* p, int length) {
  if (code == kTempoCode) return length >= 5 ? static_cast<uint16_t>(p[3] | p[4] << 8) : 0;
  constexpr size_t at = 1 + offsetof(ModuleRecord, words) + 2 * kKnobWord;
  uint16_t w = 0;
  if (length >= static_cast<int>(at + 2)) std::memcpy(&w, p + at, sizeof w);
  return w;
}

uint16_t FieldOfUnit(int code, const SimWriteMemory& m) {
  return code == kTempoCode ? m.edit.tempo : m.edit.modules[kKnobIndex].words[kKnobWord];
}

// What one scenario saw: the frames of its code the editor wrote, the
// values the unit's edit buffer took, the faults' moments.
struct Record {
  std::mutex mu;
  int code = 0;
  int reads = 0;  // reads of the edit buffer begun (0x87 part 1 written)
  std::vector<std::pair<Clock::time_point, uint16_t>> sent;
  std::vector<uint16_t> applied;
  std::vector<Clock::time_point> lostAt;
  Clock::time_point faultEnd{};
  bool faulted = false;
  std::atomic<bool> recording{true};
};

// The link's end of the port: notes the time and value of every frame of
// the recorded code the editor writes, as it writes its last report.
class SendTap final : public hid::HidPort {
 public:
  explicit SendTap(std::shared_ptr<hid::MemoryPort> inner) : inner_(std::move(inner)) {}

  void Watch(std::shared_ptr<Record> record) {
    std::lock_guard<std::mutex> lock(mu_);
    record_ = std::move(record);
  }

  int Read(uint8_t* dest, int size, int timeoutMs) override { return inner_->Read(dest, size, timeoutMs); }
  int Write(const uint8_t* report) override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      const int count = std::min<int>(report[1], hid::kReportDataSize);
      queue_.insert(queue_.end(), report + 2, report + 2 + count);
      now_ = Clock::now();
      ScanFrames(queue_, kSimMaxPayload, {OnFrame, OnBadCrc, this});
    }
    return inner_->Write(report);
  }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }

 private:
  static void OnFrame(const uint8_t* frame, void* context) {
    SendTap* tap = static_cast<SendTap*>(context);
    if (!tap->record_) return;
    if (FrameCode(frame) == kEditReadCode && FramePayloadLength(frame) >= 2 && frame[kFrameHeaderSize + 1] == 1) {
      std::lock_guard<std::mutex> lock(tap->record_->mu);
      ++tap->record_->reads;
      return;
    }
    if (FrameCode(frame) != tap->record_->code) return;
    const int code = tap->record_->code;
    const uint16_t v = FieldOfPayload(code, frame + kFrameHeaderSize, FramePayloadLength(frame));
    std::lock_guard<std::mutex> lock(tap->record_->mu);
    tap->record_->sent.emplace_back(tap->now_, v);
  }

  static void OnBadCrc(const uint8_t*, void*) {}

  std::shared_ptr<hid::MemoryPort> inner_;
  std::mutex mu_;
  std::vector<uint8_t> queue_;
  Clock::time_point now_{};
  std::shared_ptr<Record> record_;
};

// ---- the main window's read loop ----

// The window as the link reaches it: its busy lock (the link's wait cursor;
// presses and taps are refused while it is up) and the link's asks for a
// read of its own. Its thread begins a wanted read where the busy lock is
// down, on an ask and on every tick of its timer, as the program's window
// does (BeginOwnReadWhenIdle); the time the busy lock was up is summed.
struct BenchWindow {
  std::mutex mu;
  std::condition_variable wake;
  bool asked = false;
  bool stop = false;
  bool busy = false;
  Clock::time_point busySince{};
  Clock::duration busyTotal{};
  std::thread thread;
};
BenchWindow g_Window;

void SetWaitCursor(int on) {
  std::lock_guard<std::mutex> lock(g_Window.mu);
  const Clock::time_point now = Clock::now();
  if (on != 0 && !g_Window.busy) g_Window.busySince = now;
  if (on == 0 && g_Window.busy) g_Window.busyTotal += now - g_Window.busySince;
  g_Window.busy = on != 0;
}

void PostToMainWindow(uint32_t message, uintptr_t, intptr_t) {
  if (message != LinkMsgOwnReadWanted) return;
  {
    std::lock_guard<std::mutex> lock(g_Window.mu);
    g_Window.asked = true;
  }
  g_Window.wake.notify_one();
}

// The busy lock's time up so far.
Clock::duration BusyTime() {
  std::lock_guard<std::mutex> lock(g_Window.mu);
  return g_Window.busyTotal + (g_Window.busy ? Clock::now() - g_Window.busySince : Clock::duration{});
}

void WindowLoop() {
  std::unique_lock<std::mutex> lock(g_Window.mu);
  while (!g_Window.stop) {
    g_Window.wake.wait_for(lock, Ms(kRepaintMs), [] { return g_Window.asked || g_Window.stop; });
    if (g_Window.stop) break;
    const bool asked = g_Window.asked;
    g_Window.asked = false;
    const bool busy = g_Window.busy;
    lock.unlock();
    if (asked) TakeOwnReadAsk();
    if (!busy && OwnReadWanted()) BeginWantedOwnRead();
    lock.lock();
  }
}

void StartWindow() {
  g_LinkHooks.setWaitCursor = SetWaitCursor;
  g_LinkHooks.postToMainWindow = PostToMainWindow;
  g_Window.thread = std::thread(WindowLoop);
}

void StopWindow() {
  {
    std::lock_guard<std::mutex> lock(g_Window.mu);
    g_Window.stop = true;
  }
  g_Window.wake.notify_one();
  if (g_Window.thread.joinable()) g_Window.thread.join();
}

// After the unit acted on each frame of the code: the value its edit buffer
// holds. The action arms itself again for the next frame; once the record
// stops, it is never taken again.
void RecordApplied(SimWholeUnit& sim, const std::shared_ptr<Record>& record) {
  sim.unit.AfterActing(
      record->code, [record](const SimBytes&) { return record->recording.load(); },
      [&sim, record](SimUnit&) {
        uint16_t v;
        {
          auto lock = sim.writes.Lock();
          v = FieldOfUnit(record->code, sim.writes.Memory());
        }
        {
          std::lock_guard<std::mutex> lock(record->mu);
          record->applied.push_back(v);
        }
        RecordApplied(sim, record);
      });
}

// Every answer of the code to a frame the unit takes before until is lost.
void MuteUntil(SimUnit& unit, const std::shared_ptr<Record>& record, Clock::time_point from,
               Clock::time_point until) {
  unit.BeforeReply(
      record->code,
      [from, until](const SimBytes&) {
        const Clock::time_point now = Clock::now();
        return now >= from && now < until;
      },
      [record, from, until](SimUnit& u) {
        u.DropReplies(1);
        MuteUntil(u, record, from, until);
      });
}

void ArmFaults(SimWholeUnit& sim, const Scenario& s, const std::shared_ptr<Record>& record,
               Clock::time_point start) {
  SimUnit& unit = sim.unit;
  const int code = s.code;
  switch (s.fault) {
    case kNoFault:
      break;
    case kLostAnswers:
      for (int i = 1; i <= s.faults; ++i) {
        const int atMs = s.firstAtMs > 0 ? s.firstAtMs : s.dragMs / (s.faults + 1) * i;
        const Clock::time_point at = start + Ms(atMs);
        unit.BeforeReply(code, [at](const SimBytes&) { return Clock::now() >= at; },
                         [record](SimUnit& u) {
                           u.DropReplies(1);
                           std::lock_guard<std::mutex> lock(record->mu);
                           record->lostAt.push_back(Clock::now());
                           record->faulted = true;
                         });
      }
      break;
    case kStall: {
      const Clock::time_point at = start + Ms(s.dragMs / 5);
      unit.BeforeReply(code, [at](const SimBytes&) { return Clock::now() >= at; },
                       [record](SimUnit&) {
                         std::this_thread::sleep_for(kStallLength);
                         std::lock_guard<std::mutex> lock(record->mu);
                         record->faultEnd = Clock::now();
                         record->faulted = true;
                       });
      break;
    }
    case kLate: {
      // The unit acts on the write at once; its answer (the code, then
      // 0x80) is lost now and comes lateMs later, apart from every other.
      const Clock::time_point at = start + Ms(s.dragMs / 5);
      const int lateMs = s.lateMs;
      unit.BeforeReply(code, [at](const SimBytes&) { return Clock::now() >= at; },
                       [record, code, lateMs](SimUnit& u) {
                         u.DropReplies(1);
                         u.Later(lateMs, [record, code](SimUnit& later) {
                           later.Reply({static_cast<uint8_t>(code), 0x80});
                           std::lock_guard<std::mutex> lock(record->mu);
                           record->faultEnd = Clock::now();
                           record->faulted = true;
                         });
                       });
      break;
    }
    case kMute: {
      const Clock::time_point from = start + Ms(s.dragMs / 5);
      MuteUntil(unit, record, from, from + kStallLength);
      std::lock_guard<std::mutex> lock(record->mu);
      record->faultEnd = from + kStallLength;
      record->faulted = true;
      break;
    }
  }
}

struct Row {
  int values = 0;
  int frames = 0;
  int sentValues = 0;
  int framesAfter = 0;
  int valuesAfter = 0;
  bool faultSeen = true;
  int reached = 0;
  bool finalIsLast = false;
  uint16_t finalValue = 0;
  uint16_t lastValue = 0;
  double longestGapMs = 0;
  double afterFromS = 0;
  int reads = 0;
  int faults = 0;
  double busyMs = 0;
};

double MsOf(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

Row Run(SimWholeUnit& sim, SendTap& tap, int index) {
  const Scenario& s = kScenarios[index];
  auto record = std::make_shared<Record>();
  record->code = s.code;
  const Clock::duration busyBefore = BusyTime();
  tap.Watch(record);
  RecordApplied(sim, record);
  const Clock::time_point start = Clock::now();
  ArmFaults(sim, s, record, start);

  const int steps = Steps(s);
  uint16_t first;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    first = FirstValue(index, s);
  }
  for (int i = 0; i < steps; ++i) {
    std::this_thread::sleep_until(start + i * Ms(s.stepMs));
    std::lock_guard<StateMutex> lock(g_StateMutex);
    const uint16_t v = static_cast<uint16_t>(first + i);
    if (s.code == kTempoCode) {
      SetTempo(v, 0, 0);  // the preset's tempo, as a tap sets it
    } else {
      g_EditPreset.modules[kKnobIndex].words[kKnobWord] = v;
    }
  }
  const Clock::time_point lastEdit = Clock::now();
  for (;;) {
    std::this_thread::sleep_for(Ms(50));
    const Clock::time_point now = Clock::now();
    Clock::time_point lastSent = lastEdit;
    {
      std::lock_guard<std::mutex> lock(record->mu);
      if (!record->sent.empty()) lastSent = std::max(lastSent, record->sent.back().first);
    }
    if ((now - lastSent >= kQuietRest) || now - lastEdit >= kLongestRest) break;
  }
  record->recording.store(false);
  sim.unit.ClearBeforeReply();
  tap.Watch(nullptr);

  Row r;
  r.busyMs = MsOf(BusyTime() - busyBefore);
  r.faults = s.fault == kNoFault ? 0 : s.fault == kLostAnswers ? s.faults : 1;
  r.values = steps;
  r.lastValue = static_cast<uint16_t>(first + steps - 1);
  {
    auto lock = sim.writes.Lock();
    r.finalValue = FieldOfUnit(s.code, sim.writes.Memory());
  }
  r.finalIsLast = r.finalValue == r.lastValue;
  auto ofDrag = [&](uint16_t v) { return v >= first && v <= r.lastValue; };

  std::lock_guard<std::mutex> lock(record->mu);
  Clock::time_point after = start;
  if (s.fault == kLostAnswers) {
    r.faultSeen = static_cast<int>(record->lostAt.size()) == s.faults;
    if (!record->lostAt.empty()) after = record->lostAt.back() + kReplyWait;
  } else if (s.fault != kNoFault) {
    r.faultSeen = record->faulted;
    after = record->faultEnd + kReplyWait;
  }
  r.afterFromS = MsOf(after - start) / 1000.0;
  r.reads = record->reads;
  std::set<uint16_t> sentValues;
  std::set<uint16_t> afterValues;
  Clock::time_point previous = start;
  for (const auto& [at, v] : record->sent) {
    ++r.frames;
    sentValues.insert(v);
    r.longestGapMs = std::max(r.longestGapMs, MsOf(at - previous));
    previous = at;
    if (at >= after) {
      ++r.framesAfter;
      afterValues.insert(v);
    }
  }
  r.sentValues = static_cast<int>(sentValues.size());
  r.valuesAfter = static_cast<int>(afterValues.size());
  std::set<uint16_t> reached;
  for (uint16_t v : record->applied) {
    if (ofDrag(v)) reached.insert(v);
  }
  r.reached = static_cast<int>(reached.size());
  return r;
}

std::string Ratio(int frames, int values) {
  char buf[64];
  if (values == 0) {
    std::snprintf(buf, sizeof buf, "- (%d/0)", frames);
  } else {
    std::snprintf(buf, sizeof buf, "%.2f (%d/%d)", static_cast<double>(frames) / values, frames, values);
  }
  return buf;
}

bool Chosen(const std::string& word, int i) {
  if (word == "all") return true;
  if (word == "quick") return kScenarios[i].quick;
  return word == kScenarios[i].name;
}

// The scenarios named by the words (comma- or space-separated); all of them
// when there is none. False when a word names nothing.
bool Choose(const std::vector<std::string>& words, std::vector<int>& chosen) {
  std::vector<bool> on(kScenarioCount, words.empty());
  for (const std::string& w : words) {
    bool any = false;
    for (int i = 0; i < kScenarioCount; ++i) {
      if (Chosen(w, i)) {
        on[static_cast<size_t>(i)] = true;
        any = true;
      }
    }
    if (!any) {
      std::fprintf(stderr, "lost_answer_bench: no scenario \"%s\" (--list names them)\n", w.c_str());
      return false;
    }
  }
  for (int i = 0; i < kScenarioCount; ++i) {
    if (on[static_cast<size_t>(i)]) chosen.push_back(i);
  }
  return true;
}

void SplitInto(const std::string& text, std::vector<std::string>& words) {
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = text.find_first_of(", ", at);
    const std::string w = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!w.empty()) words.push_back(w);
    if (end == std::string::npos) break;
    at = end + 1;
  }
}

// The machine's load over the last minute, as /proc/loadavg gives it (-1:
// not known); the gaps and the values that reach the unit depend on it.
double LoadAverage() {
  double load = -1;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1;
    std::fclose(f);
  }
  return load;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  bool paced = true;
  bool window = true;
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--instant") == 0) {
      paced = false;
      continue;
    }
    if (std::strcmp(argv[a], "--no-window") == 0) {
      window = false;
      continue;
    }
    if (std::strcmp(argv[a], "--list") == 0) {
      for (const Scenario& s : kScenarios) {
        std::printf("%-14s %s%s\n", s.name, s.label, s.quick ? " (quick)" : "");
      }
      return 0;
    }
    SplitInto(argv[a], words);
  }
  if (words.empty()) {
    if (const char* env = std::getenv("LOST_ANSWER_BENCH")) SplitInto(env, words);
  }
  std::vector<int> chosen;
  if (!Choose(words, chosen)) return 2;
  int seconds = 3;
  for (int i : chosen) seconds += kScenarios[i].dragMs / 1000 + 3;
  std::fprintf(stderr, "lost_answer_bench: %zu scenarios, about %d s\n", chosen.size(), seconds);

  ResetLinkState();
  ResetSyncState();
  ResetLinkUiState();
  ResetUserSlotLabels();
  ResetLinkHooks();
  g_ReceiveQueue.clear();

  SimWholeUnit sim;
  sim.Start();
  auto tap = std::make_shared<SendTap>(sim.port);
  g_DeviceLink.Attach(tap);
  if (window) StartWindow();
  StartLinkThreads();
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
  while (g_SyncComplete.load() != 1 && Clock::now() < deadline) {
    std::this_thread::sleep_for(Ms(5));
  }
  if (g_SyncComplete.load() != 1) {
    std::printf("lost_answer_bench: the start-up did not end\n");
    return 1;
  }
  sim.unit.SetPaced(paced);
  std::this_thread::sleep_for(Ms(2500));
  sim.unit.ClearRecords();

  const double loadBefore = LoadAverage();
  std::vector<Row> rows;
  for (int i : chosen) {
    std::fprintf(stderr, "  %s ...\n", kScenarios[i].name);
    rows.push_back(Run(sim, *tap, i));
  }

  StopWindow();
  StopLink();
  JoinLinkThreads();
  sim.writes.Stop();
  sim.unit.Stop();
  g_DeviceLink.Attach(nullptr);

  std::printf("Load average (1 min) %.1f at the start, %.1f at the end, on %u threads.\n", loadBefore,
              LoadAverage(), std::thread::hardware_concurrency());
  std::printf("%s; %s.\n", paced ? "Paced at 1 report/ms each way" : "Instant wire (unpaced)",
              window ? "the window's read loop runs (an ask, or every 50 ms where the busy lock is down)"
                     : "no window: no read of the link's own begins");
  std::printf(
      "Knob: DELAY word 0, a value each 20 ms; tempo: a value each 250 ms.\n"
      "Frames per value after the wait: the frames written from the last fault + 500 ms on (the last lost\n"
      "answer's frame, the end of the stall or the mute, the late answer's arrival), over the distinct\n"
      "values they carried. Reads: the reads of the unit's edit buffer begun (0x87 part 1 requests), in all and\n"
      "per fault; busy: how long the window's busy lock was up (presses and taps refused).\n\n");
  std::printf(
      "| scenario | frames / value | after the wait (from) | reads of the edit buffer (per fault) | busy "
      "| values at the unit | unit ends on the last value | longest gap between writes |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (size_t k = 0; k < rows.size(); ++k) {
    const Scenario& s = kScenarios[chosen[k]];
    const Row& r = rows[k];
    const std::string all = Ratio(r.frames, r.sentValues);
    const std::string after = Ratio(r.framesAfter, r.valuesAfter);
    char reads[48];
    if (r.faults > 0) {
      std::snprintf(reads, sizeof reads, "%d (%.1f)", r.reads, static_cast<double>(r.reads) / r.faults);
    } else {
      std::snprintf(reads, sizeof reads, "%d", r.reads);
    }
    std::printf("| %s: %s | %s | %s (%.1f s) | %s | %.0f ms | %d of %d | %s | %.0f ms |\n", s.name, s.label,
                all.c_str(), after.c_str(), r.afterFromS, reads, r.busyMs, r.reached, r.values,
                r.finalIsLast ? "yes" : "no", r.longestGapMs);
  }
  for (size_t k = 0; k < rows.size(); ++k) {
    const Row& r = rows[k];
    if (!r.faultSeen) std::printf("\n%s: the fault did not happen as planned\n", kScenarios[chosen[k]].name);
    if (!r.finalIsLast) {
      std::printf("\n%s: the unit ends on %u, the drag on %u\n", kScenarios[chosen[k]].name, r.finalValue,
                  r.lastValue);
    }
  }
  return 0;
}
