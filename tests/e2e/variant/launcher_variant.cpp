// The launcher's test variant (see variant_support.h): LauncherMain with a
// simulated unit on the HID bus at KV_VARIANT_UNIT_PATH.
//   KV_VARIANT_UNIT_MODE  "normal": firmware B2.1.0, the editor is started;
//                         "update": update mode; once the window shows (and,
//                         with KV_VARIANT_HOLD, once told to go) the update
//                         button is pressed, the update runs from Firmware/
//                         against the unit, and when it has ended the window
//                         is shot, its status text said and the window
//                         closed by its close button.
//   KV_VARIANT_END_DURING_UPDATE  a signal number: the variant raises that
//                         signal in the same turn of the UI thread that
//                         presses the update button, the unit holding its
//                         answer to the first block until the program has
//                         taken the signal, and then leaves the window
//                         alone.
//   KV_VARIANT_BOXES      "shown": its message boxes are shown as the
//                         shipped launcher shows them, for the test to
//                         close; without it each is answered at once.
// At its end the variant says how often the unit was asked who it is and
// how often it was opened, and in update mode how many end frames of an
// update reached the unit.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "launcher/hid_device.h"
#include "launcher/start_decision.h"
#include "launcher/update_window.h"
#include "catalogue/text_codec.h"
#include "platform/window/app.h"
#include "platform/window/end_signals.h"
#include "platform/window/input_events.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "sim/sim_bootloader.h"
#include "sim/sim_firmware.h"
#include "tests/e2e/variant/variant_support.h"

namespace {

SimBootloader* g_Unit = nullptr;
std::string g_UnitPath;

std::vector<hid::DeviceInfo> Enumerate(uint16_t, uint16_t) {
  std::vector<hid::DeviceInfo> bus;
  if (g_Unit == nullptr) return bus;
  hid::DeviceInfo info;
  info.path = g_UnitPath;
  info.vendorId = kUnitVendorId;
  info.productId = kUnitProductId;
  info.releaseNumber = kUnitVersionNumber;
  bus.push_back(info);
  return bus;
}

std::unique_ptr<hid::HidPort> Open(const std::string& path, hid::OpenFailure* why) {
  if (g_Unit == nullptr || path != g_UnitPath) {
    *why = hid::OpenFailure::NoDevice;
    return nullptr;
  }
  *why = hid::OpenFailure::None;
  return g_Unit->Open();
}

// The update, pressed and watched through the window as a user would.
void DriveUpdate(const std::atomic<bool>* stop) {
  if (!variant::UntilOnUi([] { return platform::MainWindowVisible(); }, stop, 60000)) return;
  if (variant::Env("KV_VARIANT_HOLD") == "1") {
    variant::Say("ready");
    if (!variant::WaitForGo(stop)) return;
  }
  const int endSignal = std::atoi(variant::Env("KV_VARIANT_END_DURING_UPDATE").c_str());
  // The unit holds its answer to the first block until the program has
  // taken the signal, so that the signal comes while the update runs.
  auto taken = std::make_shared<std::atomic<bool>>(false);
  if (endSignal > 0) {
    g_Unit->Unit()->BeforeReply(
        MakeSimFirmwareImage({2, 1}).sections[0].blockCommand, [](const SimBytes&) { return true; },
        [taken, stop](SimUnit&) {
          const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (!*taken && !*stop && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        });
  }
  variant::OnUi([endSignal] {
    platform::DeliverPointerPress(200, 165);
    platform::DeliverPointerRelease(200, 165);
    if (endSignal > 0) ::raise(endSignal);
  });
  if (endSignal > 0) {
    variant::UntilOnUi([] { return platform::EndSignalTaken(); }, stop, 60000);
    taken->store(true);
    return;
  }
  if (!variant::UntilOnUi([] { return g_UpdateOutcome != 0; }, stop, 60000)) return;
  variant::OnUi([] {
    variant::WriteShot();
    std::string status;
    for (char16_t c : g_StatusText) status += static_cast<char>(c < 0x80 ? c : '?');
    variant::Say("status " + status);
    platform::DeliverPointerMove(390, 8);
    platform::DeliverPointerPress(390, 8);
    platform::DeliverPointerRelease(390, 8);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = variant::Env("KV_VARIANT_UNIT_MODE");
  g_UnitPath = variant::Env("KV_VARIANT_UNIT_PATH");
  SimBootloader unit;
  if (!g_UnitPath.empty()) {
    g_Unit = &unit;
    unit.SetIdentity(kOwnDeviceName, mode == "update" ? "B2.0.0" : "B2.1.0",
                     mode == "update" ? "B" : "A");
    // The same image the test writes into Firmware/.
    unit.FollowFirmware(MakeSimFirmwareImage({2, 1}));
  }
  g_HidEnumerate = Enumerate;
  g_HidOpen = Open;
  if (variant::Env("KV_VARIANT_BOXES") != "shown") platform::ScriptMessageAnswers({});
  platform::CreateApplication(argc, argv);

  std::atomic<bool> stop{false};
  std::thread driver;
  if (mode == "update") driver = std::thread([&stop] { DriveUpdate(&stop); });
  const int code = LauncherMain(argc, argv);
  stop.store(true);
  if (driver.joinable()) driver.join();
  variant::Say("identity queries " + std::to_string(unit.IdentityQueries()) + ", opens " +
               std::to_string(unit.OpenCount()));
  if (mode == "update") variant::Say("end frames " + std::to_string(unit.EndFrames()));
  platform::StopMessageScript();
  platform::DestroyApplication();
  return code;
}
