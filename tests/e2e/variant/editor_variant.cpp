// The editor's test variant (see variant_support.h): EditorMain with a
// simulated unit behind KV_VARIANT_UNIT_PATH. Once the start-up has read
// the unit and the window shows, the window is shot; with KV_VARIANT_HOLD
// the variant then says "ready" and, once told to go, checks that its link
// still works (the unit changes its preset and the editor follows it: "link
// kept", else "link lost") before the window is closed. With
// KV_VARIANT_EXPORT_DIR it instead selects every preset of the list (Ctrl+A
// over it), presses Export, answers the folder chooser with that folder,
// says "export started" and leaves the editor running: whoever started it
// ends it. With KV_VARIANT_HOLD_CAPTURE=n as well, once the folder holds n
// preset files the unit holds its answer to the next capture the export
// fetches, says "capture held" and answers once told to go (a line on
// standard input, or its end). With KV_VARIANT_EXPORT_FILE it instead
// selects one preset (a row of the list pressed), presses Export, answers
// the save chooser with that file, says "export ended" once the export has
// ended, and closes the window. With KV_VARIANT_PRESS ("save" or "import")
// it instead presses that toolbar button, whose dialog (the save-preset
// dialog, the import's file chooser) then waits for the user, says
// "pressed" and leaves the editor running. With
// KV_VARIANT_STOP_TAKING_WRITES (a number of milliseconds, or "go") the
// unit instead stops taking writes, as a unit that hangs does: every write
// the editor makes from then on (the first after a footswitch on the unit)
// says "write waits", waits that long, or until the variant is told to go
// (one line for each), and fails; the port gives such a write up at its
// limit, and the variant then says "write given up". With
// KV_VARIANT_STOP_TAKING_WRITES_AT=knob as well, the user instead turns the
// COMP knob, and the unit stops taking writes once it has taken the first
// of the two reports of its write. The variant then says "link stopping"
// once the editor's link has begun to stop (the program's end). With
// KV_VARIANT_HOLD_STARTUP_READ=n the unit holds its answer to
// the start-up read's n-th request for a part of the bank, says "read
// held" and answers once told to go. With KV_VARIANT_END_AT_START (a
// signal number) the variant raises that signal as the editor begins,
// before it loads its pictures, and with KV_VARIANT_END_AT_OPEN as the
// editor opens the unit, before its windows; either says "signal raised".
// With KV_VARIANT_IMPORT_DIR it instead presses Import, answers the file
// chooser with the preset files of that folder (in name order) and says
// "import started"; with KV_VARIANT_HOLD_CHUNK="slot chunk" as well, once
// the unit has taken that chunk of that slot it holds its answer, says
// "chunk held" and answers once told to go; with KV_VARIANT_CHAIN_REPLY_LIMIT
// (milliseconds) the editor's chains wait that long for the unit's answer
// to each part, so that an answer held is one a slow unit gives late but
// within its limit, however long it is held. With KV_VARIANT_UNIT_SLOTS (a
// path) the unit's slots, each preset's record and its MERGE data, are
// written to that path with ".before" as the unit starts and with ".after"
// as the variant ends. With KV_VARIANT_HOLD_WRITE="slot chunk report" the
// port holds its write of that report (1 the first) of that chunk of that
// slot, sent by an import or any bulk transfer, says "write held" and
// writes it once told to go. With KV_VARIANT_WIRE (a path) the unit keeps
// its framing from one run to the next, as the device does: every report
// the unit takes is appended to that file, its data bytes, as it takes it
// (one write per report, so that a process ended at any moment leaves
// what the unit took), and a variant started on a file that holds bytes
// feeds them to its unit first, before the editor opens it, and drops
// what the unit answers to them (no program held it open then); says
// "wire fed". A frame left cut in the file then takes the next run's
// first bytes as its own, as it would in the device.
// At its end it says how often the unit was opened.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>
#include <memory>
#include <string>
#include <thread>

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "editor/editor_main.h"
#include "editor/main_window_proc.h"
#include "link/device_link.h"
#include "link/frame.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"
#include "platform/hid/bounded_writer.h"
#include "platform/hid/memory_port.h"
#include "platform/window/app.h"
#include "platform/window/end_signals.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/input_events.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "sim/sim_notify.h"
#include "sim/sim_whole_unit.h"
#include "tests/e2e/variant/variant_support.h"

