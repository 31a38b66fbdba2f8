// kv_screenshot: a PNG of the editor's window against the simulated unit.
//
//   kv_screenshot [-o out.png] [--module DELAY] [--view system] [--popup 63] [--timeout 120]
//                 [--editor-dir build/dist/TAVEL_KV710LITE]
//   kv_screenshot --all shots/     every module and every page, one PNG each
//   kv_screenshot --updater shots/ [--launcher-dir build/dist]
//                                  the launcher's update window in each state
//
// Runs offscreen (QT_QPA_PLATFORM=offscreen) or under Xvfb (xvfb-run -a).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/window/app.h"
#include "tools/screenshot/screenshot.h"
#include "tools/screenshot/screenshot_updater.h"

#ifndef KV_SCREENSHOT_EDITOR_DIR
#define KV_SCREENSHOT_EDITOR_DIR ""
#endif
#ifndef KV_SCREENSHOT_LAUNCHER_DIR
#define KV_SCREENSHOT_LAUNCHER_DIR ""
#endif

int main(int argc, char** argv) {
  ScreenshotOptions options;
  options.editorDir = KV_SCREENSHOT_EDITOR_DIR;
  options.launcherDir = KV_SCREENSHOT_LAUNCHER_DIR;
  std::string error;
  if (!ParseScreenshotArgs(argc, argv, &options, &error)) {
    std::fprintf(stderr,
                 "kv_screenshot: %s\n"
                 "usage: kv_screenshot [-o out.png] [--module NAME|ID] [--view NAME|ID] [--popup N]\n"
                 "                     [--all DIR] [--timeout SECONDS] [--editor-dir DIR]\n"
                 "       kv_screenshot --updater DIR [--launcher-dir DIR]\n"
                 "views: none system ctrl globaleq exp midi looper models, or a control id\n",
                 error.c_str());
    return 2;
  }
  // A relative output path is taken from where the tool was started, not
  // from the editor's folder it moves into.
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) {
    for (std::string* path : {&options.outputPath, &options.allDir, &options.updaterDir}) {
      if (!path->empty() && (*path)[0] != '/') *path = std::string(cwd) + "/" + *path;
    }
  }
  platform::CreateApplication(argc, argv);
  int code = options.updaterDir.empty() ? TakeScreenshot(options)
                                        : TakeUpdaterScreenshots(options.launcherDir, options.updaterDir);
  platform::DestroyApplication();
  return code;
}
