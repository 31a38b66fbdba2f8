#pragma once
// How a child process a test forked ended: "status N", "signal N", or
// "still running" when it did not end within boundMs (it is killed then,
// so that no child outlives its test).

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "tests/support/poll_wait.h"

inline std::string HowTheChildEnded(pid_t pid, int boundMs) {
  int status = 0;
  const bool ended = WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                               std::chrono::milliseconds(boundMs), std::chrono::milliseconds(5));
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return "still running";
  }
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(WEXITSTATUS(status));
}