namespace {

// The start-up read's request for a part of the bank's presets.
constexpr int kBankPartRequest = 0x88;

std::shared_ptr<hid::MemoryPort> g_Port;
std::string g_UnitPath;
std::atomic<int> g_Opens{0};

// A unit that takes no more writes (KV_VARIANT_STOP_TAKING_WRITES): 0 it
// takes them, 1 it has stopped: every write waits as the kernel lets such
// a write wait, and then fails; 2 it stops once it has taken the first
// report of the knob's write (KV_VARIANT_STOP_TAKING_WRITES_AT=knob).
std::atomic<int> g_WritesStopped{0};
// The knob the user turns: the COMP module's word 3; its write (0x90 and
// the module's index) takes two reports.
constexpr int kKnobModule = ModuleComp - 1;
constexpr int kKnobWord = 3;
constexpr int kKnobWriteCode = 0x90 + kKnobModule;
const std::atomic<bool> g_NoStop{false};

// The writes the unit did not take so far, and whether one waits now.
std::atomic<int> g_WritesWaited{0};
std::atomic<bool> g_WriteWaiting{false};

// A write the unit does not take: it waits for as many milliseconds as
// KV_VARIANT_STOP_TAKING_WRITES gives, or, given "go", until the variant is
// told to go (a line on standard input, or its end; one line for each
// such write); then it fails.
int WriteTheUnitDoesNotTake() {
  g_WritesWaited.fetch_add(1);
  g_WriteWaiting.store(true);
  variant::Say("write waits");
  const std::string wait = variant::Env("KV_VARIANT_STOP_TAKING_WRITES");
  if (wait == "go") {
    variant::WaitForGo(&g_NoStop);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(wait.c_str())));
  }
  g_WriteWaiting.store(false);
  return 0;
}

// Ends every wait of the variant's own once the editor has ended.
std::atomic<bool> g_Stop{false};

// The wire file (KV_VARIANT_WIRE), open for appending; -1 without one.
int g_WireFd = -1;

// The report held (KV_VARIANT_HOLD_WRITE): report g_HeldReport of the
// bulk frame of chunk g_HeldChunk of slot g_HeldSlot; 0 none. Reports are
// written one at a time (the link's frames under its send lock).
int g_HeldSlot = -1;
int g_HeldChunk = -1;
int g_HeldReport = 0;
int g_ChunkReport = 0;   // of that frame, the last one written; 0 outside it
int g_ChunkReports = 0;  // that frame's reports

// Whether report is the one held: counts the reports of that chunk's
// frame, from the one that begins it (AA 55, its length, then the payload:
// 0xB0, the slot, 0, the chunk).
bool IsTheHeldReport(const uint8_t* report) {
  if (g_HeldReport == 0) return false;
  const uint8_t* d = report + 2;
  if (g_ChunkReport == 0) {
    if (report[1] < kFrameHeaderSize + 4 || d[0] != kFrameStart0 || d[1] != kFrameStart1 ||
        d[4] != 0xB0 || d[5] != g_HeldSlot || d[7] != g_HeldChunk) {
      return false;
    }
    const int whole = FramePayloadLength(d) + kFrameOverhead;
    g_ChunkReports = (whole + hid::kReportDataSize - 1) / hid::kReportDataSize;
  }
  const bool held = ++g_ChunkReport == g_HeldReport;
  if (g_ChunkReport >= g_ChunkReports) {
    g_ChunkReport = 0;
    g_HeldReport = 0;  // held once
  }
  return held;
}

