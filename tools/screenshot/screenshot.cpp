/*
 * Runs the editor against a simulated unit and saves PNG pictures of its main window, either one
 * chosen view or a whole set in a folder. The calling thread runs the editor, while a watcher
 * thread waits for g_SyncComplete and then posts the shooting to the UI thread. That posted call
 * sets the shared selection state, grabs the frames, stores the outcome in g_ShotResult and closes
 * the editor, which lets the calling thread go on. Arguments are parsed first into the options
 * that decide which pictures are taken.
 */
#include "tools/screenshot/screenshot.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "editor/editor_main.h"
#include "editor/main_window_proc.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "platform/fs/program_folder.h"
#include "platform/hid/memory_port.h"
#include "platform/window/app.h"
#include "platform/window/canvas.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "sim/sim_whole_unit.h"
#include "ui/layout_tables.h"

namespace {

// Drops separators as well as case, so "global-eq" and "Global EQ" both become "GLOBALEQ".
std::string Upper(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '_' || c == '-' || c == '/') continue;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

bool ParseInt(const std::string& s, int* value) {
  // strtol would leave end at the terminator for an empty string, which would then pass as 0.
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // The whole string has to be a number: "12x" stops at the x and fails, with *value left
  // untouched.
  if (*end != '\0') return false;
  *value = static_cast<int>(v);
  return true;
}

// Shared between the UI thread and the watcher.
std::atomic<int> g_ShotResult{-1};  // -1 not yet, 0 written, 1 failed

struct Shot {
  std::string path;
  int module;  // 0 keeps the module
  int view;    // -1 keeps the view
  int popup = -1;  // g_OpenPopup; -1 keeps it
};

// Keeps letters and digits only, so "Global EQ" gives "globaleq"; names that differ only in
// punctuation or case would share one file.
std::string FileName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

// The order matters, because a shot changes only the fields it names and the rest carry over from
// the shot before.
std::vector<Shot> ShotsOf(const ScreenshotOptions& options) {
  if (options.allDir.empty()) {
    return {{options.outputPath, options.selectedModule, options.openView, options.openPopup}};
  }
  std::string dir = options.allDir + "/";
  std::vector<Shot> shots = {{dir + "main.png", 0, 0}};
  for (int m = 1; m <= kModuleCount; ++m) {
    shots.push_back({dir + "module_" + FileName(Utf16ToUtf8(ModuleNameOfId(m))) + ".png", m, 0});
  }
  const std::pair<const char*, int> pages[] = {
      {"system", ControlSystemPage}, {"ctrl", ControlCtrlPage}, {"globaleq", ControlGlobalEqPage},
      {"exp", ControlExpPage},       {"midi", ControlMidiPage}, {"looper", ControlLooperPage}};
  for (const auto& page : pages) {
    // Naming a module here keeps these pictures from showing the last one the loop above selected.
    shots.push_back({dir + "page_" + page.first + ".png", ModuleAmp, page.second});
  }
  // 12 is the view that ViewByName gives for "MODELS".
  shots.push_back({dir + "page_models.png", ModuleAmp, 12});
  // The EXP page's FUNCTION and MERGE sub-pages, last: they leave their
  // popup open.
  shots.push_back({dir + "page_exp_function.png", ModuleDelay, ControlExpPage, 62});
  shots.push_back({dir + "page_exp_merge.png", ModuleDelay, ControlExpPage, 63});
  return shots;
}

// Runs on the UI thread once the window is up: for each picture sets the
// module and view, grabs the window; then ends the editor. False while the
// window is not shown yet.
bool ShootOnUiThread(const ScreenshotOptions& options) {
  // Nothing has been changed at this point, so the watcher can simply post the call again.
  if (!platform::MainWindowVisible()) return false;
  bool ok = true;
  for (const Shot& shot : ShotsOf(options)) {
    {
      // The fields change together under the lock, and the inner block releases it before the
      // frames are grabbed.
      std::lock_guard<StateMutex> lock(g_StateMutex);
      if (shot.module > 0) g_SelectedModule = shot.module;
      if (shot.view >= 0) g_OpenView = shot.view;
      if (shot.popup >= 0) g_OpenPopup = shot.popup;
    }
    platform::ImageCanvas picture(kDesignWidth, kDesignHeight);
    // Two frames: the first settles what a frame derives for the next
    // (the trail state, the chain arrangement).
    bool written = platform::GrabMainWindow(picture) && platform::GrabMainWindow(picture) &&
                   picture.SavePng(shot.path);
    if (!written) std::fprintf(stderr, "kv_screenshot: cannot write %s\n", shot.path.c_str());
    // One failed picture makes the whole run fail, but the remaining ones are still taken.
    ok = ok && written;
  }
  // Stored before the close, so the result is in place when the editor ends.
  g_ShotResult.store(ok ? 0 : 1);
  OnMainClose();
  // True means finished, even if a picture failed; the watcher retries only on false.
  return true;
}

}  // namespace

// Takes an id from 1 to kModuleCount or a name, and returns 0 for anything else. A string that
// parses as a number is never tried as a name.
int ModuleByName(const std::string& name) {
  int id = 0;
  if (ParseInt(name, &id)) return id >= 1 && id <= kModuleCount ? id : 0;
  std::string wanted = Upper(name);
  for (int m = 1; m <= kModuleCount; ++m) {
    if (Upper(Utf16ToUtf8(ModuleNameOfId(m))) == wanted) return m;
  }
  return 0;
}

