#pragma once
// The device link: one HID port, reports of 63 data bytes, whole frames
// sent under g_SendMutex. The link keeps the unit's framing at a frame
// boundary between frames: a frame the unit got cut short is closed
// (frame_closing.h) before anything else goes out, and nothing goes out
// while the port has not said whether a report it still carries reached
// the unit.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/time_limits.h"  // kLateWriteWordMs
#include "platform/hid/hid_port.h"

// How the link opens the unit's device path: hid::OpenHidapiPort; tests put
// a stand-in unit behind a path.
extern hid::OpenFn g_DeviceLinkOpen;

class DeviceLink {
 public:
  // Opens the port on the device path with g_DeviceLinkOpen; sets connected
  // to the result and returns it; *why (when given) says why it failed.
  int Open(const std::string& path, hid::OpenFailure* why = nullptr);
  // Takes an open port (the in-memory port of the tests and the simulated
  // unit). Like Open, only while the link threads are not running.
  int Attach(std::shared_ptr<hid::HidPort> port);
  // Closes the port, which releases a reader waiting in Read. Returns 1.
  int Close();
  // The link stops (StopLink, before it waits for the frame in hand): from
  // now on no frame begins (SendFrame writes nothing and returns 0), and
  // the frame in hand is not written again after a failed write, so that
  // it ends within one wait of the port's. Until the next Attach.
  void BeginStop();
  bool Stopping() const;
  // As the link stops, between two frames (under g_SendMutex): a frame the
  // unit still holds cut short is closed, the closing bytes owed written
  // once, unless a report has failed after running past the port's limit
  // since the stop began (the unit took nothing for as long as a write may
  // wait: the closing bytes would wait as long). Where they cannot go, the
  // cut stays: the port itself cannot write.
  void CloseCutFrameAtStop();
  // Between two frames, with nothing to send (under g_SendMutex): a frame
  // the unit still holds cut short is closed now, the closing bytes owed
  // written once, rather than before the next frame, so that the unit does
  // not rest on a cut frame. Where the port still says nothing of a report
  // it carries, nothing goes out.
  void CloseCutFrame();
  // Waits for one input report and copies its data bytes to dest (room for
  // 63). Returns the count (1 .. 63; a count byte above 63 is cut to 63), 0
  // when nothing was read (the port was closed, or an empty report), -1 when
  // the device is gone.
  int Read(uint8_t* dest);
  // Cuts the bytes into reports of 63 data bytes and writes them in order
  // (the unframed wake-up bytes), once the unit's framing is at a frame
  // boundary (as WriteWholeFrame). Returns 1 once every report reached the
  // device, else 0, the rest not written (WriteReports). A length of 0
  // writes nothing and returns 1.
  int Send(const uint8_t* bytes, int length);
  // Writes the whole frame (total bytes, its CRC stored) with the unit's
  // framing at a frame boundary; SendFrame's, under g_SendMutex. First
  // what the earlier writes left: the word on a report the port still
  // carried (none yet: 0 at once, nothing written), then the closing bytes
  // owed. Then the frame, up to kWritesPerFrame writes: a report that did
  // not reach the unit ends a write, the frame cut there is closed, and
  // the frame is written again from its start, unless the link stops or
  // the port is closed. A report whose write had run past the port's limit
  // before it failed ends the frame at once: the unit took nothing for as
  // long as the port lets a write wait, and a write at once would wait as
  // long, so the closing bytes are owed to whatever goes next (which
  // writes them first) or to the link's stop. Returns 1 once one write
  // went out whole, else 0: the unit got no whole frame of it, and acts on
  // none of it (the cut ones closed, or the closing bytes owed before any
  // later frame; a report still carried as the wait for its word ended
  // leaves it to the port).
  int WriteWholeFrame(const uint8_t* frame, int total);
  // Whether a port is attached and open.
  bool PortOpen() const;
  // Whether the unit's framing is known to be at a frame boundary: no
  // closing bytes owed, no report whose word is awaited.
  bool AtFrameBoundary() const;

  int connected = 0;

