// How a program ends while it runs when the display goes away or a library
// ends the process: the line it says, and an end that destroys nothing
// under the threads that still run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/window/app.h"

namespace {

// Sets one variable for the life of the object, then puts it back.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvVar() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// What Qt 6 says when the connection to the display breaks while the
// program runs: its X11 plugin when it finds the connection broken, and
// its handler of the X library's fatal error; its Wayland plugin.
TEST(DisplayLost, TheLineNamesTheDisplayThatWasLost) {
  struct Case {
    const char* x11;
    const char* wayland;
    const char* qtSaid;
    std::string cause;
  };
  const std::string todo = " was lost: start it again from a desktop";
  const Case cases[] = {
      {":7", nullptr, "The X11 connection broke (error 1). Did the X11 server die?",
       "the connection to the X11 display \":7\"" + todo},
      {":7", "wayland-1", "The X11 connection broke: I/O error (code 1)",
       "the connection to the X11 display \":7\"" + todo},
      {nullptr, nullptr, "The X11 connection broke (error 1). Did the X11 server die?",
       "the connection to the X11 display" + todo},
      {":7", "wayland-1", "The Wayland connection broke. Did the Wayland compositor die?",
       "the connection to the Wayland display \"wayland-1\"" + todo},
      {nullptr, nullptr,
       "The Wayland connection experienced a fatal error (Protocol error)",
       "the connection to the Wayland display" + todo},
      // Anything else Qt says is not the end.
      {":7", nullptr, "qt.qpa.xcb: QXcbConnection: XCB error: 3 (BadWindow)", ""},
      {":7", nullptr, "could not connect to display :7", ""},
      {":7", nullptr, "", ""},
  };
  for (const Case& c : cases) {
    EnvVar x11("DISPLAY", c.x11);
    EnvVar wayland("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(platform::DisplayLostCause(c.qtSaid), c.cause) << c.qtSaid;
  }
}

// A thread of the program, started after the application, whose object is
// made with the program's other static objects, before the application: a
// std::thread still joinable when exit() destroys it ends the process with
// std::terminate (SIGABRT).
std::thread g_StillRunning;

// exit() called from inside the running program (as Qt's X11 plugin calls
// it) while a thread of the program runs: the process ends with the status
// exit() was given, by no signal.
TEST(ExitWhileRunning, EndsWithItsStatusAndDestroysNothingUnderRunningThreads) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_TRUE(platform::ApplicationExists());
  EXPECT_EXIT(
      {
        g_StillRunning = std::thread([] {
          for (;;) ::pause();
        });
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
}

// A write to a connection whose other end has gone (the X server's, when
// it ends while the program paints) fails, and the program goes on to say
// why it ends, instead of being ended by SIGPIPE.
TEST(ExitWhileRunning, AWriteToAConnectionWhoseOtherEndHasGoneFails) {
  ASSERT_TRUE(platform::ApplicationExists());
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  errno = 0;
  const char byte = 'x';
  EXPECT_EQ(::write(ends[1], &byte, 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(ends[1]);
}

}  // namespace
