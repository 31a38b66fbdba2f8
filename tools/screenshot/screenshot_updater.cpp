#include "tools/screenshot/screenshot_updater.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "launcher/update_status.h"
#include "launcher/update_window.h"
#include "platform/fs/program_folder.h"
#include "platform/window/image.h"

namespace {

// Client points on the two buttons.
constexpr int kOnUpdateX = 200, kOnUpdateY = 165;
constexpr int kOnCloseX = 390, kOnCloseY = 8;

void NoThreads() {}
void NoEnd() {}

// The window's four pictures, by the launcher's own loader from img/ in
// launcherDir, the folder of the launcher shown.
bool LoadPictures(const std::string& launcherDir) {
  platform::SetProgramFolder(launcherDir);
  std::string missing;
  if (!LoadUpdaterImages(&missing)) {
    std::fprintf(stderr, "kv_screenshot: cannot read %s%s\n", platform::BesideProgram("img/").c_str(),
                 missing.c_str());
    return false;
  }
  return true;
}

bool Save(const std::string& dir, const char* name) {
  PaintUpdateWindow();
  const std::string path = dir + "/" + name;
  if (!g_UpdaterBackBufferBitmap || !g_UpdaterBackBufferBitmap->SavePng(path)) {
    std::fprintf(stderr, "kv_screenshot: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// From Ready: the first press on the update button (the update threads are
// not started), then the status messages the window would receive.
void Start() {
  ResetUpdateWindowState();
  OnUpdateLButtonDown(kOnUpdateX, kOnUpdateY);
}

}  // namespace

int TakeUpdaterScreenshots(const std::string& launcherDir, const std::string& outDir) {
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (!LoadPictures(launcherDir)) return 1;
  void (*savedStart)() = g_StartUpdateThreads;
  void (*savedEnd)() = g_EndUpdaterProgram;
  g_StartUpdateThreads = NoThreads;
  g_EndUpdaterProgram = NoEnd;
  UpdaterCreateBackBuffer();

  bool ok = true;
  ResetUpdateWindowState();
  ok = Save(outDir, "update_ready.png") && ok;
  OnUpdateMouseMove(kOnCloseX, kOnCloseY);
  ok = Save(outDir, "update_ready_close_hover.png") && ok;

  Start();
  ShowUpdateStatus(StatusProgress, 40);
  ok = Save(outDir, "update_running.png") && ok;
  OnUpdateMouseMove(kOnCloseX, kOnCloseY);
  ok = Save(outDir, "update_running_close_hover.png") && ok;
  // The last block sent (100 %), its acknowledgement and the end still to
  // come: still running.
  ShowUpdateStatus(StatusProgress, 100);
  OnUpdateMouseMove(kOnUpdateX, kOnUpdateY);
  ok = Save(outDir, "update_running_100.png") && ok;
  ShowUpdateStatus(StatusUpdateSuccessful, 0);
  ok = Save(outDir, "update_succeeded.png") && ok;

  Start();
  ShowUpdateStatus(StatusProgress, 40);
  ShowUpdateStatus(StatusSendFail, 0);
  ok = Save(outDir, "update_failed.png") && ok;
  OnUpdateMouseMove(kOnCloseX, kOnCloseY);
  ok = Save(outDir, "update_failed_close_hover.png") && ok;

  // The last block sent (100 %), its acknowledgement never came.
  Start();
  ShowUpdateStatus(StatusProgress, 100);
  ShowUpdateStatus(StatusSectionError, 0);
  ok = Save(outDir, "update_failed_100.png") && ok;

  UpdaterDeleteBackBuffer();
  ResetUpdateWindowState();
  for (platform::Image& image : g_UpdaterImages) image = platform::Image();
  g_StartUpdateThreads = savedStart;
  g_EndUpdaterProgram = savedEnd;
  return ok ? 0 : 1;
}
