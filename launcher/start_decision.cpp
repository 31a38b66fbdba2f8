#include "launcher/start_decision.h"

#include <chrono>
#include <thread>

#include "catalogue/text_codec.h"
#include "launcher/hid_device.h"
#include "launcher/launcher_state.h"
#include "launcher/update_link.h"
#include "launcher/update_window.h"
#include "platform/window/message_box.h"
#include "platform/window/shell.h"

StartProcessFn g_StartProcess = platform::StartDetachedProcess;

namespace {

void ShowNotice(const char16_t* text) {
  platform::ShowMessage(text, kNoticeCaption, platform::MessageOk | platform::MessageIconWarning,
                        platform::MessageOwner::None);
}

}  // namespace

void LaunchEditor() {
  std::u16string name = AnsiToWide(g_OwnDeviceName);
  std::u16string workingDir = u"./" + name;
  // The editor's program file has no suffix on this system.
  std::u16string program = u"./" + name + u"/" + name;
  std::u16string path = g_DevicePaths.empty() ? std::u16string() : Utf8ToUtf16(g_DevicePaths[0]);
  g_StartProcess(program, {path}, workingDir);
}

LauncherRoad DecideStart() {
  g_OwnDeviceName = kOwnDeviceName;
  DelayMs(1);
  if (!g_HidDevice.FindDevice()) {
    ShowNotice(kNotFoundText);
    return RoadNotFound;
  }
  if (FieldEqualsIgnoreCase(g_IdentityVersions.mode, kIdentityModeSize, UpdateModeTag)) {
    return RoadUpdateWindow;
  }
  if (FieldEqualsIgnoreCase(g_IdentityVersions.versionB, kIdentityVersionSize,
                            RequiredFirmwareVersion)) {
    LaunchEditor();
    return RoadEditorStarted;
  }
  ShowNotice(kUpdateInstructionsText);
  return RoadUpdateInstructions;
}

int UpdaterWinMain() {
  if (DecideStart() != RoadUpdateWindow) return 0;
  if (!g_HidDevice.OpenReadWrite(0)) {
    // Without the device no update can run; the user is told so before
    // the program ends.
    g_HidDevice.connected.store(0);
    ShowNotice(kOpenDeviceFailText);
    return 0;
  }
  g_HidDevice.connected.store(1);
  ResetUpdateWindowState();
  if (!RunUpdateWindow()) {
    platform::ShowMessage(kWindowFailText, kWindowFailCaption,
                          platform::MessageOk | platform::MessageIconError,
                          platform::MessageOwner::None);
  }
  // The worker threads end by themselves once the update has ended; give
  // them the moment they need before the program's globals go away.
  for (int i = 0; i < 300 && UpdateThreadsRunning(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  g_HidDevice.connected.store(0);
  g_HidDevice.Close();
  return 0;
}
