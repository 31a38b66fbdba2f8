#pragma once
// Shared by the tests that run the two programs as they are built (see
// programs_e2e_test.cpp): their trees, the simulated unit's device path,
// an X server of a test's own, and reading what a program said.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "launcher/start_decision.h"
#include "sim/sim_firmware.h"
#include "tests/e2e/program_run.h"

namespace e2e {

namespace fs = std::filesystem;

inline constexpr int kBoundMs = 120000;

// The name of a case of a value-parameterised test: its own (name, a
// field of every case). Each case is a test of its own, a ctest entry
// with its own bound, so that cases that start programs (each on an X
// server of its own, where they need one) run side by side.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}
inline const char kLauncherName[] = "Tavel Studio For KV710 Lite";
inline const char kEditorName[] = "TAVEL_KV710LITE";

// A folder of its own under the temporary folder, removed at the end.
class TempDir {
 public:
  explicit TempDir(const char* name) {
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = fs::canonical(pattern);
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }

 private:
  fs::path path_;
};

// A box as the programs write it to standard error.
inline std::string BoxLine(const std::string& program, const char* caption,
                           const std::u16string& text) {
  std::string line = program + ": " + caption + ": ";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      line += ' ';
      ++i;
    } else {
      line += static_cast<char>(text[i]);
    }
  }
  return line;
}

// The editor's box about a device path that names nothing.
inline std::string NoSuchDeviceLine(const std::string& path) {
  return std::string(kEditorName) + ": Error: No such device: \"" + path +
         "\". Start Tavel Studio For KV710 Lite: it finds the unit and starts the editor with its "
         "device path.";
}

inline std::string MissingPicturesLine(const std::string& program, const char* caption,
                                       const std::string& folder, const std::string& file) {
  return program + ": " + caption +
         ": The pictures of this program are missing or cannot be read: it looked for them in \"" +
         folder + "\" (the first it could not read: " + file +
         "). Copy the program's whole folder again, or build it again.";
}

inline std::string Describe(const e2e::RunResult& r) {
  return "exited " + std::to_string(r.exited) + " code " + std::to_string(r.exitCode) +
         " signal " + std::to_string(r.signal) + (r.timedOut ? " TIMED OUT" : "") +
         "\n--- stdout:\n" + r.out + "--- stderr:\n" + r.err;
}

// The lines of standard error that are boxes of either program (Qt may say
// more, about the environment it runs in).
inline std::vector<std::string> Boxes(const e2e::RunResult& r) {
  std::vector<std::string> boxes;
  for (const std::string& line : r.ErrLines()) {
    for (const char* name : {kLauncherName, kEditorName}) {
      if (line.rfind(std::string(name) + ": Notice: ", 0) == 0 ||
          line.rfind(std::string(name) + ": Error: ", 0) == 0) {
        boxes.push_back(line);
      }
    }
  }
  return boxes;
}

inline bool NoBoxes(const e2e::RunResult& r) { return Boxes(r).empty(); }

// A display number nothing listens on.
inline std::string UnusedDisplay() {
  std::string unixSockets;
  {
    std::ifstream in("/proc/net/unix");
    unixSockets.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (int n = 4242; n < 4400; ++n) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (!fs::exists(socket) && unixSockets.find(socket + "\n") == std::string::npos) {
      return ":" + std::to_string(n);
    }
  }
  return ":4399";
}

struct ShippedProgram {
  const char* name;
  const char* file;        // in the ready-to-run tree
  const char* inTree;      // where it lies in a tree, relative to the tree
  const char* variant;     // its test variant
  const char* caption;     // of its start-failure box
  const char* imgSource;   // its pictures in the ready-to-run tree
  const char* firstImage;  // the first picture it loads
};

inline const ShippedProgram kPrograms[] = {
    {kLauncherName, KV_LAUNCHER_PROGRAM, "Tavel Studio For KV710 Lite", KV_LAUNCHER_VARIANT,
     "Notice", KV_DIST_DIR "/img", "0.jpg"},
    {kEditorName, KV_EDITOR_PROGRAM, "TAVEL_KV710LITE/TAVEL_KV710LITE", KV_EDITOR_VARIANT, "Error",
     KV_EDITOR_DIR "/img", "0.jpg"},
};

// A tree of one program: the program file in its place and, unless told
// otherwise, a copy of its pictures; its folder's name holds a space and a
// letter outside ASCII, as a user's folder may.
struct ProgramTree {
  TempDir dir{"kv tree \xc3\xa9"};
  fs::path program;
  fs::path img;
};

inline void MakeTree(ProgramTree& tree, const ShippedProgram& p, const char* file,
                     bool withPictures) {
  tree.program = tree.dir.Path() / p.inTree;
  ASSERT_TRUE(e2e::PlaceProgram(file, tree.program)) << file;
  tree.img = tree.program.parent_path() / "img";
  if (withPictures) fs::copy(p.imgSource, tree.img, fs::copy_options::recursive);
}