// The unit takes one report: held first where it is the one held, then
// its data bytes onto the wire, then into the unit. A report the wire did
// not take fails, unseen by the unit, and says so.
int TakeReport(const uint8_t* report) {
  if (IsTheHeldReport(report)) {
    variant::Say("write held");
    variant::WaitForGo(&g_Stop);
  }
  if (g_WireFd >= 0) {
    const size_t count = std::min<size_t>(report[1], hid::kReportDataSize);
    ssize_t w = -1;
    do {
      w = ::write(g_WireFd, report + 2, count);
    } while (w < 0 && errno == EINTR);
    if (w != static_cast<ssize_t>(count)) {
      variant::Say("wire not written");
      return 0;
    }
  }
  return g_Port->Write(report);
}

// The bytes the wire file holds fed to the unit, in reports, and what it
// answers to them dropped once it has handled them all; says "wire fed" or
// "wire not fed". Before the editor opens the unit.
void FeedTheWire(SimWholeUnit* sim, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  uint64_t reports = 0;
  for (size_t at = 0; at < bytes.size(); at += hid::kReportDataSize) {
    uint8_t report[hid::kOutputReportSize] = {};
    const size_t count = std::min<size_t>(hid::kReportDataSize, bytes.size() - at);
    report[1] = static_cast<uint8_t>(count);
    std::memcpy(report + 2, bytes.data() + at, count);
    if (g_Port->Write(report) != 1) {
      variant::Say("wire not fed");
      return;
    }
    ++reports;
  }
  if (!sim->unit.WaitUntilHandled(reports, 60000)) {
    variant::Say("wire not fed");
    return;
  }
  uint8_t answer[hid::kInputReportSize];
  while (g_Port->Read(answer, sizeof answer, 0) > 0) {
  }
  variant::Say("wire fed");
}

int WriteNow(const uint8_t* report) {
  return g_WritesStopped.load() != 0 ? WriteTheUnitDoesNotTake() : TakeReport(report);
}

// Whether report begins the knob's write (its frame's first report).
bool BeginsTheKnobsWrite(const uint8_t* report) {
  const uint8_t* d = report + 2;
  return report[1] > kFrameHeaderSize && d[0] == kFrameStart0 && d[1] == kFrameStart1 &&
         d[4] == kKnobWriteCode;
}

// The program's own port over the unit's in-memory port. With
// KV_VARIANT_STOP_TAKING_WRITES, once the unit has stopped taking writes,
// its writes run as the hidraw port runs them: on a writer of their own,
// given up after kWriteTimeoutMs, and its close waits for a write still
// running. Until then the unit takes each write at once, as the other
// variants' does: a writer thread that a busy machine schedules late
// would fail a write of the start-up read the unit never refused.
class Handle final : public hid::HidPort {
 public:
  Handle() {
    if (!variant::Env("KV_VARIANT_STOP_TAKING_WRITES").empty()) {
      writer_ = std::make_unique<hid::BoundedWriter>(WriteNow);
    }
  }
  int Read(uint8_t* d, int s, int t) override { return g_Port->Read(d, s, t); }
  int Write(const uint8_t* r) override {
    if (!writer_ || g_WritesStopped.load() == 0) return TakeReport(r);
    if (g_WritesStopped.load() == 2) {
      if (BeginsTheKnobsWrite(r)) g_WritesStopped.store(1);
      return TakeReport(r);
    }
    if (closing_.load()) return 0;
    const int before = g_WritesWaited.load();
    const int written = writer_->Write(r, hid::kWriteTimeoutMs);
    // This write still waits as the port gives it up at its limit.
    if (written == 0 && g_WriteWaiting.load() && g_WritesWaited.load() == before + 1) {
      variant::Say("write given up");
    }
    return written;
  }
  int WrittenAfterAll(int t) override { return writer_ ? writer_->WrittenAfterAll(t) : 0; }
  void Close() override {
    closing_.store(true);
    if (writer_) writer_->Stop();
    g_Port->Close();
  }
  bool IsOpen() const override { return g_Port->IsOpen(); }

