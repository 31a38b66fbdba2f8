#include "launcher/start_decision.h"

#include <chrono>
#include <thread>

#include "catalogue/text_codec.h"
#include "launcher/hid_device.h"
#include "launcher/launcher_state.h"
#include "launcher/update_link.h"
#include "launcher/update_window.h"
#include "platform/fs/program_folder.h"
#include "platform/hid/unit_notices.h"
#include "platform/window/app.h"
#include "platform/window/command_line.h"
#include "platform/window/end_signals.h"
#include "platform/window/message_box.h"
#include "platform/window/shell.h"
#include "ui/image_table.h"

StartProcessFn g_StartProcess = platform::StartDetachedProcess;

namespace {

constexpr platform::CommandLineForm kLauncherCommandLine = {
    nullptr,
    "The KV710 Lite's launcher. It finds the unit among the USB HID devices, then\n"
    "starts the editor (TAVEL_KV710LITE/ beside it) with the unit's device path,\n"
    "tells how to update an older firmware, or updates the firmware of a unit in\n"
    "update mode from Firmware/ beside it. It takes no arguments."};

void ShowNotice(const std::u16string& text) {
  platform::ShowMessage(text, kNoticeCaption, platform::MessageOk | platform::MessageIconWarning,
                        platform::MessageOwner::None);
}

}  // namespace

void LaunchEditor() {
  std::u16string name = AnsiToWide(g_OwnDeviceName);
  // Beside the launcher, wherever it was started from.
  std::u16string folder = Utf8ToUtf16(platform::ProgramFolder());
  std::u16string workingDir = folder + name;
  // The editor's program file has no suffix on this system.
  std::u16string program = folder + name + u"/" + name;
  std::u16string path = g_DevicePaths.empty() ? std::u16string() : Utf8ToUtf16(g_DevicePaths[0]);
  g_StartProcess(program, {path}, workingDir);
}

LauncherRoad DecideStart() {
  g_OwnDeviceName = kOwnDeviceName;
  DelayMs(1);
  if (!g_HidDevice.FindDevice()) {
    switch (g_HidDevice.searchOutcome) {
      case SearchOutcome::InUse:
        ShowNotice(kUnitInUseText);
        return RoadUnitInUse;
      case SearchOutcome::AccessDenied:
        ShowNotice(UnitAccessDeniedText(Utf8ToUtf16(UdevRuleFilePath())));
        return RoadAccessDenied;
      default:
        ShowNotice(kNotFoundText);
        return RoadNotFound;
    }
  }
  // The update window keeps the unit; every other road lets it go.
  if (FieldEqualsIgnoreCase(g_IdentityVersions.mode, kIdentityModeSize, UpdateModeTag)) {
    return RoadUpdateWindow;
  }
  g_HidDevice.ReleaseUnit();
  // A logout, a closed terminal or Ctrl-C while the unit was asked who it
  // is ends the launcher as a close does: no editor is started for a
  // session that is ending.
  if (platform::DrainEndSignals()) return RoadEnded;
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
    g_HidDevice.ReleaseUnit();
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
  g_HidDevice.ReleaseUnit();
  return 0;
}

int LauncherMain(int argc, char** argv) {
  // A logout, a closed terminal or Ctrl-C in it closes the program as its
  // user does, from its first moment: a notice box as its OK button (the one about
  // missing pictures too, shown before anything else), the update window
  // as its close button (during an update: once the update has ended).
  platform::EndOnSignals();
  // --help, and any argument, are answered before anything is loaded or
  // the unit is looked for.
  if (const int answered = platform::AnswerCommandLine(argc, argv, kLauncherCommandLine);
      answered >= 0) {
    return answered;
  }
  // The pictures next: without them the update window would be blank,
  // and they are checked whatever the display.
  std::string missing;
  if (!LoadUpdaterImages(&missing)) {
    platform::ReportStartFailure(MissingPicturesText(PictureFolder(), missing),
                                 kNoticeCaption);
    return 1;
  }
  const bool ownApp = !platform::ApplicationExists();
  if (ownApp) platform::CreateApplication(argc, argv);
  const int code = UpdaterWinMain();
  if (ownApp) platform::DestroyApplication();
  return code;
}
