#pragma once
// Web pages and external programs.
#include <string>
#include <vector>

namespace platform {

// Opens an address in the user's browser; false when none could be asked.
bool OpenUrl(const std::u16string& address);

struct ProcessResult {
  bool started = false;
  int exitCode = -1;       // -1 when the program did not start or crashed
  std::string output;      // standard output and error, merged, as bytes
  bool stopped = false;    // killed because the message loop was ending
};
// Runs a program with its arguments (a list; no shell) and waits for its end
// (any thread). A program that does not end within timeoutMs (0: no limit),
// or that runs on for idleMs without writing any output (0: no limit), is
// killed and reported with exit code -1 and the output it wrote. On the UI
// thread the window's messages are handled meanwhile, the user's input
// excepted (it waits for the end), so that the window paints and can be
// closed; once the message loop is ending (LoopEnding) the program is
// killed the same way and the result says stopped. The messages are also
// handled once the program has ended: when the loop is ending then (the
// session's SIGTERM or SIGHUP, or the terminal's SIGINT, which reached
// the program too, has closed the window), the result says stopped as well.
ProcessResult RunProcess(const std::u16string& program, const std::vector<std::u16string>& args,
                         int timeoutMs = 0, int idleMs = 0);

// Starts a program with its arguments (a list; no shell) in the given
// working directory and does not wait for it: the program runs on by itself
// after the caller has ended. A relative program path is taken from the
// caller's current directory, not from workingDir. False when it could not
// be started.
bool StartDetachedProcess(const std::u16string& program, const std::vector<std::u16string>& args,
                          const std::u16string& workingDir);

}  // namespace platform