 private:
  std::atomic<bool> closing_{false};
  std::unique_ptr<hid::BoundedWriter> writer_;
};

std::unique_ptr<hid::HidPort> Open(const std::string& path, hid::OpenFailure* why) {
  if (g_UnitPath.empty() || path != g_UnitPath) {
    *why = hid::OpenFailure::NoDevice;
    return nullptr;
  }
  ++g_Opens;
  if (const int sig = std::atoi(variant::Env("KV_VARIANT_END_AT_OPEN").c_str()); sig > 0) {
    ::raise(sig);
    variant::Say("signal raised");
  }
  *why = hid::OpenFailure::None;
  return std::make_unique<Handle>();
}

// The design point (x, y) as a point of the window's client area.
void ToClient(int x, int y, int* cx, int* cy) {
  int w = 0, h = 0;
  platform::GetClientSize(&w, &h);
  *cx = w > 0 ? x * w / platform::kDesignWidth : x;
  *cy = h > 0 ? y * h / platform::kDesignHeight : y;
}

// The preset files in folder.
int PresetFiles(const std::string& folder) {
  int count = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".mo") ++count;
  }
  return count;
}

// Once folder holds files preset files, the unit holds its answer to the
// next capture read (0x8A) until it is told to go.
void HoldACapture(SimWholeUnit* sim, const std::string& folder, int files,
                  const std::atomic<bool>* stop) {
  sim->unit.BeforeReply(
      0x8A, [folder, files](const SimBytes&) { return PresetFiles(folder) >= files; },
      [stop](SimUnit&) {
        variant::Say("capture held");
        variant::WaitForGo(stop);
      });
}

// The unit holds its answer to the start-up read's part-th request of the
// bank (1 the first) until it is told to go.
void HoldTheStartupRead(SimWholeUnit* sim, int part, const std::atomic<bool>* stop) {
  auto asked = std::make_shared<int>(0);
  sim->unit.BeforeReply(
      kBankPartRequest, [asked, part](const SimBytes&) { return ++*asked >= part; },
      [stop](SimUnit&) {
        variant::Say("read held");
        variant::WaitForGo(stop);
      });
}

// Every preset selected and exported into folder, as a user does it.
void StartExport(const std::string& folder) {
  platform::ScriptChooserAnswers({{Utf8ToUtf16(folder)}});
  variant::OnUi([] {
    int x = 0, y = 0;
    ToClient(1080, 300, &x, &y);  // the preset list
    platform::DeliverPointerMove(x, y);
    platform::DeliverKey('A', true);
    ToClient(940, 56, &x, &y);  // the toolbar's Export
    platform::DeliverPointerMove(x, y);
    platform::DeliverPointerPress(x, y);
    platform::DeliverPointerRelease(x, y);
  });
  variant::Say("export started");
}

// One preset exported into the file at path, as a user does it: the row
// of the loaded preset pressed in the preset list (which selects it alone
// and changes no preset), Export pressed, the file chosen in the save
// chooser. Says "export ended" once the export has ended (its chooser
// shown, the busy lock down).
void ExportOne(const std::string& path, const std::atomic<bool>* stop) {
  platform::ScriptChooserAnswers({{Utf8ToUtf16(path)}});
  variant::OnUi([] {
    const int row = g_LoadedPresetIndex.load() - g_PresetListTop.load();
    int x = 0, y = 0;
    ToClient(1100, 170 + 23 * row + 10, &x, &y);
    platform::DeliverPointerMove(x, y);
    platform::DeliverPointerPress(x, y);
    platform::DeliverPointerRelease(x, y);
    ToClient(940, 56, &x, &y);  // the toolbar's Export
    platform::DeliverPointerMove(x, y);
    platform::DeliverPointerPress(x, y);
    platform::DeliverPointerRelease(x, y);
  });
  auto choosers = std::make_shared<size_t>(0);
  if (variant::UntilOnUi(
          [choosers] {
            *choosers += platform::TakeChooserTitles().size();
            return *choosers > 0 && !platform::IsBusy();
          },
          stop, 60000)) {
    variant::Say("export ended");
  }
}

