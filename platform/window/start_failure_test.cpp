// What a program says when it cannot start: the cause of a missing display,
// read from the environment, and a box as one line of standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/fs/program_folder.h"
#include "platform/window/app.h"
#include "platform/window/message_box.h"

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

TEST(NoDisplay, TheCauseNamesWhatIsMissingOrWhichDisplayFailed) {
  const std::string tail = ": set DISPLAY or WAYLAND_DISPLAY to a running display, or start it "
                           "from a desktop";
  struct Case {
    const char* platformName;
    const char* x11;
    const char* wayland;
    std::string cause;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr,
       "no X11 or Wayland display: set DISPLAY or WAYLAND_DISPLAY, or start it from a desktop"},
      {nullptr, "", "",
       "no X11 or Wayland display: set DISPLAY or WAYLAND_DISPLAY, or start it from a desktop"},
      {"xcb", nullptr, nullptr,
       "no X11 or Wayland display: set DISPLAY or WAYLAND_DISPLAY, or start it from a desktop"},
      {nullptr, ":7", nullptr, "the X11 display \":7\" could not be opened" + tail},
      {nullptr, nullptr, "wayland-1", "the Wayland display \"wayland-1\" could not be opened" + tail},
      {"wayland", ":7", "wayland-1",
       "neither the X11 display \":7\" nor the Wayland display \"wayland-1\" could be opened" + tail},
      {"vnc", ":7", nullptr,
       "the display platform \"vnc\" named by QT_QPA_PLATFORM could not be started: unset "
       "QT_QPA_PLATFORM, or start it from a desktop"},
  };
  for (const Case& c : cases) {
    DisplayEnv env(c.platformName, c.x11, c.wayland);
    EXPECT_EQ(platform::NoDisplayCause(), c.cause)
        << (c.platformName ? c.platformName : "-") << " " << (c.x11 ? c.x11 : "-") << " "
        << (c.wayland ? c.wayland : "-");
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

}  // namespace