// Takes a number or a name; -1 means unknown. Numbers have no upper limit here, so "12" and
// "models" give the same view.
int ViewByName(const std::string& name) {
  int id = 0;
  if (ParseInt(name, &id)) return id >= 0 ? id : -1;
  struct Named {
    const char* name;
    int view;
  };
  // Names must be written as Upper leaves them, since only the wanted name is converted: an entry
  // with a space or underscore would never match.
  static const Named kViews[] = {{"NONE", 0},  {"SYSTEM", ControlSystemPage},
                                 {"CTRL", ControlCtrlPage}, {"GLOBALEQ", ControlGlobalEqPage},
                                 {"EQ", ControlGlobalEqPage}, {"EXP", ControlExpPage},
                                 {"MIDI", ControlMidiPage}, {"LOOPER", ControlLooperPage},
                                 {"MODELS", 12}};
  std::string wanted = Upper(name);
  for (const Named& v : kViews) {
    if (wanted == v.name) return v.view;
  }
  return -1;
}

// Options are filled in as they are read, so after a false return some may already be changed. A
// repeated option overrides the earlier one.
bool ParseScreenshotArgs(int argc, char** argv, ScreenshotOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Advances the loop's own i, so the value is not read again as an option.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = "missing value after " + arg;
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "-o" || arg == "--out") {
      if (!value(&options->outputPath)) return false;
    } else if (arg == "--all") {
      if (!value(&options->allDir)) return false;
    } else if (arg == "--updater") {
      if (!value(&options->updaterDir)) return false;
    } else if (arg == "--launcher-dir") {
      if (!value(&options->launcherDir)) return false;
    } else if (arg == "--editor-dir") {
      if (!value(&options->editorDir)) return false;
    } else if (arg == "--module") {
      if (!value(&v)) return false;
      options->selectedModule = ModuleByName(v);
      // 0 has to be refused here because in a Shot it means "keep the module".
      if (options->selectedModule == 0) {
        *error = "unknown module: " + v;
        return false;
      }
    } else if (arg == "--view") {
      if (!value(&v)) return false;
      options->openView = ViewByName(v);
      if (options->openView < 0) {
        *error = "unknown view: " + v;
        return false;
      }
    } else if (arg == "--popup") {
      // Negative numbers are refused because -1 stands for keeping the popup. A missing value also
      // ends up reported as "bad popup".
      if (!value(&v) || !ParseInt(v, &options->openPopup) || options->openPopup < 0) {
        *error = "bad popup";
        return false;
      }
    } else if (arg == "--timeout") {
      int seconds = 0;
      if (!value(&v) || !ParseInt(v, &seconds) || seconds <= 0) {
        *error = "bad timeout";
        return false;
      }
      options->timeoutMs = seconds * 1000;
    } else {
      *error = "unknown option: " + arg;
      return false;
    }
  }
  return true;
}

int TakeScreenshot(const ScreenshotOptions& options) {
  if (!options.allDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.allDir, ec);
  }
  if (!options.editorDir.empty() && chdir(options.editorDir.c_str()) != 0) {
    std::fprintf(stderr, "kv_screenshot: cannot enter %s\n", options.editorDir.c_str());
    return 1;
  }
  // The editor shown is the one in that folder: its artwork is found there.
  if (!options.editorDir.empty()) platform::SetProgramFolder(options.editorDir);
  // No message box may wait for a person: every one is answered with its
  // cancel button and reported below.
  platform::ScriptMessageAnswers({});
  // The global outlives a call, so an earlier 0 could otherwise pass for success.
  g_ShotResult.store(-1);

  SimWholeUnit sim;
  sim.Start();

  std::atomic<bool> stop{false};
  std::thread watcher([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    while (!stop.load() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (g_SyncComplete.load() != 1) continue;
      // Shared with the posted call, which may outlive this wait.
      auto shot = std::make_shared<std::atomic<int>>(-1);
      auto shared = std::make_shared<ScreenshotOptions>(options);
      platform::PostToUi([shared, shot] { shot->store(ShootOnUiThread(*shared) ? 1 : 0); });
      // Once the editor has ended, the posted call may never run and shot would stay at -1; stop
      // ends the wait.
      while (shot->load() < 0 && !stop.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (shot->load() == 1) return;
    }
    if (!stop.load()) {
      std::fprintf(stderr, "kv_screenshot: the editor did not finish its start-up in time\n");
      // Closing the editor lets RunEditor return; g_ShotResult is still -1, which counts as
      // failure below.
      platform::PostToUi([] { OnMainClose(); });
    }
  });

  RunEditor("", sim.port);
  stop.store(true);
  // The watcher uses stop and options by reference, so it must finish before this function
  // returns.
  watcher.join();
  sim.writes.Stop();
  sim.unit.Stop();

  for (const platform::ShownMessage& m : platform::TakeShownMessages()) {
    std::fprintf(stderr, "kv_screenshot: the editor showed \"%s\" (%s)\n",
                 Utf16ToUtf8(m.text).c_str(), Utf16ToUtf8(m.caption).c_str());
  }
  platform::StopMessageScript();
  if (g_ShotResult.load() != 0) {
    std::fprintf(stderr, "kv_screenshot: no picture written\n");
    return 1;
  }
  return 0;
}