// The unit's slots as it holds them: each preset's record, then its MERGE
// data, slot after slot; said "slots written" or "slots not written".
void WriteUnitSlots(SimWholeUnit* sim, const std::string& path) {
  std::vector<char> bytes;
  {
    auto lock = sim->writes.Lock();
    const SimWriteMemory& m = sim->writes.Memory();
    for (int s = 0; s < kSimBulkSlots; ++s) {
      const char* record = reinterpret_cast<const char*>(&m.presets[s]);
      bytes.insert(bytes.end(), record, record + sizeof m.presets[s]);
      const char* merge = reinterpret_cast<const char*>(m.merge[s]);
      bytes.insert(bytes.end(), merge, merge + kSimMergeBytes);
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  variant::Say(out ? "slots written" : "slots not written");
}

// Once the unit has taken chunk chunk of slot slot of a bulk transfer, it
// holds its answer until it is told to go.
void HoldAChunk(SimWholeUnit* sim, int slot, int chunk, const std::atomic<bool>* stop) {
  sim->unit.AfterActing(
      0xB0, [slot, chunk](const SimBytes& p) { return p.size() > 3 && p[1] == slot && p[3] == chunk; },
      [stop](SimUnit&) {
        variant::Say("chunk held");
        variant::WaitForGo(stop);
      });
}

// The preset files of folder chosen for an import, as a user does it.
void StartImport(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".mo") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::u16string> chosen;
  for (const std::string& path : paths) chosen.push_back(Utf8ToUtf16(path));
  platform::ScriptChooserAnswers({chosen});
  variant::OnUi([] {
    int x = 0, y = 0;
    ToClient(760, 56, &x, &y);  // the toolbar's Import
    platform::DeliverPointerMove(x, y);
    platform::DeliverPointerPress(x, y);
    platform::DeliverPointerRelease(x, y);
  });
  variant::Say("import started");
}

// Presses the toolbar button at the design point (x, y) without waiting
// for what it opens.
void PressToolbarButton(int x, int y) {
  platform::PostToUi([x, y] {
    int cx = 0, cy = 0;
    ToClient(x, y, &cx, &cy);
    platform::DeliverPointerMove(cx, cy);
    platform::DeliverPointerPress(cx, cy);
    platform::DeliverPointerRelease(cx, cy);
  });
  variant::Say("pressed");
}

void Drive(SimWholeUnit* sim, const std::atomic<bool>* stop) {
  if (!variant::UntilOnUi(
          [] { return g_SyncComplete.load() == 1 && platform::MainWindowVisible(); }, stop,
          60000)) {
    return;
  }
  variant::OnUi([] { variant::WriteShot(); });
  if (const std::string folder = variant::Env("KV_VARIANT_EXPORT_DIR"); !folder.empty()) {
    if (const std::string held = variant::Env("KV_VARIANT_HOLD_CAPTURE"); !held.empty()) {
      HoldACapture(sim, folder, std::atoi(held.c_str()), stop);
    }
    StartExport(folder);
    return;
  }
  if (const std::string folder = variant::Env("KV_VARIANT_IMPORT_DIR"); !folder.empty()) {
    if (const std::string held = variant::Env("KV_VARIANT_HOLD_CHUNK"); !held.empty()) {
      std::istringstream in(held);
      int slot = 0, chunk = 0;
      in >> slot >> chunk;
      HoldAChunk(sim, slot, chunk, stop);
    }
    StartImport(folder);
    return;
  }
  if (const std::string file = variant::Env("KV_VARIANT_EXPORT_FILE"); !file.empty()) {
    ExportOne(file, stop);
    variant::OnUi([] { OnMainClose(); });
    return;
  }
  if (!variant::Env("KV_VARIANT_STOP_TAKING_WRITES").empty()) {
    if (variant::Env("KV_VARIANT_STOP_TAKING_WRITES_AT") == "knob") {
      // The user turns a knob; the unit stops taking writes in the middle
      // of its write.
      g_WritesStopped.store(2);
      variant::OnUi([] {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        uint16_t& word = g_EditPreset.modules[kKnobModule].words[kKnobWord];
        word = static_cast<uint16_t>(word + 0x21);
      });
    } else {
      // The unit stops taking writes, then a footswitch on it: the editor
      // answers its report and asks for the unit's edit buffer.
      g_WritesStopped.store(1);
      sim->writes.ChangePreset(sim->unit, (g_CurrentPresetIndex.load() + 7) % 255);
    }
    while (!*stop && g_LinkRunning.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!*stop) variant::Say("link stopping");
    return;
  }
  if (const std::string button = variant::Env("KV_VARIANT_PRESS"); !button.empty()) {
    PressToolbarButton(button == "save" ? 570 : 760, 56);
    return;
  }
  if (variant::Env("KV_VARIANT_HOLD") == "1") {
    variant::Say("ready");
    if (!variant::WaitForGo(stop)) return;
    const int preset = (g_CurrentPresetIndex.load() + 7) % 255;
    sim->writes.ChangePreset(sim->unit, preset);  // a footswitch on the unit
    const bool followed =
        variant::UntilOnUi([preset] { return g_CurrentPresetIndex.load() == preset; }, stop, 60000);
    variant::Say(followed && g_LinkRunning.load() == 1 ? "link kept" : "link lost");
  }
  variant::OnUi([] { OnMainClose(); });
}

}  // namespace

