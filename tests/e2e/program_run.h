#pragma once
// Starting a built program as a user would, from a chosen folder with a
// chosen environment, and reading what it says: standard output and error
// apart, its exit status, whether a signal ended it. A program still
// running at its bound is killed and the run marked as timed out.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/signal_pending.h"

extern char** environ;

namespace e2e {

struct RunResult {
  bool timedOut = false;
  bool exited = false;
  int exitCode = -1;
  bool signaled = false;
  int signal = 0;
  std::string out;
  std::string err;
  std::vector<std::string> ErrLines() const { return Lines(err); }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
};

// The environment of this process without the display, the Qt platform and
// the variants' settings; set then adds or replaces variables.
inline std::vector<std::string> BareEnvironment(const std::map<std::string, std::string>& set) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" ||
        name.rfind("KV_VARIANT_", 0) == 0 || set.count(name) != 0) {
      continue;
    }
    env.push_back(entry);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    CloseAll();
  }

  // Starts program in folder cwd with env; false when it could not be made.
  // With outputReaderGone its standard output is a pipe whose reader has
  // gone before it starts: what it writes there finds no reader.
  bool Start(const std::string& program, const std::string& cwd,
             const std::vector<std::string>& env, const std::vector<std::string>& args = {},
             bool outputReaderGone = false) {
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
      return false;
    }
    if (outputReaderGone) {
      ::close(out[0]);
      out[0] = -1;
    }
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = env;
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      if (::chdir(cwd.c_str()) != 0) ::_exit(120);
      ::execve(program.c_str(), argv.data(), envp.data());
      ::_exit(121);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    return true;
  }

  // Writes a line to the program's standard input.
  void SendLine(const std::string& line) {
    const std::string text = line + "\n";
    if (in_ >= 0) {
      ssize_t ignored = ::write(in_, text.data(), text.size());
      (void)ignored;
    }
  }

  // Reads until standard output holds text, at most timeoutMs.
  bool WaitForOut(const std::string& text, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (result_.out.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now()).count();
      if (left <= 0 || (out_ < 0 && err_ < 0)) return false;
      Pump(static_cast<int>(std::min<long long>(left, 100)));
    }
    return true;
  }

  // What it has written to standard output so far.
  const std::string& Out() const { return result_.out; }

  // Whether it has ended (its status is left for Finish).
  bool Ended() {
    if (pid_ <= 0) return true;
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
  }

  // Sends it a signal.
  void Signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
  }

  // Waits, at most timeoutMs, until it has taken the signal sig sent to it
  // (its handler entered, or the signal ended it); false when it still
  // waits to be taken then.
  bool WaitUntilSignalTaken(int sig, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid_ > 0 && SignalPending(pid_, sig)) {
      if (std::chrono::steady_clock::now() >= end) return false;
      // What it says meanwhile is read, or, with nothing to read, a pause.
      if (!Pump(1) && out_ < 0 && err_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Waits for the end, at most timeoutMs; then kills it. Its standard input
  // is closed first unless keepInput (a program waiting for a line there
  // keeps waiting).
  RunResult Finish(int timeoutMs, bool keepInput = false) {
    if (in_ >= 0 && !keepInput) {
      ::close(in_);
      in_ = -1;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out_ >= 0 || err_ >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now()).count();
      if (left <= 0) {
        result_.timedOut = true;
        ::kill(pid_, SIGKILL);
        break;
      }
      Pump(static_cast<int>(std::min<long long>(left, 100)));
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    while (Pump(0)) {
    }
    CloseAll();
    result_.exited = WIFEXITED(status);
    result_.exitCode = result_.exited ? WEXITSTATUS(status) : -1;
    result_.signaled = WIFSIGNALED(status);
    result_.signal = result_.signaled ? WTERMSIG(status) : 0;
    return result_;
  }

 private:
  // Reads what is there within waitMs; false when nothing came.
  bool Pump(int waitMs) {
    pollfd fds[2];
    int n = 0;
    if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
    if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
    if (n == 0) return false;
    if (::poll(fds, static_cast<nfds_t>(n), waitMs) <= 0) return false;
    bool got = false;
    for (int i = 0; i < n; ++i) {
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[4096];
      const ssize_t r = ::read(fds[i].fd, buffer, sizeof buffer);
      int& fd = fds[i].fd == out_ ? out_ : err_;
      std::string& into = fds[i].fd == out_ ? result_.out : result_.err;
      if (r > 0) {
        into.append(buffer, static_cast<size_t>(r));
        got = true;
      } else {
        ::close(fd);
        fd = -1;
      }
    }
    return got;
  }
  void CloseAll() {
    for (int* fd : {&in_, &out_, &err_}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  RunResult result_;
};

// Runs a program to its end.
inline RunResult RunProgram(const std::string& program, const std::string& cwd,
                            const std::vector<std::string>& env, int timeoutMs,
                            const std::vector<std::string>& args = {}) {
  Program p;
  if (!p.Start(program, cwd, env, args)) return RunResult{};
  return p.Finish(timeoutMs);
}

// A file of the program at path: a hard link where the file system allows
// it, else a copy, so that the program's own folder is the new one.
inline bool PlaceProgram(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::create_directories(to.parent_path(), ec);
  std::filesystem::remove(to, ec);
  std::filesystem::create_hard_link(from, to, ec);
  if (!ec) return true;
  return std::filesystem::copy_file(from, to, ec);
}

}  // namespace e2e
