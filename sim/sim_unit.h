#pragma once
// The simulated unit: the device side of the protocol over the device end
// of an in-memory HID port. It cuts the editor's frames out of the output
// reports, records every report and frame, answers through a reply table
// keyed by request code, sends notifications when asked, and misbehaves on
// request (drop or corrupt replies, stay silent, disappear). The editor's
// word that it could not read a reply (the code with status 0xE1) is no
// request: the unit sends its last reply of that code again, whatever
// answers the code.
//
// The unit finds the editor's frames by their length and checksum: a frame
// whose checksum fails (one the editor's write cut short, followed by the
// same frame written again whole, or one damaged) is not acted on; the
// search for the next frame begins at its second byte, so the whole frame
// after it is found and acted on once. The unit answers a request it could
// not read with its code and status 0xE1, and records it (BadCrcFrames).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/hid/memory_port.h"

using SimBytes = std::vector<uint8_t>;

class SimUnit;
// Answers one request frame (pointer to its 0xAA, valid during the call),
// usually with unit.Reply(...). Runs on the unit's thread.
using SimReplyHandler = std::function<void(SimUnit& unit, const uint8_t* frame)>;

constexpr int kSimMaxPayload = 2094;  // the editor's longest frame fits

class SimUnit {
 public:
  explicit SimUnit(std::shared_ptr<hid::MemoryPort> port);
  ~SimUnit();
  SimUnit(const SimUnit&) = delete;
  SimUnit& operator=(const SimUnit&) = delete;

  // The unit's thread: reads the editor's reports until Stop, or until the
  // port is closed or the unit has disappeared.
  void Start();
  void Stop();

  // The reply table. A code without an entry is not answered.
  void SetReply(int code, SimReplyHandler handler);
  // Answers every request with this code with the given payload.
  void SetFixedReply(int code, SimBytes payload);
  void ClearReply(int code);

  // Sends one frame around payload to the editor, in reports of 63 bytes,
  // subject to the reply faults when sent from a reply handler.
  void Reply(const SimBytes& payload);
  // Sends a notification frame (never dropped or corrupted).
  void Notify(const SimBytes& payload);
  // Sends one input report exactly as given (count byte first).
  void SendRawReport(const SimBytes& report);

  // Paces the reports at one per millisecond in each direction, as
  // full-speed USB interrupt transfers do: the unit sends a report no sooner
  // than 1 ms after its previous one and takes the editor's reports no
  // faster.
  void SetPaced(bool paced);
  // Forgets every recorded report and frame.
  void ClearRecords();

  // Faults.
  void DropReplies(int count);     // the next count replies are not sent
  void CorruptReplies(int count);  // the next count replies carry a bad CRC
  void DuplicateReplies(int count);  // the next count replies are sent twice
  void SetSilent(bool silent);     // no replies at all while set
  void PadReplies(int bytes);      // every reply is followed by that many zero bytes
  void Disappear();                // the editor's reads report the device gone
  // The unit acts between two frames of a chain: before the reply handler
  // of the next frame of code whose payload (code first) satisfies when,
  // action runs on the unit's thread (a notification it sends first, a
  // change of its data, a wait for the test). Each runs once; several wait
  // in the order they were given.
  void BeforeReply(int code, std::function<bool(const SimBytes& payload)> when,
                   std::function<void(SimUnit& unit)> action);
  // Forgets the actions of BeforeReply that have not run yet.
  void ClearBeforeReply();
  // From a BeforeReply action: the unit acts on the frame at hand, but the
  // replies it makes to it are kept, not sent (its answer is late) ...
  void HoldReply();
  // ... until this sends them, through the reply faults, in their order
  // (those of a frame still being handled as its handling ends). A test
  // releases a reply only once its hold has happened (the action has run).
  void SendHeldReplies();
  // The unit acts between acting on a frame and answering it: for the next
  // frame of code whose payload satisfies when, the replies its handler
  // makes are held, then action runs on the unit's thread, then they go
  // out. A preset change made there reaches the editor ahead of the answer
  // to a request the unit acted on before the change.
  void AfterActing(int code, std::function<bool(const SimBytes& payload)> when,
                   std::function<void(SimUnit& unit)> action);

