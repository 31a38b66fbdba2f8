#include "launcher/update_window.h"

#include <gtest/gtest.h>

#include "launcher/launcher_test_support.h"
#include "launcher/update_status.h"
#include "ui/image_table.h"
#include "platform/window/app.h"
#include "platform/window/main_window.h"
#include "tests/support/recording_canvas.h"

namespace {

std::u16string Percent(int value) {
  std::string s = std::to_string(value) + " %";
  return std::u16string(s.begin(), s.end());
}

int g_threadStarts = 0;
int g_ends = 0;
std::string g_events;  // D drag, S update started, E program ended
void CountStart() {
  ++g_threadStarts;
  g_events += 'S';
}
void CountEnd() {
  ++g_ends;
  g_events += 'E';
}
bool RecordDrag() {
  g_events += 'D';
  return true;
}

class UpdateWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUpdateWindowState();
    g_threadStarts = 0;
    g_ends = 0;
    g_events.clear();
    savedStart_ = g_StartUpdateThreads;
    savedEnd_ = g_EndUpdaterProgram;
    savedDrag_ = g_StartUpdaterDrag;
    g_StartUpdateThreads = CountStart;
    g_EndUpdaterProgram = CountEnd;
    g_StartUpdaterDrag = RecordDrag;
    g_UpdaterBackBufferDC = &canvas_;
  }
  void TearDown() override {
    g_StartUpdateThreads = savedStart_;
    g_EndUpdaterProgram = savedEnd_;
    g_StartUpdaterDrag = savedDrag_;
    g_UpdaterBackBufferDC = nullptr;
    ResetUpdateWindowState();
  }
  // The one line of text the window shows.
  std::u16string ShownText() {
    canvas_.Clear();
    PaintUpdateWindow();
    std::vector<DrawOp> texts = canvas_.Texts();
    EXPECT_EQ(texts.size(), 1u);
    if (texts.empty()) return u"";
    EXPECT_EQ(texts[0].left, 200);
    EXPECT_EQ(texts[0].top, 115);
    EXPECT_EQ(texts[0].style.height, 24);
    EXPECT_EQ(texts[0].style.width, 12);
    EXPECT_EQ(texts[0].style.face, u"Arial");
    EXPECT_EQ(texts[0].style.alignment, 6u);
    EXPECT_EQ(texts[0].style.weight, 800);
    return texts[0].text;
  }

  RecordingCanvas canvas_;
  void (*savedStart_)() = nullptr;
  void (*savedEnd_)() = nullptr;
  bool (*savedDrag_)() = nullptr;
};

struct StatusCase {
  int code;
  intptr_t value;
  const char16_t* text;  // null: the text stays as it was
  int outcome;           // 0 none, 1 success, 2 failure
  int bar;               // bar position afterwards (it was 40)
  int progress;          // g_ProgressValue afterwards (it was 40)
};

TEST_F(UpdateWindow, StatusTable) {
  const StatusCase cases[] = {
      {1, 0, u"update error [ 0 ]", 2, 0, 40},
      {2, 0, u"update error [ 1 ]", 2, 0, 40},
      {3, 0, u"update error [ 2 ]", 2, 0, 40},
      {4, 0, u"Read the serial number error", 2, 0, 40},
      {5, 0, u"apply for update firmware error", 2, 0, 40},
      {6, 0, u"Open Firmware fail!", 2, 0, 40},
      {7, 0, u"Open device fail", 2, 0, 40},
      {8, 0, u"Send data to device fail", 2, 0, 40},
      {9, 0, u"MCU returned timeout", 2, 0, 40},
      {10, 0, u"Update Successful", 1, 40, 40},
      {11, 77, nullptr, 0, 77, 77},
      {11, 100, nullptr, 0, 100, 100},
      {11, 0, nullptr, 0, 0, 0},
      {11, 101, nullptr, 0, 40, 40},
      {11, -1, nullptr, 0, 40, 40},
      {12, 3, u"update error [ 3 ]", 2, 0, 40},
      {12, 0, u"update error [ 0 ]", 2, 0, 40},
      {13, 5, nullptr, 2, 0, 40},
      {0, 0, nullptr, 2, 0, 40},
  };
  for (const StatusCase& c : cases) {
    ResetUpdateWindowState();
    g_UpdateStarted = 1;
    g_UpdateIdle = 0;
    g_StatusText = u"before";
    ShowUpdateStatus(StatusProgress, 40);
    ShowUpdateStatus(c.code, c.value);
    SCOPED_TRACE(::testing::Message() << "code " << c.code << " value " << c.value);
    EXPECT_EQ(g_StatusText, c.text ? std::u16string(c.text) : u"before");
    EXPECT_EQ(g_UpdateOutcome, c.outcome);
    EXPECT_EQ(g_UpdateIdle, c.outcome == 0 ? 0 : 1);
    EXPECT_EQ(g_ProgressBarPosition, c.bar);
    EXPECT_EQ(g_ProgressValue, c.progress);
    if (c.outcome != 0) {
      EXPECT_EQ(ShownText(), g_StatusText);
    } else {
      EXPECT_EQ(ShownText(), Percent(c.progress));
    }
  }
}

