#pragma once
// The link's end of the in-memory port with a test's hand on the editor's
// writes: an action runs on the writing thread as the editor begins to
// write a chosen frame, before the frame's first report leaves, and may
// have that frame lost on its way (the editor's writes of its reports
// succeed, and the unit gets none of them), or have a report of it fail as
// a write given up at its limit does (the in-memory port's FailWrite,
// called from the action: 1 is the frame's first report). Everything else
// goes to the in-memory port as it is. So a test arms a fault on the frame
// it means, and may change a wait of the link before that frame's wait
// begins, instead of counting writes from a moment it does not control. A
// frame the editor writes again after a failed write is a frame again: an
// action given for it runs before its first report.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/hid/hid_port.h"
#include "platform/hid/memory_port.h"
#include "sim/sim_unit.h"

class SimHostPort final : public hid::HidPort {
 public:
  // What becomes of the frame an action ran before: its reports are
  // written, or lost on their way.
  enum class FirstReport { Sent, Lost };

  explicit SimHostPort(std::shared_ptr<hid::MemoryPort> port);

  int Read(uint8_t* dest, int size, int timeoutMs) override;
  int Write(const uint8_t* report) override;
  int WrittenAfterAll(int timeoutMs) override;
  void Close() override;
  bool IsOpen() const override;

  // Before the editor writes the next frame whose payload (code first, as
  // much of it as the frame's first report carries) satisfies when, action
  // runs on the writing thread. Each runs once; several wait in the order
  // they were given. An action may give another (it runs outside the
  // port's lock) but must not write to the port.
  void BeforeFrame(std::function<bool(const SimBytes& payload)> when,
                   std::function<FirstReport()> action);
  // From now on, every write of a frame whose payload satisfies which
  // fails at its report-th report (1 = its first), as a write that fails at
  // once: the reports before it reach the unit.
  void FailFrames(std::function<bool(const SimBytes& payload)> which, int report);
  // From now on, the report-th report of every write of a frame whose
  // payload satisfies which is held ms milliseconds (or until the memory
  // port's EndHeldWrite), and then reaches the unit when lands is set, else
  // never does.
  void HoldFrames(std::function<bool(const SimBytes& payload)> which, int report, int ms, bool lands);
  // Ends the standing faults.
  void ClearFrameFaults();

 private:
  struct Pending {
    std::function<bool(const SimBytes&)> when;
    std::function<FirstReport()> action;
  };
  struct Standing {
    std::function<bool(const SimBytes&)> which;
    int report;
    bool hold;  // else it fails
    int ms;
    bool lands;
  };

  std::shared_ptr<hid::MemoryPort> port_;
  std::mutex mu_;
  int frameBytesLeft_ = 0;  // of the frame being written, after the reports so far
  bool losing_ = false;     // that frame is lost on its way
  bool unsure_ = false;     // the last write failed: whether it arrived is for the port to say
  std::vector<Pending> pending_;
  std::vector<Standing> standing_;
};
