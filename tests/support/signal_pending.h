#pragma once
// Whether a signal sent to another process still waits to be taken by it,
// as the kernel accounts for it (/proc/<pid>/status: SigPnd for the
// process's first thread, ShdPnd for the process as a whole). A test that
// signals a process and then lets it go on waits until it has taken the
// signal: its handler has been entered, or the signal has ended it. A
// process that is gone holds none.

#include <sys/types.h>

#include <fstream>
#include <string>

inline bool SignalPending(pid_t pid, int sig) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const unsigned long long bit = 1ull << (sig - 1);
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
    if ((std::stoull(line.substr(7), nullptr, 16) & bit) != 0) return true;
  }
  return false;
}
