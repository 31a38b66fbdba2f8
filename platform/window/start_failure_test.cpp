// What a program says when it cannot start: the cause of a missing display,
// from what Qt said and the environment, and a box as one line of standard
// error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QtGlobal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/fs/program_folder.h"
#include "platform/window/app.h"
#include "platform/window/message_box.h"
#include "tests/e2e/program_run.h"

namespace {

// Sets the three variables for the life of the object, then puts them back.
class DisplayEnv {
 public:
  DisplayEnv(const char* platformName, const char* x11, const char* wayland) {
    Set("QT_QPA_PLATFORM", platformName);
    Set("DISPLAY", x11);
    Set("WAYLAND_DISPLAY", wayland);
  }
  ~DisplayEnv() {
    for (const auto& [name, value] : saved_) {
      if (value.first) {
        setenv(name.c_str(), value.second.c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_[name] = {old != nullptr, old ? old : ""};
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::map<std::string, std::pair<bool, std::string>> saved_;
};

// What Qt 6 says as it fails to start (as the program holds it: one line
// each, "category: text").
const std::string kNoPlatform =
    "This application failed to start because no Qt platform plugin could be initialized. "
    "Reinstalling the application may fix this problem. Available platform plugins are: "
    "minimal, offscreen, xcb.";
std::string X11Unreachable(const std::string& display) {
  return "qt.qpa.xcb: could not connect to display " + display;
}
const std::string kX11NotStarted =
    "qt.qpa.plugin: Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.";
const std::string kWaylandUnreachable = "Failed to create wl_display (No such file or directory)";
const std::string kWaylandNotStarted =
    "qt.qpa.plugin: Could not load the Qt platform plugin \"wayland\" in \"\" even though it was "
    "found.";
const std::string kWaylandMissing =
    "qt.qpa.plugin: Could not find the Qt platform plugin \"wayland\" in \"\"";

TEST(NoDisplay, TheCauseNamesWhatIsMissingOrWhichDisplayFailed) {
  const std::string tail = ": set DISPLAY or WAYLAND_DISPLAY to a running display, or start it "
                           "from a desktop";
  struct Case {
    const char* platformName;
    const char* x11;
    const char* wayland;
    std::vector<std::string> qtSaid;
    std::string cause;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, {X11Unreachable(""), kX11NotStarted, kNoPlatform},
       "no X11 or Wayland display: set DISPLAY or WAYLAND_DISPLAY, or start it from a desktop"},
      {nullptr, "", "", {X11Unreachable(""), kX11NotStarted, kNoPlatform},
       "no X11 or Wayland display: set DISPLAY or WAYLAND_DISPLAY, or start it from a desktop"},
      {"xcb", nullptr, nullptr, {X11Unreachable(""), kX11NotStarted, kNoPlatform},
       "no X11 or Wayland display: set DISPLAY or WAYLAND_DISPLAY, or start it from a desktop"},
      {nullptr, ":7", nullptr, {X11Unreachable(":7"), kX11NotStarted, kNoPlatform},
       "the X11 display \":7\" could not be opened" + tail},
      {nullptr, nullptr, "wayland-1",
       {kWaylandUnreachable, kWaylandNotStarted, X11Unreachable(""), kX11NotStarted, kNoPlatform},
       "the Wayland display \"wayland-1\" could not be opened" + tail},
      {nullptr, ":7", "wayland-1",
       {kWaylandUnreachable, kWaylandNotStarted, X11Unreachable(":7"), kX11NotStarted, kNoPlatform},
       "neither the X11 display \":7\" nor the Wayland display \"wayland-1\" could be opened" + tail},
      // Qt tried the Wayland display only.
      {"wayland", ":7", "wayland-1", {kWaylandUnreachable, kWaylandNotStarted, kNoPlatform},
       "the Wayland display \"wayland-1\" could not be opened" + tail},
      // A Wayland display Qt did not try: it has no Wayland plugin, or
      // QT_QPA_PLATFORM leaves it out.
      {nullptr, nullptr, "wayland-1", {kWaylandMissing, X11Unreachable(""), kX11NotStarted, kNoPlatform},
       "no X11 display, and the Wayland display \"wayland-1\" needs Qt's Wayland platform plugin, "
       "which is not installed: set DISPLAY, install Qt's Wayland platform plugin, or start it "
       "from a desktop"},
      {"wayland", nullptr, "wayland-1", {kWaylandMissing, kNoPlatform},
       "the Wayland display \"wayland-1\" needs Qt's Wayland platform plugin, which is not "
       "installed: install Qt's Wayland platform plugin, or start it from a desktop"},
      {"xcb", nullptr, "wayland-1", {X11Unreachable(""), kX11NotStarted, kNoPlatform},
       "no X11 display, and QT_QPA_PLATFORM=\"xcb\" leaves the Wayland display \"wayland-1\" "
       "unused: set DISPLAY, unset QT_QPA_PLATFORM, or start it from a desktop"},
      // An X11 display QT_QPA_PLATFORM leaves out.
      {"wayland", ":7", nullptr, {kWaylandMissing, kNoPlatform},
       "QT_QPA_PLATFORM=\"wayland\" leaves the X11 display \":7\" unused: unset QT_QPA_PLATFORM, "
       "or start it from a desktop"},
      {"wayland", ":7", nullptr, {kWaylandUnreachable, kWaylandNotStarted, kNoPlatform},
       "QT_QPA_PLATFORM=\"wayland\" leaves the X11 display \":7\" unused: unset QT_QPA_PLATFORM, "
       "or start it from a desktop"},
      {"wayland", ":7", "wayland-1", {kWaylandMissing, kNoPlatform},
       "QT_QPA_PLATFORM=\"wayland\" leaves the X11 display \":7\" unused: unset QT_QPA_PLATFORM, "
       "or start it from a desktop"},
      {"vnc", ":7", nullptr, {kNoPlatform},
       "the display platform \"vnc\" named by QT_QPA_PLATFORM could not be started: unset "
       "QT_QPA_PLATFORM, or start it from a desktop"},
      // Not a matter of the display: the X11 plugin did not start before it
      // tried the display, or Qt ended for another reason.
      {"xcb", ":7", nullptr, {kX11NotStarted, kNoPlatform}, ""},
      {nullptr, ":7", nullptr, {kWaylandNotStarted, X11Unreachable(":7"), kX11NotStarted, kNoPlatform},
       ""},
      {nullptr, ":7", nullptr, {"Could not find DRM device!"}, ""},
  };
  for (const Case& c : cases) {
    DisplayEnv env(c.platformName, c.x11, c.wayland);
    std::string said;
    for (const std::string& line : c.qtSaid) said += "\n  " + line;
    EXPECT_EQ(platform::NoDisplayCause(c.qtSaid), c.cause)
        << (c.platformName ? c.platformName : "-") << " " << (c.x11 ? c.x11 : "-") << " "
        << (c.wayland ? c.wayland : "-") << said;
  }
}

TEST(NoticeLine, IsOneLineWithTheProgramAndTheCaption) {
  EXPECT_EQ(platform::NoticeLine(u"Device disconnected!\r\nPlease check your device.", u"Notice"),
            platform::ProgramName() + ": Notice: Device disconnected! Please check your device.");
  EXPECT_EQ(platform::NoticeLine(u"a\nb\rc \u00e9", u"Error"),
            platform::ProgramName() + ": Error: a b c \xc3\xa9");
}

// With the application made, a start failure is a box (here answered by the
// script) as well as the line.
TEST(StartFailure, IsABoxWithTheErrorIconWhenThereIsADisplay) {
  platform::ScriptMessageAnswers({});
  platform::ReportStartFailure(u"The pictures are missing.", u"Error");
  const auto shown = platform::TakeShownMessages();
  platform::StopMessageScript();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"The pictures are missing.");
  EXPECT_EQ(shown[0].caption, u"Error");
  EXPECT_EQ(shown[0].kind, platform::MessageOk | platform::MessageIconError);
}

// This test program started again with another environment and no display
// variables: its main() makes the application object before anything else,
// as the two programs do. What it wrote to standard error, line by line,
// and how it ended.
e2e::RunResult StartThisProgramWith(const std::map<std::string, std::string>& env) {
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  e2e::Program program;
  if (!program.Start(self, "/", e2e::BareEnvironment(env), {"--gtest_filter=-*"})) return {};
  return program.Finish(60000);
}

// Qt's words, where the display is not what failed: the X11 platform
// plugin is there but cannot be loaded (a library it needs is broken, as
// when a library it needs is missing), whatever DISPLAY says. Naming the
// display would send the user to the wrong place; the program passes on
// what Qt said, one line each, and ends with status 1.
TEST(NoDisplay, AProgramSaysQtsOwnWordsWhereTheDisplayIsNotWhatFailed) {
  const std::string name = platform::ProgramName();
  const std::string folder = std::filesystem::temp_directory_path() /
                             ("kv_broken_qpa_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Empty: the dynamic loader refuses it.
  std::ofstream(folder + "/libQt6XcbQpa.so." + std::to_string(QT_VERSION_MAJOR)).flush();

  const e2e::RunResult r = StartThisProgramWith(
      {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":4242"}, {"LD_LIBRARY_PATH", folder}});
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(r.exited && !r.signaled) << r.err;
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const std::vector<std::string> lines = r.ErrLines();
  ASSERT_EQ(lines.size(), 2u) << r.err;
  EXPECT_EQ(lines[0], name + ": qt.qpa.plugin: Could not load the Qt platform plugin \"xcb\" in "
                      "\"\" even though it was found.");
  EXPECT_EQ(lines[1].rfind(name + ": This application failed to start because no Qt platform "
                                  "plugin could be initialized. Reinstalling the application "
                                  "may fix this problem. Available platform plugins are: ",
                           0),
            0u)
      << lines[1];
}

// Where the display is what failed, only a display Qt tried is named: with
// QT_QPA_PLATFORM=xcb a Wayland display is not one.
TEST(NoDisplay, AProgramNamesOnlyADisplayQtTried) {
  const std::string name = platform::ProgramName();
  const e2e::RunResult r =
      StartThisProgramWith({{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-1"}});
  EXPECT_TRUE(r.exited && !r.signaled) << r.err;
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.ErrLines(),
            std::vector<std::string>{name + ": no X11 display, and QT_QPA_PLATFORM=\"xcb\" leaves the "
                                            "Wayland display \"wayland-1\" unused: set DISPLAY, "
                                            "unset QT_QPA_PLATFORM, or start it from a desktop"});
}

}  // namespace