TEST_F(UpdateWindow, ButtonRectanglesIncludeTheirEdges) {
  struct Case {
    int x, y, hover;
  };
  const Case cases[] = {{160, 153, 1}, {241, 179, 1}, {242, 179, 0}, {159, 160, 0},
                        {200, 180, 0}, {385, 2, 2},   {396, 15, 2},  {397, 10, 0},
                        {390, 16, 0},  {0, 0, 0}};
  for (const Case& c : cases) {
    OnUpdateMouseMove(c.x, c.y);
    EXPECT_EQ(g_HoverButton, c.hover) << c.x << "," << c.y;
  }
}

TEST_F(UpdateWindow, UpdateButtonStartsOnceAndEndsAfterSuccess) {
  OnUpdateLButtonDown(242, 179);  // beside the button
  EXPECT_EQ(g_threadStarts, 0);
  OnUpdateLButtonDown(241, 179);
  EXPECT_EQ(g_threadStarts, 1);
  EXPECT_EQ(g_UpdateStarted, 1);
  EXPECT_EQ(g_UpdateIdle, 0);
  OnUpdateLButtonDown(200, 160);  // again while running
  OnUpdateLButtonDown(390, 8);    // close while running
  EXPECT_EQ(g_threadStarts, 1);
  EXPECT_EQ(g_ends, 0);
  ShowUpdateStatus(StatusUpdateSuccessful, 0);
  OnUpdateLButtonDown(200, 160);
  EXPECT_EQ(g_ends, 1);
  EXPECT_EQ(g_threadStarts, 1);
}

// Every press first hands the window to the move loop, so the picture
// drags it; the press then acts where it began.
TEST_F(UpdateWindow, PressDragsTheWindowThenActs) {
  struct Case {
    const char* name;
    int outcome;  // g_UpdateOutcome before the press (0 ready, 1, 2)
    int x, y;
    const char* events;
  };
  const Case cases[] = {
      {"update button, ready", 0, 160, 153, "DS"},
      {"update button corner", 0, 241, 179, "DS"},
      {"picture", 0, 242, 179, "D"},
      {"close button, ready", 0, 385, 2, "DE"},
      {"update button, succeeded", 1, 200, 160, "DE"},
      {"update button, failed", 2, 200, 160, "D"},
      {"picture, failed", 2, 10, 190, "D"},
  };
  for (const Case& c : cases) {
    ResetUpdateWindowState();
    g_events.clear();
    if (c.outcome != 0) {
      g_UpdateStarted = 1;
      g_UpdateOutcome = static_cast<uint8_t>(c.outcome);
    }
    OnUpdateWindowPress(c.x, c.y);
    EXPECT_EQ(g_events, c.events) << c.name;
  }
}

TEST_F(UpdateWindow, AfterAFailureOnlyCloseActs) {
  OnUpdateLButtonDown(200, 160);
  ShowUpdateStatus(StatusSectionError, 2);
  OnUpdateLButtonDown(200, 160);
  EXPECT_EQ(g_threadStarts, 1);
  EXPECT_EQ(g_ends, 0);
  OnUpdateLButtonDown(396, 15);
  EXPECT_EQ(g_ends, 1);
}

TEST_F(UpdateWindow, CloseButtonEndsWhenReady) {
  OnUpdateLButtonDown(385, 2);
  EXPECT_EQ(g_ends, 1);
  EXPECT_EQ(g_threadStarts, 0);
}