 private:
  // How a run of reports ended (WriteReports).
  enum class Reports {
    Whole,         // every report reached the device
    FailedAtOnce,  // a report did not, its write failed within the port's limit
    FailedLate,    // a report did not, its write having run past the port's limit
    Unsettled,     // the port still carried a report as the wait for its word ended
  };
  // Writes the bytes report by report and stops at the first report that
  // did not reach the device: a write that failed but landed all the same
  // (the port's word, waited for up to g_LateWriteWordMs) counts as
  // reached. *reached: the bytes that reached the device before the report
  // that ended it (all of them when Whole).
  Reports WriteReports(const uint8_t* bytes, int length, int* reached);
  // The word on a report the port still carried, once the port has it:
  // what reached the unit of its frame decides the closing bytes owed.
  // False while the port still carries it.
  bool SettleCarriedReport();
  // Writes the closing bytes owed (up to kWritesPerFrame writes, as a
  // frame). True when none is owed any more.
  bool WriteOwedClosing();
  // The unit got the first reached bytes of frame (total bytes): the bytes
  // that close it are owed.
  void OweClosing(const uint8_t* frame, int reached, int total);
  // Forgets what an earlier port's writes left (a new port).
  void ForgetFraming();

  std::shared_ptr<hid::HidPort> port_;
  uint8_t inputReport_[hid::kInputReportSize] = {};
  uint8_t outputReport_[hid::kOutputReportSize] = {};
  // The closing bytes owed to the unit before anything else goes out.
  std::vector<uint8_t> owedClosing_;
  // A report the port still carried as the wait for its word ended: the
  // bytes written up to its end (of a frame, or of closing bytes), the
  // bytes of them before it, and whether they are a frame's (whose cut
  // needs closing bytes) and that frame's length.
  bool carried_ = false;
  std::vector<uint8_t> carriedBytes_;
  int carriedBefore_ = 0;
  int carriedFrameTotal_ = 0;  // 0: not a frame's
  // BeginStop was called (set by the stopping thread, read under
  // g_SendMutex); a report has failed, or was still carried, after running
  // past the port's limit since.
  std::atomic<bool> stopping_{false};
  bool lateSinceStop_ = false;
};

extern DeviceLink g_DeviceLink;
// Keeps the reports of one frame together: taken by SendFrame, and by the
// link's stop, which closes the port between two frames. A unit that takes
// no report keeps it taken for a wait of the port's (about 5 s) per frame,
// so SendFrame is never called with a lock held that the window's thread
// takes (g_StateMutex, the looper download's): the window would stand
// still as long. Lock order, should both be held: g_StateMutex, then
// g_SendMutex.
extern std::mutex g_SendMutex;

// The wake-up bytes the entry point sends unframed before the threads start.
extern const uint8_t WakeUpBytes[10];

// How long the link waits for the port's word on a report it gave up at the
// port's limit (kLateWriteWordMs); tests shorten it.
extern std::atomic<int> g_LateWriteWordMs;

// The writes of one frame at most: a frame whose write failed part way is
// closed (the unit drops it by its checksum) and written again whole, from
// its first report.
constexpr int kWritesPerFrame = 3;

// Completes the CRC of a frame whose bytes 0 .. 3 and payload are filled and
// sends it whole on g_DeviceLink (DeviceLink::WriteWholeFrame): a frame cut
// short is closed before anything else goes out, and written again whole,
// up to kWritesPerFrame writes, while the port is open. Returns 1 once one
// write went out whole, else 0: the unit got no whole frame of it, and
// acts on none of it. Once the link stops (BeginStop) no frame begins: 0,
// nothing written.
int SendFrame(uint8_t* frame);

// The sender, with nothing to send: a frame the unit holds cut short (its
// closing bytes owed since a write failed only after running past the
// port's limit, or a report whose word came late) is closed now
// (DeviceLink::CloseCutFrame), under the send lock and as a frame in hand.
// A port that still takes nothing costs the sender one wait of the port's,
// as the next frame's closing would. Nothing once the link stops, nor while
// another thread writes a frame (that frame closes the cut first).
void CloseCutFrameWhileIdle();

// Whether the unit's framing is known to be at a frame boundary, with no
// frame being written (false while one is): for a look at a link at rest.
bool LinkAtFrameBoundary();
