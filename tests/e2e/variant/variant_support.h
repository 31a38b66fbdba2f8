#pragma once
// Shared by the test variants of the two programs: each is the program
// built from its own entry (LauncherMain, EditorMain) with a simulated unit
// behind one device path and its message boxes answered at once (every box
// still goes to standard error, as in the shipped program). A test starts
// a variant as a process, from any folder, and reads what it says:
// standard error carries the program's own lines, standard output the
// variant's report lines, each beginning "kv-variant: ".
//
// Environment of a variant:
//   KV_VARIANT_UNIT_PATH  the device path the simulated unit answers on
//                         (a file the test made: the unit lock takes it)
//   KV_VARIANT_SHOT       once the window shows, what it shows is written
//                         to this PNG file
//   KV_VARIANT_HOLD       "1": once ready, the variant says "ready" and
//                         waits for a line on standard input before it
//                         goes on
// and one of each program: see launcher_variant.cpp, editor_variant.cpp.

#include <atomic>
#include <functional>
#include <string>

namespace variant {

std::string Env(const char* name);
// One report line on standard output, flushed.
void Say(const std::string& line);
// Waits for one line on standard input (or its end); false when stop
// became true first (the program ended meanwhile).
bool WaitForGo(const std::atomic<bool>* stop);
// Runs fn on the UI thread and waits for it, at most timeoutMs; false when
// it did not run by then (no message loop, or the program ended).
bool OnUi(const std::function<void()>& fn, int timeoutMs = 2000);
// Polls pred on the UI thread every 20 ms until it holds (true) or stop
// becomes true or timeoutMs passes (false).
bool UntilOnUi(const std::function<bool()>& pred, const std::atomic<bool>* stop, int timeoutMs);
// Writes what the main window shows to KV_VARIANT_SHOT, when it is set (UI
// thread); says "shot written" or "shot failed".
void WriteShot();

}  // namespace variant