// The window in each of its states, reached as the program reaches them
// (the press on the update button, the status messages the update sends,
// the pointer's place), and the picture each shows: which picture stands
// on the update button, whether the close button's hover picture shows,
// and the one line of text. The greyed START while the update runs, at
// 100 % too (the last block's acknowledgement and the end are still to
// come), and after any failure; the 100 % readout only once the update
// succeeded. The close button's hover picture only while a press closes.
TEST_F(UpdateWindow, EachStateShowsItsPicture) {
  constexpr uint32_t kBackground = 0xFF336699, kGreyStart = 0xFF808080, kReadout = 0xFF00C000,
                     kCloseHover = 0xFFE01010;
  const std::vector<uint32_t> back(kUpdaterWidth * kUpdaterHeight, kBackground);
  const std::vector<uint32_t> grey(81 * 26, kGreyStart), readout(80 * 25, kReadout),
      close(11 * 13, kCloseHover);
  g_UpdaterImages[0] = platform::Image::FromArgb(kUpdaterWidth, kUpdaterHeight, back.data(), false);
  g_UpdaterImages[1] = platform::Image::FromArgb(81, 26, grey.data(), true);
  g_UpdaterImages[2] = platform::Image::FromArgb(80, 25, readout.data(), true);
  g_UpdaterImages[3] = platform::Image::FromArgb(11, 13, close.data(), true);
  for (int i = 1; i < 4; ++i) platform::PremultiplyAlpha(g_UpdaterImages[i]);
  enum Pointer { Away, OnUpdate, OnClose };
  struct Status {
    int code;
    intptr_t value;
  };
  struct Case {
    const char* name;
    bool pressed;                  // the update button pressed (the update started)
    std::vector<Status> statuses;  // after the press
    Pointer pointer;
    uint32_t button;  // what the update button shows
    bool closeHover;
    std::u16string text;
  };
  const Case cases[] = {
      {"ready", false, {}, Away, kBackground, false, u"Ready To Update"},
      {"ready, pointer on update", false, {}, OnUpdate, kBackground, false, u"Ready To Update"},
      {"ready, pointer on close", false, {}, OnClose, kBackground, true, u"Ready To Update"},
      {"started", true, {}, OnUpdate, kGreyStart, false, u"0 %"},
      {"running", true, {{StatusProgress, 42}}, Away, kGreyStart, false, u"42 %"},
      {"running, pointer on close", true, {{StatusProgress, 42}}, OnClose, kGreyStart, false, u"42 %"},
      {"running at 100 %", true, {{StatusProgress, 100}}, OnUpdate, kGreyStart, false, u"100 %"},
      {"running at 100 %, pointer on close", true, {{StatusProgress, 100}}, OnClose, kGreyStart, false,
       u"100 %"},
      {"succeeded", true, {{StatusProgress, 100}, {StatusUpdateSuccessful, 0}}, OnUpdate, kReadout, false,
       u"Update Successful"},
      {"succeeded, pointer on close", true, {{StatusProgress, 100}, {StatusUpdateSuccessful, 0}}, OnClose,
       kReadout, true, u"Update Successful"},
      {"failed at 40 %", true, {{StatusProgress, 40}, {StatusSendFail, 0}}, Away, kGreyStart, false,
       u"Send data to device fail"},
      {"failed at 30 %, pointer on close", true, {{StatusProgress, 30}, {StatusMcuTimeout, 0}}, OnClose,
       kGreyStart, true, u"MCU returned timeout"},
      {"last block unanswered", true, {{StatusProgress, 100}, {StatusSectionError, 0}}, OnUpdate,
       kGreyStart, false, u"update error [ 0 ]"},
      {"timeout at 100 %, pointer on close", true, {{StatusProgress, 100}, {StatusMcuTimeout, 0}}, OnClose,
       kGreyStart, true, u"MCU returned timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetUpdateWindowState();
    if (c.pressed) OnUpdateLButtonDown(200, 165);
    for (const Status& s : c.statuses) ShowUpdateStatus(s.code, s.value);
    if (c.pointer == OnUpdate) OnUpdateMouseMove(200, 165);
    if (c.pointer == OnClose) OnUpdateMouseMove(390, 8);
    platform::ImageCanvas shot(kUpdaterWidth, kUpdaterHeight);
    g_UpdaterBackBufferDC = &shot;
    PaintUpdateWindow();
    g_UpdaterBackBufferDC = &canvas_;
    // Inside both button pictures' places, and beside them.
    EXPECT_EQ(shot.Pixel(200, 166), c.button);
    EXPECT_EQ(shot.Pixel(170, 160), c.button);
    EXPECT_EQ(shot.Pixel(150, 166), kBackground);
    EXPECT_EQ(shot.Pixel(390, 8), c.closeHover ? kCloseHover : kBackground);
    EXPECT_EQ(ShownText(), c.text);
  }
  for (platform::Image& image : g_UpdaterImages) image = platform::Image();
}

TEST_F(UpdateWindow, ProgressBarFillFollowsThePosition) {
  auto filledWidth = [&]() {
    canvas_.Clear();
    PaintUpdateWindow();
    std::vector<DrawOp> fills = canvas_.OfKind(DrawOpKind::Fill);
    EXPECT_EQ(fills.size() >= 2, true);
    // Frame, background, then the filled part when there is one.
    return fills.size() == 3 ? fills[2].right - fills[2].left : 0;
  };
  ShowUpdateStatus(StatusProgress, 0);
  EXPECT_EQ(filledWidth(), 0);
  ShowUpdateStatus(StatusProgress, 50);
  EXPECT_EQ(filledWidth(), 335 / 2);
  ShowUpdateStatus(StatusProgress, 100);
  EXPECT_EQ(filledWidth(), 335);
  ShowUpdateStatus(StatusMcuTimeout, 0);
  EXPECT_EQ(filledWidth(), 0);
}

// The images come from img/ beside the launcher, not from the folder it
// was started from (which holds other pictures here); the PNGs are
// premultiplied, the JPEG background is not; a missing file leaves its
// slot empty and is named.
TEST_F(UpdateWindow, ImagesLoadFromTheProgramsFolder) {
  ScratchDir started("kv_updater_started");
  std::filesystem::create_directories(started.Path() / "img");
  std::vector<uint32_t> decoy(401 * 201, 0xFF000000);
  ASSERT_TRUE(platform::SaveImage(platform::Image::FromArgb(401, 201, decoy.data(), false),
                                  (started.Path() / "img/0.jpg").string()));
  ASSERT_TRUE(platform::SaveImage(platform::Image::FromArgb(401, 201, decoy.data(), false),
                                  (started.Path() / "img/3.png").string()));
  started.Enter();
  ScratchDir dir("kv_updater_images");
  std::filesystem::create_directories(dir.Path() / "img");
  const std::string img = (dir.Path() / "img").string() + "/";
  EXPECT_EQ(PictureFolder(), img);
  std::vector<uint32_t> back(401 * 201, 0xFF336699);
  ASSERT_TRUE(platform::SaveImage(platform::Image::FromArgb(401, 201, back.data(), false),
                                  img + "0.jpg"));
  std::vector<uint32_t> button(81 * 26, 0x80FF0000);
  ASSERT_TRUE(platform::SaveImage(platform::Image::FromArgb(81, 26, button.data(), true),
                                  img + "1.png"));
  ASSERT_TRUE(platform::SaveImage(platform::Image::FromArgb(81, 26, button.data(), true),
                                  img + "2.png"));
  std::string missing;
  EXPECT_FALSE(LoadUpdaterImages(&missing));
  EXPECT_EQ(missing, "3.png");
  EXPECT_EQ(g_UpdaterImages[0].Width(), 401);
  // The launcher's background, not the dark one where it was started.
  const uint32_t p = g_UpdaterImages[0].Pixel(200, 100);
  EXPECT_GT((p >> 16) & 0xFF, 0x20u);
  EXPECT_GT(p & 0xFF, 0x80u);
  EXPECT_FALSE(g_UpdaterImages[0].Premultiplied());
  EXPECT_FALSE(g_UpdaterImages[0].HasAlpha());
  for (int i : {1, 2}) {
    EXPECT_EQ(g_UpdaterImages[i].Width(), 81) << i;
    EXPECT_TRUE(g_UpdaterImages[i].Premultiplied()) << i;
    EXPECT_EQ(g_UpdaterImages[i].Pixel(3, 3), platform::PremultiplyPixel(0x80FF0000)) << i;
  }
  EXPECT_TRUE(g_UpdaterImages[3].Empty());
  for (platform::Image& image : g_UpdaterImages) image = platform::Image();
}

// The window on the window system: its size, a status posted from another
// thread, the picture it presents, and the end through the update button.
TEST_F(UpdateWindow, RunsUntilTheButtonEndsIt) {
  g_EndUpdaterProgram = savedEnd_;
  static int s_width = 0, s_height = 0;
  static uint32_t s_barPixel = 0, s_emptyPixel = 0;
  static int s_outcome = -1;
  g_StartUpdaterDrag = savedDrag_;
  static bool s_frameless = false, s_visible = false;
  platform::PostToUi([] {
    platform::GetClientSize(&s_width, &s_height);
    s_frameless = platform::MainWindowFrameless();
    s_visible = platform::MainWindowVisible();
    g_UpdateStarted = 1;  // as if the update had been started
    g_UpdateIdle = 0;
    std::thread([] {
      PostUpdateStatus(StatusProgress, 50);
      PostUpdateStatus(StatusUpdateSuccessful, 0);
    }).join();
    platform::PostToUi([] {
      s_outcome = g_UpdateOutcome;
      platform::ImageCanvas shot(kUpdaterWidth, kUpdaterHeight);
      if (platform::GrabMainWindow(shot)) {
        s_barPixel = shot.Pixel(40, 80);
        s_emptyPixel = shot.Pixel(360, 80);
      }
      OnUpdateWindowPress(200, 160);
    });
  });
  ASSERT_TRUE(RunUpdateWindow());
  EXPECT_EQ(s_width, 401);
  EXPECT_EQ(s_height, 201);
  EXPECT_TRUE(s_frameless);
  EXPECT_TRUE(s_visible);
  EXPECT_EQ(s_outcome, 1);
  EXPECT_EQ(s_barPixel, 0xFF06B025u);
  EXPECT_EQ(s_emptyPixel, 0xFFE6E6E6u);
  EXPECT_FALSE(platform::MainWindowExists());
  EXPECT_EQ(g_UpdaterBackBufferBitmap, nullptr);
}

}  // namespace