int main(int argc, char** argv) {
  g_UnitPath = variant::Env("KV_VARIANT_UNIT_PATH");
  g_Port = std::make_shared<hid::MemoryPort>();
  SimWholeUnit sim(g_Port);
  sim.Start();
  if (const std::string wire = variant::Env("KV_VARIANT_WIRE"); !wire.empty()) {
    FeedTheWire(&sim, wire);
    g_WireFd = ::open(wire.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (g_WireFd < 0) variant::Say("wire not opened");
  }
  if (const std::string held = variant::Env("KV_VARIANT_HOLD_WRITE"); !held.empty()) {
    std::istringstream in(held);
    in >> g_HeldSlot >> g_HeldChunk >> g_HeldReport;
  }
  const std::string slots = variant::Env("KV_VARIANT_UNIT_SLOTS");
  if (!slots.empty()) WriteUnitSlots(&sim, slots + ".before");
  g_DeviceLinkOpen = Open;
  platform::ScriptMessageAnswers({});
  platform::CreateApplication(argc, argv);

  if (const std::string limit = variant::Env("KV_VARIANT_CHAIN_REPLY_LIMIT"); !limit.empty()) {
    g_ChainReplyLimitMs.store(static_cast<uint32_t>(std::strtoul(limit.c_str(), nullptr, 10)));
  }
  if (const std::string part = variant::Env("KV_VARIANT_HOLD_STARTUP_READ"); !part.empty()) {
    HoldTheStartupRead(&sim, std::atoi(part.c_str()), &g_Stop);
  }
  if (const int sig = std::atoi(variant::Env("KV_VARIANT_END_AT_START").c_str()); sig > 0) {
    platform::EndOnSignals();
    ::raise(sig);
    variant::Say("signal raised");
  }
  std::thread driver([&] { Drive(&sim, &g_Stop); });
  const int code = EditorMain(argc, argv);
  g_Stop.store(true);
  driver.join();
  variant::Say("unit opened " + std::to_string(g_Opens.load()) + " times");
  sim.writes.Stop();
  sim.unit.Stop();
  if (!slots.empty()) WriteUnitSlots(&sim, slots + ".after");
  if (g_WireFd >= 0 && ::close(g_WireFd) != 0) variant::Say("wire not closed");
  platform::StopMessageScript();
  platform::DestroyApplication();
  return code;
}