// The unit's device path: a file the unit lock takes (see UnitLock).
inline fs::path MakeUnitFile(const TempDir& dir) {
  const fs::path unit = dir.Path() / "hidraw-sim";
  std::ofstream(unit) << "unit";
  return unit;
}

// The launcher's tree with a stand-in editor that writes where it was
// started, its arguments and whether the unit was free for it then, and
// the unit's device path.
struct LauncherTree {
  ProgramTree tree;
  fs::path record;
  fs::path unit;
};

inline void MakeLauncherTree(LauncherTree& t) {
  MakeTree(t.tree, kPrograms[0], KV_LAUNCHER_VARIANT, true);
  const fs::path editor = t.tree.dir.Path() / "TAVEL_KV710LITE" / "TAVEL_KV710LITE";
  fs::create_directories(editor.parent_path());
  {
    std::ofstream script(editor);
    script << "#!/bin/sh\n"
              "if flock -n \"$1\" true; then lock=free; else lock=held; fi\n"
              "echo \"$(pwd)|$#|$1|$lock\" > started.tmp && mv started.tmp started.txt\n";
  }
  fs::permissions(editor, fs::perms::owner_all);
  t.record = editor.parent_path() / "started.txt";
  const std::vector<uint8_t> firmware = BuildSimFirmware(MakeSimFirmwareImage({2, 1}));
  fs::create_directories(t.tree.dir.Path() / "Firmware");
  std::ofstream out(t.tree.dir.Path() / "Firmware" / "TAVEL_KV710LITE_V2.1.0.mr", std::ios::binary);
  out.write(reinterpret_cast<const char*>(firmware.data()), static_cast<std::streamsize>(firmware.size()));
  t.unit = MakeUnitFile(t.tree.dir);
}

inline std::string WaitForLine(const fs::path& file, int timeoutMs) {
  std::string line;
  for (int waited = 0; waited < timeoutMs && line.empty(); waited += 20) {
    std::ifstream in(file);
    std::getline(in, line);
    if (line.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return line;
}

inline std::map<std::string, std::string> VariantEnv(const fs::path& unit,
                                                     const char* mode = nullptr) {
  std::map<std::string, std::string> env{{"QT_QPA_PLATFORM", "offscreen"},
                                         {"KV_VARIANT_UNIT_PATH", unit.string()}};
  if (mode) env["KV_VARIANT_UNIT_MODE"] = mode;
  return env;
}

// The launcher's variant in the fresh tree t, run to its end from folder on
// a unit in mode; extra adds to its environment.
inline e2e::RunResult RunLauncherFrom(LauncherTree& t, const std::string& folder,
                                      const char* mode,
                                      const std::map<std::string, std::string>& extra = {}) {
  MakeLauncherTree(t);
  std::map<std::string, std::string> env = VariantEnv(t.unit, mode);
  env.insert(extra.begin(), extra.end());
  return e2e::RunProgram(t.tree.program.string(), folder, e2e::BareEnvironment(env), kBoundMs);
}

// A variant started until it says "ready"; null, and what it said before
// it ended in *early, where it did not.
inline std::unique_ptr<e2e::Program> StartUntilReady(
    const fs::path& program, const std::map<std::string, std::string>& env,
    const std::vector<std::string>& args, e2e::RunResult* early) {
  auto running = std::make_unique<e2e::Program>();
  if (!running->Start(program.string(), "/", e2e::BareEnvironment(env), args)) return nullptr;
  if (running->WaitForOut("kv-variant: ready\n", kBoundMs)) return running;
  *early = running->Finish(kBoundMs);
  return nullptr;
}

// An X server of its own (Xvfb) for a test: it picks a display number
// nothing uses and says it once it accepts connections. It keeps running
// as it is when its last client leaves (-noreset): an X server otherwise
// resets then, and refuses a client that connects during the reset, as
// the next case of a test that keeps one server for several programs does.
class VirtualDisplay {
 public:
  static bool Available() { return !Path().empty(); }
  bool Start() {
    if (!server_.Start(Path(), "/", e2e::BareEnvironment({}),
                       {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0",
                        "1600x1000x24"}) ||
        !server_.WaitForOut("\n", kBoundMs)) {
      return false;
    }
    const std::string& out = server_.Out();
    name_ = ":" + out.substr(0, out.find('\n'));
    return true;
  }
  const std::string& Name() const { return name_; }
  // Ends the server, as a session's end or a restart of the X server ends
  // it, and waits for it to be gone.
  void End() {
    server_.Signal(SIGTERM);
    server_.Finish(kBoundMs);
  }

 private:
  static std::string Path() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t start = 0; start <= dirs.size();) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      const fs::path candidate = fs::path(dirs.substr(start, end - start)) / "Xvfb";
      if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
      start = end + 1;
    }
    return {};
  }
  e2e::Program server_;
  std::string name_;
};

// Whether a program could take the unit now (see UnitLock).
inline bool UnitFree(const fs::path& unit) {
  const int fd = ::open(unit.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace e2e