  // The unit acts ms milliseconds from now, on a thread of its own, apart
  // from the frames it answers meanwhile (a knob turned shortly after a
  // footswitch): action runs then unless the unit has stopped. Acts given
  // from an action are timed from that act.
  void Later(int ms, std::function<void(SimUnit& unit)> action);
  // Waits until every act given to Later so far has run (or was dropped by
  // Stop); returns whether they have within timeoutMs.
  bool WaitForLaterActs(int timeoutMs = 30000) const;

  // What the editor sent.
  std::vector<SimBytes> Frames() const;        // whole frames in arrival order
  std::vector<SimBytes> Payloads() const;      // their payloads
  std::vector<int> ReportCounts() const;       // count byte of every report
  int CountFrames(int code) const;             // frames with this code
  int BadCrcFrames() const;                    // frames that failed their CRC
  std::vector<int> BadCrcCodes() const;        // their codes, in arrival order
  // Waits until pred holds (checked after every received report) or
  // timeoutMs passes; returns whether it holds. The bound only ends a wait
  // for something that does not come.
  bool WaitUntil(const std::function<bool(const SimUnit&)>& pred, int timeoutMs = 30000) const;
  bool WaitForFrames(int code, int count, int timeoutMs = 30000) const;
  // Waits until the unit has handled `reports` of the editor's reports
  // since its start (whatever it answers to them sent), or has stopped
  // reading (stopped, the port closed or gone), or timeoutMs passes;
  // returns whether one of the first two happened.
  bool WaitUntilHandled(uint64_t reports, int timeoutMs = 30000) const;
  // The unit has acted on every report the editor wrote and answered it,
  // and no act given to Later waits: it sends nothing until the editor
  // writes again (or a test makes it).
  bool CaughtUp() const;
  // The bytes the unit holds, after the reports it has handled, of a frame
  // it has not yet got whole (from its AA on; a lone AA at the end counts):
  // 0 when its framing is at a frame boundary, so that the next byte AA
  // begins a frame.
  int PartialFrameBytes() const;

 private:
  static void OnFrame(const uint8_t* frame, void* context);
  static void OnBadCrc(const uint8_t* frame, void* context);
  void Run();
  void SendFrameBytes(const SimBytes& frame);

  std::shared_ptr<hid::MemoryPort> port_;
  std::thread thread_;
  std::vector<std::thread> laterThreads_;  // guarded by mu_
  int laterPending_ = 0;                   // guarded by mu_
  bool stop_ = false;               // guarded by mu_
  mutable std::mutex mu_;           // records, faults, table
  mutable std::condition_variable received_;
  std::mutex sendMu_;               // keeps the reports of one frame together
  std::vector<SimReplyHandler> replies_;
  struct BeforeReplyFault {
    int code;
    std::function<bool(const SimBytes&)> when;
    std::function<void(SimUnit&)> action;
  };
  std::vector<BeforeReplyFault> beforeReply_;
  std::vector<BeforeReplyFault> afterActing_;
  bool holding_ = false;      // replies to the frame at hand are kept
  bool releaseInHand_ = false;  // ... and go as its handling ends
  std::vector<SimBytes> held_;  // kept reply payloads
  std::vector<SimBytes> lastReplies_ = std::vector<SimBytes>(256);  // per code, guarded by mu_
  std::vector<SimBytes> frames_;
  std::vector<int> reportCounts_;
  int badCrc_ = 0;
  std::vector<int> badCrcCodes_;
  uint64_t reportsSeen_ = 0;
  int partialFrameBytes_ = 0;       // guarded by mu_: queue_'s size after the last scan
  uint64_t takenBeforeStart_ = 0;  // port reports taken by others before Start, guarded by mu_
  bool reading_ = false;            // the thread reads the port
  int dropReplies_ = 0;
  int corruptReplies_ = 0;
  int duplicateReplies_ = 0;
  bool silent_ = false;
  int padReplies_ = 0;
  bool paced_ = false;
  SimBytes queue_;  // unit thread only
  std::chrono::steady_clock::time_point nextSendSlot_{};  // guarded by sendMu_
  std::chrono::steady_clock::time_point nextReadSlot_{};  // unit thread only
};
