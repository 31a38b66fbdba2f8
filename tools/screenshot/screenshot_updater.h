#pragma once
// The launcher's update window in each of its states, drawn by the window's
// own code over the launcher's pictures and written to PNG files: Ready,
// Running (40 % and 100 %), Succeeded, Failed (below and at 100 %), and the
// close button under the pointer in Ready, Running and Failed. The states
// are reached through the window's own handlers: a press on the update
// button (its update threads are not started) and the status messages the
// update sequence sends.
#include <string>

// launcherDir holds img/ with the four pictures; one PNG per state goes to
// outDir (update_ready.png, update_failed.png, ...). 0 when all were
// written, else 1 with the reason on stderr. The application object must
// exist.
int TakeUpdaterScreenshots(const std::string& launcherDir, const std::string& outDir);
