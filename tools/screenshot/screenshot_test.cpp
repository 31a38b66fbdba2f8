// Runs kv_screenshot offscreen and checks the picture it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/window/image.h"

namespace {

struct Shot {
  const char* name;
  const char* args;
};

TEST(ScreenshotToolTest, WritesAFullSizePictureOfTheEditor) {
  const Shot shots[] = {{"main", ""}, {"delay_system", "--module DELAY --view system"}};
  for (const Shot& shot : shots) {
    std::string out = std::string(KV_SCREENSHOT_OUT) + "_" + shot.name + ".png";
    std::remove(out.c_str());
    std::string command = std::string("QT_QPA_PLATFORM=offscreen ") + KV_SCREENSHOT_TOOL +
                          " --timeout 240 -o " + out + " " + shot.args;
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
  std::string dir = std::string(KV_SCREENSHOT_OUT) + "_all";
  std::string command = std::string("rm -rf ") + dir + " && QT_QPA_PLATFORM=offscreen " +
                        KV_SCREENSHOT_TOOL + " --timeout 240 --all " + dir;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : {"main", "module_synth", "module_dsod", "module_fxloop", "module_vol",
                           "page_system", "page_ctrl", "page_globaleq", "page_exp", "page_midi",
                           "page_looper", "page_models"}) {
    platform::Image image = platform::LoadImage(dir + "/" + name + ".png");
    EXPECT_EQ(image.Width(), 1232) << name;
    EXPECT_EQ(image.Height(), 778) << name;
  }
}

TEST(ScreenshotToolTest, RejectsUnknownOptions) {
  for (const char* args : {"--module NOSUCH", "--view nowhere", "--frobnicate"}) {
    std::string command = std::string("QT_QPA_PLATFORM=offscreen ") + KV_SCREENSHOT_TOOL + " " +
                          args + " 2>/dev/null";
    int status = std::system(command.c_str());
    EXPECT_NE(status, 0) << args;
  }
}

}  // namespace
