// Runs kv_screenshot offscreen and checks the picture it writes, each test
// into a fresh folder of its own (so that two runs of the suite at once, in
// one build tree, never write or delete each other's pictures).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <sys/wait.h>

#include <QImage>

#include "platform/window/image.h"
#include "tests/support/file_test_support.h"
#include "tools/artgen/launcher_art_reader.h"

namespace {

struct Shot {
  const char* name;
  const char* args;
};

// text as one word of a shell command, whatever it holds (a build folder
// whose path has spaces among them).
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The tool, as the start of a shell command.
std::string Tool() { return "QT_QPA_PLATFORM=offscreen " + Quoted(KV_SCREENSHOT_TOOL); }

TEST(ScreenshotToolTest, WritesAFullSizePictureOfTheEditor) {
  const Shot shots[] = {{"main", ""}, {"delay_system", "--module DELAY --view system"}};
  ScratchFolder dir;
  for (const Shot& shot : shots) {
    std::string out = dir.Path(std::string(shot.name) + ".png");
    std::string command = Tool() + " --timeout 240 -o " + Quoted(out) + " " + shot.args;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    platform::Image image = platform::LoadImage(out);
    ASSERT_FALSE(image.Empty()) << out;
    EXPECT_EQ(image.Width(), 1232);
    EXPECT_EQ(image.Height(), 778);
    // Not one flat colour: sample a grid and count the colours seen.
    std::set<uint32_t> colours;
    for (int y = 0; y < 778; y += 7) {
      for (int x = 0; x < 1232; x += 7) colours.insert(image.Pixel(x, y) & 0xFFFFFFu);
    }
    EXPECT_GT(colours.size(), 8u) << out;
  }
}

TEST(ScreenshotToolTest, AllWritesOnePicturePerModuleAndPage) {
  ScratchFolder scratch;
  const std::string dir = scratch.Path("all");
  std::string command = Tool() + " --timeout 240 --all " + Quoted(dir);
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : {"main", "module_synth", "module_dsod", "module_fxloop", "module_vol",
                           "page_system", "page_ctrl", "page_globaleq", "page_exp", "page_midi",
                           "page_looper", "page_models"}) {
    platform::Image image = platform::LoadImage(dir + "/" + name + ".png");
    EXPECT_EQ(image.Width(), 1232) << name;
    EXPECT_EQ(image.Height(), 778) << name;
  }
}

// The update window in each state, drawn by the launcher's own window code
// over the generated pictures: what its update button says (the 100 %
// readout only once the update succeeded, not while it still runs at
// 100 %), and whether the close button's hover picture shows (only while a
// press would close).
TEST(ScreenshotToolTest, UpdateWindowSaysWhatIsTrueInEveryState) {
  ScratchFolder scratch;
  const std::string dir = scratch.Path("updater");
  std::string command = Tool() + " --updater " + Quoted(dir);
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const LauncherButtonLook start{"START", "ready"}, unavailable{"START", "unavailable"},
      readout{"100_%", "readout"};
  struct State {
    const char* file;
    LauncherButtonLook button;
    bool closeHover;
  };
  const State states[] = {
      {"update_ready", start, false},
      {"update_ready_close_hover", start, true},
      {"update_running", unavailable, false},
      {"update_running_close_hover", unavailable, false},
      {"update_running_100", unavailable, false},
      {"update_succeeded", readout, false},
      {"update_failed", unavailable, false},
      {"update_failed_close_hover", unavailable, true},
      {"update_failed_100", unavailable, false},
  };
  for (const State& s : states) {
    QImage window(QString::fromStdString(dir + "/" + s.file + ".png"));
    ASSERT_EQ(window.size(), QSize(401, 201)) << s.file;
    const LauncherButtonReading r = ReadLauncherButton(window);
    EXPECT_EQ(r.look, s.button) << s.file;
    EXPECT_LT(r.distance, 8.0) << s.file;
    // The hover picture's red beside its cross.
    const QRgb p = window.pixel(386, 8);
    const bool red = qRed(p) > 180 && qGreen(p) < 120 && qBlue(p) < 120;
    EXPECT_EQ(red, s.closeHover) << s.file;
  }
}

TEST(ScreenshotToolTest, RejectsUnknownOptions) {
  for (const char* args : {"--module NOSUCH", "--view nowhere", "--frobnicate"}) {
    std::string command = Tool() + " " + args + " 2>/dev/null";
    int status = std::system(command.c_str());
    // Refused by the tool itself: a status of its own, not the shell's
    // "not found" (127).
    ASSERT_TRUE(WIFEXITED(status)) << args;
    EXPECT_NE(WEXITSTATUS(status), 0) << args;
    EXPECT_NE(WEXITSTATUS(status), 127) << args;
  }
}

}  // namespace
