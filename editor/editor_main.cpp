#include "editor/editor_main.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "catalogue/notice_texts.h"
#include "catalogue/text_codec.h"
#include "editor/editor_wiring.h"
#include "editor/main_window_proc.h"
#include "editor/main_window_state.h"
#include "link/device_link.h"
#include "link/link_state.h"
#include "link/link_threads.h"
#include "platform/hid/hid_port.h"
#include "platform/hid/unit_lock.h"
#include "platform/hid/unit_notices.h"
#include "platform/window/app.h"
#include "platform/window/command_line.h"
#include "platform/window/end_signals.h"
#include "platform/window/loading_dialog.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "ui/image_table.h"
#include "ui/ui_state.h"

namespace {

constexpr platform::CommandLineForm kEditorCommandLine = {
    "DEVICE-PATH",
    "The KV710 Lite's editor. The launcher, \"Tavel Studio For KV710 Lite\" in the\n"
    "folder above this one, finds the unit and starts the editor with the unit's\n"
    "HID device path (as /dev/hidraw3) as its one argument: start the launcher."};

// Whether path names nothing at all (no file, or a folder on the way that
// is none): no device can be there. A path that names something is left to
// the open, which tells a device that is not the unit.
bool NamesNothing(const std::string& path) {
  std::error_code ec;
  return std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found;
}

}  // namespace

std::u16string NoSuchDeviceText(const std::string& devicePath) {
  return u"No such device: \"" + Utf8ToUtf16(devicePath) +
         u"\".\r\nStart Tavel Studio For KV710 Lite: it finds the unit and starts the editor with "
         u"its device path.";
}

int RunEditor(const std::string& devicePath, std::shared_ptr<hid::HidPort> port) {
  for (auto& f : g_PresetSelectionFlags) f = 0;
  ResetMainWindowState();

  // Held until the editor ends; the kernel drops it should the program die.
  hid::UnitLock unitLock;
  if (!devicePath.empty() && unitLock.Take(devicePath) == hid::UnitLockResult::InUse) {
    platform::ShowMessage(kUnitInUseText, kCaptionNotice, platform::MessageIconWarning);
    return 0;
  }
  hid::OpenFailure why = hid::OpenFailure::None;
  int opened = port ? g_DeviceLink.Attach(std::move(port)) : g_DeviceLink.Open(devicePath, &why);
  if (!opened) {
    if (why == hid::OpenFailure::AccessDenied) {
      platform::ShowMessage(UnitAccessDeniedText(Utf8ToUtf16(UdevRuleFilePath())), kCaptionError,
                            platform::MessageIconError);
    } else {
      platform::ShowMessage(kMsgOpenFailed, kCaptionError, platform::MessageIconError);
    }
    return 0;
  }

  // Every part's hooks, the link's among them, before any thread or window.
  WireEditor();

  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  g_DeviceLink.Send(WakeUpBytes, static_cast<int>(sizeof(WakeUpBytes)));
  g_LinkRunning.store(1);
  // The link threads start before the window exists: whatever they post or
  // send to it meanwhile (the device-gone call, the loading steps, the
  // not-identified close) is kept for it.
  platform::ExpectMainWindow();
  StartLinkThreads();

  InstallMainWindowHandlers();
  // A logout, a closed terminal or Ctrl-C as the editor starts ends it as
  // a close would, without building the windows still to come: each takes
  // a while on a busy machine, and no loop takes the signal meanwhile.
  bool ending = platform::DrainEndSignals();
  if (!ending) {
    platform::CreateLoadingDialog(u"Waiting", kLoadingSteps);
    platform::ShowLoadingDialog();
    ending = platform::DrainEndSignals();
  }
  if (!ending) {
    platform::CreateMainWindow(u"KV710 LITE");
    OnMainCreate();
    platform::MoveMainWindow(400, 100);
    platform::SetClientSize(platform::kDesignWidth, platform::kDesignHeight);
    platform::ShowMainWindow(false);

    platform::RunMessageLoop();
  }

  // Whatever ended the loop, the link stops and both threads are joined;
  // blocking calls from the link already return at once.
  StopLink();
  platform::DestroyMainWindow();
  platform::DestroyLoadingDialog();
  JoinLinkThreads();
  UnwireEditor();
  platform::SetWindowHandlers({});
  platform::SetLoadingDialogCloseHandler(nullptr);
  return 0;
}

int EditorMain(int argc, char** argv) {
  // A logout, a closed terminal or Ctrl-C in it ends the editor as its
  // user does, from its first moment: the window as its close box, a box
  // it shows as it starts (before the window) as that box's OK button.
  platform::EndOnSignals();
  // --help, and what the editor does not take, are answered before
  // anything is loaded or opened.
  if (const int answered = platform::AnswerCommandLine(argc, argv, kEditorCommandLine);
      answered >= 0) {
    return answered;
  }
  // The launcher passes the device path as the only argument (none: the
  // open fails with its notice). A path that names nothing is said before
  // anything is loaded, whatever the display.
  const std::string path = argc >= 2 && argv[1] ? argv[1] : "";
  if (!path.empty() && NamesNothing(path)) {
    platform::ReportStartFailure(NoSuchDeviceText(path), kCaptionError);
    return 1;
  }
  // The pictures next, whatever the display: an editor without them would
  // show a black window. A signal meanwhile ends the editor as a close
  // does: it stops loading them, and opens neither a display nor the unit.
  const int missing = LoadImageTable(platform::DrainEndSignals);
  if (missing == kImageLoadStopped) return 0;
  if (missing >= 0) {
    platform::ReportStartFailure(MissingPicturesText(PictureFolder(), ImagePath("", missing)),
                                 kCaptionError);
    return 1;
  }
  if (platform::DrainEndSignals()) return 0;
  bool ownApp = !platform::ApplicationExists();
  if (ownApp) platform::CreateApplication(argc, argv);
  int code = RunEditor(path, nullptr);
  if (ownApp) platform::DestroyApplication();
  return code;
}
