#pragma once
// The screenshot tool: runs the editor in this process against the
// simulated unit over the in-memory port, waits until the start-up
// synchronisation has completed and the main window is shown, selects a
// module and opens a view if asked, and writes a PNG of the window.
#include <string>

struct ScreenshotOptions {
  std::string outputPath = "editor.png";
  // The editor's folder (its img/ folder is read from there).
  std::string editorDir;
  int selectedModule = 0;  // ModuleId 1 .. 15; 0 keeps what the unit reported
  int openView = -1;       // g_OpenView; -1 keeps what the unit reported
  int openPopup = -1;      // g_OpenPopup (62 FUNCTION, 63 MERGE of the EXP page); -1 keeps it
  int timeoutMs = 120000;
  // When set: one picture per module and per page into this folder
  // (main.png, module_<name>.png, page_<name>.png) instead of outputPath.
  std::string allDir;
  // When set: the launcher's update window in each of its states into this
  // folder (update_ready.png, update_failed.png, ...; see
  // screenshot_updater.h), over the pictures of launcherDir/img; the editor
  // is not run.
  std::string updaterDir;
  std::string launcherDir;
};

// Runs the editor until the picture is written; 0 on success, else 1 with
// the reason on stderr. The application object must exist.
int TakeScreenshot(const ScreenshotOptions& options);

// Parses the command line; false with a message in *error on a bad option.
bool ParseScreenshotArgs(int argc, char** argv, ScreenshotOptions* options, std::string* error);
// A module name ("DELAY", "fx a", "fxloop") or ModuleId; 0 when unknown.
int ModuleByName(const std::string& name);
// A view name ("system", "ctrl", "globaleq", "exp", "midi", "looper",
// "models") or number; -1 when unknown.
int ViewByName(const std::string& name);
