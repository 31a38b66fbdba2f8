#include "platform/window/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/window/app.h"
#include "platform/window/canvas.h"
#include "platform/window/edit_box.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/input_events.h"
#include "platform/window/loading_dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/nested_loop.h"
#include "platform/window/save_preset_dialog.h"
#include "platform/window/qt_internal.h"
#include "platform/window/shell.h"
#include "platform/window/tick.h"
#include "tests/support/dialog_test_support.h"

namespace {

struct Received {
  uint32_t msg;
  uintptr_t w;
  intptr_t l;
};
std::mutex g_mutex;
std::vector<Received> g_received;
std::vector<int> g_timerTicks;
std::vector<intptr_t> g_closes;
constexpr uint32_t kQuitMessage = 0x7FFF;

void OnMessage(uint32_t msg, uintptr_t w, intptr_t l) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_received.push_back({msg, w, l});
  }
  if (msg == kQuitMessage) platform::PostQuit(static_cast<int>(l));
}

void OnTimer(int id) {
  g_timerTicks.push_back(id);
  if (g_timerTicks.size() >= 6) platform::PostQuit(0);
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_received.clear();
    g_timerTicks.clear();
    g_closes.clear();
    platform::WindowHandlers h;
    h.onMessage = OnMessage;
    h.onTimer = OnTimer;
    platform::SetWindowHandlers(h);
    ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
  }
  void TearDown() override {
    platform::DestroyMainWindow();
    platform::DestroyLoadingDialog();
    platform::PumpMessages();
    platform::SetWindowHandlers({});
  }
};

TEST_F(MainWindowTest, ClientAreaHasTheDesignSize) {
  int w = 0, h = 0;
  platform::GetClientSize(&w, &h);
  EXPECT_EQ(w, platform::kDesignWidth);
  EXPECT_EQ(h, platform::kDesignHeight);
  EXPECT_FALSE(platform::MainWindowVisible());
  platform::SetClientSize(2464, 1556);
  platform::GetClientSize(&w, &h);
  EXPECT_EQ(w, 2464);
  EXPECT_EQ(h, 1556);
}

// Dropping and restoring the frame keeps the client size and whether the
// window is shown.
TEST_F(MainWindowTest, FramelessKeepsSizeAndVisibility) {
  struct Case {
    bool shown;
    bool frameless;
  };
  const Case cases[] = {{false, true}, {true, true}, {true, false}, {false, false}, {true, true}};
  platform::SetClientSize(401, 201);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shown " << c.shown << " frameless " << c.frameless);
    platform::ShowMainWindow(c.shown);
    platform::SetMainWindowFrameless(c.frameless);
    EXPECT_EQ(platform::MainWindowFrameless(), c.frameless);
    EXPECT_EQ(platform::MainWindowWidget()->windowFlags().testFlag(Qt::FramelessWindowHint), c.frameless);
    EXPECT_EQ(platform::MainWindowVisible(), c.shown);
    int w = 0, h = 0;
    platform::GetClientSize(&w, &h);
    EXPECT_EQ(w, 401);
    EXPECT_EQ(h, 201);
  }
}

TEST_F(MainWindowTest, FramelessAndDragWithoutAWindowDoNothing) {
  platform::DestroyMainWindow();
  platform::SetMainWindowFrameless(true);
  EXPECT_FALSE(platform::MainWindowFrameless());
  EXPECT_FALSE(platform::StartWindowDrag());
}

// The offscreen window system has no move loop: the drag is refused and
// the window stays where it was.
TEST_F(MainWindowTest, DragThatTheWindowSystemCannotRunIsRefused) {
  platform::SetMainWindowFrameless(true);
  platform::MoveMainWindow(600, 350);
  platform::ShowMainWindow(true);
  EXPECT_FALSE(platform::StartWindowDrag());
  EXPECT_EQ(platform::MainWindowWidget()->pos(), QPoint(600, 350));
}

TEST_F(MainWindowTest, PostsFromManyThreadsArriveInOrderPerThread) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kPerThread; ++i) {
        platform::PostToMainWindow(0x400 + static_cast<uint32_t>(t), static_cast<uintptr_t>(i), t);
        // Loading-dialog steps share the same queue.
        if (i % 50 == 0) platform::StepLoadingDialog();
      }
    });
  }
  for (auto& th : threads) th.join();
  platform::PostToMainWindow(kQuitMessage, 0, 7);
  EXPECT_EQ(platform::RunMessageLoop(), 7);
  ASSERT_EQ(g_received.size(), static_cast<size_t>(kThreads * kPerThread + 1));
  std::vector<int> next(kThreads, 0);
  for (size_t k = 0; k + 1 < g_received.size(); ++k) {
    const Received& r = g_received[k];
    int t = static_cast<int>(r.l);
    ASSERT_EQ(r.msg, 0x400u + static_cast<uint32_t>(t));
    EXPECT_EQ(static_cast<int>(r.w), next[t]) << "thread " << t;
    next[t] = static_cast<int>(r.w) + 1;
  }
  EXPECT_EQ(g_received.back().msg, kQuitMessage);
}

TEST_F(MainWindowTest, PostsAndStepsKeepOneOrder) {
  ASSERT_TRUE(platform::CreateLoadingDialog(u"Waiting", 2060));
  std::vector<int> progressSeen;
  std::thread producer([] {
    for (int i = 0; i < 5; ++i) {
      platform::StepLoadingDialog();
      platform::StepLoadingDialog();
      platform::PostToMainWindow(0x402, static_cast<uintptr_t>(i), 0);
    }
    platform::PostToMainWindow(kQuitMessage, 0, 0);
  });
  producer.join();
  platform::WindowHandlers h;
  static std::vector<int>* seen = nullptr;
  seen = &progressSeen;
  h.onMessage = [](uint32_t msg, uintptr_t, intptr_t) {
    if (msg == kQuitMessage) {
      platform::PostQuit(0);
      return;
    }
    seen->push_back(platform::LoadingDialogProgress());
  };
  platform::SetWindowHandlers(h);
  platform::RunMessageLoop();
  EXPECT_EQ(progressSeen, (std::vector<int>{2, 4, 6, 8, 10}));
}

TEST_F(MainWindowTest, SendBlocksUntilHandledOnTheUiThread) {
  std::atomic<bool> returned{false};
  std::atomic<bool> delivered{false};
  std::thread sender([&] {
    delivered = platform::SendToMainWindow(0x2, 0, 1);
    returned = true;
    platform::PostToMainWindow(kQuitMessage, 0, 0);
  });
  platform::RunMessageLoop();
  sender.join();
  EXPECT_TRUE(returned);
  EXPECT_TRUE(delivered);
  ASSERT_GE(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].msg, 0x2u);
  EXPECT_EQ(g_received[0].l, 1);
}

TEST_F(MainWindowTest, SendAfterWindowDestroyedReturnsAtOnce) {
  platform::DestroyMainWindow();
  std::atomic<bool> delivered{true};
  // The UI thread does not run a loop: it only joins, as the entry point does.
  std::thread sender([&] { delivered = platform::SendToMainWindow(0x2, 0, 1); });
  sender.join();
  EXPECT_FALSE(delivered);
  platform::PumpMessages();
  EXPECT_TRUE(g_received.empty());
}

TEST_F(MainWindowTest, SendWaitingWhenTheLoopEndsIsReleased) {
  // The UI thread quits while a sender waits; it then joins the sender.
  std::atomic<bool> delivered{true};
  platform::PostQuit(0);  // before the loop: ends it at once
  std::thread sender;
  platform::WindowHandlers h;
  platform::SetWindowHandlers(h);  // nothing handles the message meanwhile
  sender = std::thread([&] { delivered = platform::SendToMainWindow(0x2, 0, 1); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(platform::RunMessageLoop(), 0);
  sender.join();  // must not hang
  EXPECT_FALSE(delivered);
  EXPECT_TRUE(g_received.empty());
}

TEST_F(MainWindowTest, PostToGoneWindowIsDropped) {
  platform::PostToMainWindow(0x404, 1, 2);
  platform::DestroyMainWindow();
  platform::PumpMessages();
  EXPECT_TRUE(g_received.empty());
}

TEST_F(MainWindowTest, TimersFireByIdAndStopWhenKilled) {
  platform::SetTimer(1, 5);
  platform::SetTimer(2, 1);
  EXPECT_TRUE(platform::TimerRunning(1));
  std::thread killer([] { platform::KillTimer(2); });  // from another thread
  killer.join();
  platform::RunMessageLoop();
  for (int id : g_timerTicks) EXPECT_TRUE(id == 1 || id == 2);
  EXPECT_FALSE(platform::TimerRunning(2));
  EXPECT_EQ(g_timerTicks.back(), 1);
  platform::KillTimer(1);
  EXPECT_FALSE(platform::TimerRunning(1));
}

TEST_F(MainWindowTest, BusyFlagIsAtomicAndCursorFollows) {
  std::thread t([] { platform::SetBusy(true); });
  t.join();
  EXPECT_TRUE(platform::IsBusy());
  platform::PumpMessages();
  EXPECT_EQ(platform::MainWindowWidget()->cursor().shape(), Qt::WaitCursor);
  platform::SetBusy(false);
  platform::PumpMessages();
  EXPECT_FALSE(platform::IsBusy());
  EXPECT_EQ(platform::MainWindowWidget()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainWindowTest, EditBoxIsOneHiddenChildThatOtherThreadsCanHide) {
  ASSERT_TRUE(platform::CreateEditBox());
  EXPECT_FALSE(platform::CreateEditBox());
  EXPECT_FALSE(platform::EditBoxVisible());
  // The typed value stands centred in the box, as the label it covers.
  auto* edit = platform::MainWindowWidget()->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->alignment() & Qt::AlignHCenter);
  platform::ShowMainWindow(true);
  platform::SetEditBoxGeometry(200, 50, 116, 11);
  platform::ShowEditBox(true);
  EXPECT_TRUE(platform::EditBoxVisible());
  int x, y, w, h;
  platform::GetEditBoxGeometry(&x, &y, &w, &h);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(w, 116);
  EXPECT_EQ(h, 11);
  std::thread t([] { platform::ShowEditBox(false); });
  t.join();
  platform::PumpMessages();
  EXPECT_FALSE(platform::EditBoxVisible());
  platform::SetEditBoxText(u"21.5");
  EXPECT_EQ(platform::EditBoxText(), u"21.5");
  platform::DestroyMainWindow();
  EXPECT_FALSE(platform::EditBoxExists());
  platform::SetEditBoxGeometry(1, 2, 3, 4);  // harmless without a box
  platform::ShowEditBox(true);
  EXPECT_EQ(platform::EditBoxText(), u"");
}

TEST_F(MainWindowTest, ClosingTheOnlyVisibleWindowDoesNotEndTheLoop) {
  // A notice without owner while every window of ours is hidden (loading
  // ends, the main window not yet shown): closing it must not quit.
  ASSERT_TRUE(platform::CreateLoadingDialog(u"Waiting", 10));
  platform::ShowLoadingDialog();
  platform::PumpMessages();
  platform::DestroyLoadingDialog();
  static int answer = 0;
  platform::PostToUi([] {
    platform::PostToUi([] {
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    answer = platform::ShowMessage(u"Device disconnected!", u"Notice",
                                   platform::MessageOk | platform::MessageIconWarning);
    platform::PostToMainWindow(0x401, 0, 0);
    platform::PostToMainWindow(kQuitMessage, 0, 5);
  });
  EXPECT_EQ(platform::RunMessageLoop(), 5);
  EXPECT_EQ(answer, platform::AnswerOk);
  EXPECT_EQ(g_received.size(), 2u);
}

// Between two loops a send from another thread returns at once (no loop
// runs to take it); the sender starts from inside the second loop, so its
// send finds that loop running whatever the threads' timing.
TEST_F(MainWindowTest, SendsWorkAgainInALaterLoop) {
  platform::PostQuit(0);
  platform::RunMessageLoop();  // closes blocking calls when it ends
  std::atomic<bool> delivered{false};
  std::thread sender;
  platform::PostToUi([&] {
    sender = std::thread([&] {
      delivered = platform::SendToMainWindow(0x2, 0, 1);
      platform::PostToMainWindow(kQuitMessage, 0, 0);
    });
  });
  platform::RunMessageLoop();
  sender.join();
  EXPECT_TRUE(delivered);
}

std::vector<int> g_keys;
bool EditKeys(int vk, bool) { return vk == platform::VkSpace; }

TEST_F(MainWindowTest, KeysOfTheEditBoxDoNotReachTheMainWindow) {
  g_keys.clear();
  platform::WindowHandlers h;
  h.onKeyDown = [](int vk, bool ctrl) { g_keys.push_back(ctrl ? -vk : vk); };
  platform::SetWindowHandlers(h);
  platform::SetEditBoxKeyHandler(EditKeys);
  ASSERT_TRUE(platform::CreateEditBox());
  platform::ShowMainWindow(true);
  platform::ShowEditBox(true);
  platform::FocusEditBox();
  QWidget* main = platform::MainWindowWidget();
  auto* edit = main->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  auto press = [](QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &e);
  };
  press(edit, Qt::Key_Escape, Qt::NoModifier, QString());
  press(edit, Qt::Key_Space, Qt::NoModifier, " ");  // taken by the box's own handler
  press(edit, Qt::Key_5, Qt::NoModifier, "5");
  EXPECT_TRUE(g_keys.empty());
  EXPECT_EQ(platform::EditBoxText(), u"5");
  main->setFocus();
  press(main, Qt::Key_A, Qt::ControlModifier, QString());
  press(main, Qt::Key_Escape, Qt::NoModifier, QString());
  EXPECT_EQ(g_keys, (std::vector<int>{-0x41, platform::VkEscape}));
  platform::SetEditBoxKeyHandler(nullptr);
}

TEST_F(MainWindowTest, PostQuitBeforeTheLoopEndsItAtOnce) {
  platform::PostQuit(3);
  EXPECT_EQ(platform::RunMessageLoop(), 3);
}

// Other threads may post and send to the main window before it exists, as
// the editor's link does while the program starts: once the window is
// expected, nothing of it is lost, and it all arrives in the order it was
// sent once the window exists, the loading dialog's steps and close among it.
// Each close of the loading dialog: its code and the bar's progress then.
std::vector<std::pair<intptr_t, int>> g_dialogCloses;

class ExpectedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_received.clear();
    g_dialogCloses.clear();
    platform::WindowHandlers h;
    h.onMessage = OnMessage;
    platform::SetWindowHandlers(h);
    platform::SetLoadingDialogCloseHandler([](intptr_t code) {
      g_dialogCloses.emplace_back(code, platform::LoadingDialogProgress());
    });
  }
  void TearDown() override {
    platform::DestroyMainWindow();
    platform::DestroyLoadingDialog();
    platform::PumpMessages();
    platform::SetWindowHandlers({});
    platform::SetLoadingDialogCloseHandler(nullptr);
  }
  // Wait for a condition, the queue running meanwhile; the minute's bound
  // only ends a wait for something that does not come.
  template <typename Pred>
  static bool WaitWhilePumping(Pred done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < end) {
      platform::PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    platform::PumpMessages();
    return done();
  }
  static size_t ReceivedCount() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_received.size();
  }
};

TEST_F(ExpectedWindowTest, WhatComesBeforeTheWindowArrivesOnceItExists) {
  platform::ExpectMainWindow();
  std::atomic<bool> posted{false};
  std::atomic<int> delivered{-1};
  std::thread link([&] {
    platform::StepLoadingDialog();
    platform::StepLoadingDialog();
    platform::PostToMainWindow(0x401, 1, 0);
    platform::PostLoadingDialogClose(1);
    posted = true;
    delivered = platform::SendToMainWindow(0x2, 0, 1) ? 1 : 0;
    platform::PostToMainWindow(0x403, 0, 0);
  });
  // The queue runs while neither the dialog nor the window exists.
  ASSERT_TRUE(WaitWhilePumping([&] { return posted.load(); }));
  EXPECT_TRUE(g_received.empty());
  ASSERT_TRUE(platform::CreateLoadingDialog(u"Waiting", 10));
  platform::PumpMessages();
  EXPECT_EQ(platform::LoadingDialogProgress(), 0) << "kept until the main window exists";
  EXPECT_TRUE(g_dialogCloses.empty());
  ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
  EXPECT_TRUE(WaitWhilePumping([] { return ReceivedCount() >= 3; }));
  link.join();
  EXPECT_EQ(delivered.load(), 1);
  ASSERT_EQ(g_received.size(), 3u);
  EXPECT_EQ(g_received[0].msg, 0x401u);
  EXPECT_EQ(g_received[1].msg, 0x2u);
  EXPECT_EQ(g_received[1].l, 1);
  EXPECT_EQ(g_received[2].msg, 0x403u);
  // The close came after both steps.
  EXPECT_EQ(g_dialogCloses, (std::vector<std::pair<intptr_t, int>>{{1, 2}}));
}

// A window expected and never made: DestroyMainWindow lets a waiting sender
// go (it reports the call undelivered), and what else was posted meanwhile
// still runs.
TEST_F(ExpectedWindowTest, NoWindowAfterAllReleasesTheSender) {
  platform::ExpectMainWindow();
  std::atomic<bool> calling{false};
  std::atomic<int> delivered{-1};
  std::atomic<int> ran{0};
  platform::PostToUi([&] { ran.fetch_add(1); });
  std::thread link([&] {
    calling = true;
    delivered = platform::SendToMainWindow(0x2, 0, 1) ? 1 : 0;
  });
  ASSERT_TRUE(WaitWhilePumping([&] { return calling.load(); }));
  EXPECT_EQ(ran.load(), 0);
  platform::DestroyMainWindow();
  link.join();  // must not hang
  EXPECT_EQ(delivered.load(), 0);
  platform::PumpMessages();
  EXPECT_EQ(ran.load(), 1);
  EXPECT_TRUE(g_received.empty());
}

// The device pixel at the centre of client pixel (x, y) of what
// ReadMainWindowPixels read.
uint32_t ClientPixel(const platform::ImageCanvas& window, int x, int y) {
  const double scale = platform::MainWindowDeviceScale();
  return window.Pixel(static_cast<int>((x + 0.5) * scale), static_cast<int>((y + 0.5) * scale));
}

// The client size in device pixels.
void DeviceSize(int width, int height, int* deviceWidth, int* deviceHeight) {
  const double scale = platform::MainWindowDeviceScale();
  *deviceWidth = static_cast<int>(std::lround(width * scale));
  *deviceHeight = static_cast<int>(std::lround(height * scale));
}

// The window's own pixels come back in device pixels at the device scale
// the test runs at (QT_SCALE_FACTOR when it is set: the paint tests run
// again at 1.5 and 2).
TEST_F(MainWindowTest, TheWindowsPixelsComeBackAtTheDeviceScale) {
  platform::ShowMainWindow(true);
  platform::PumpMessages();
  const char* asked = std::getenv("QT_SCALE_FACTOR");
  const double scale = asked ? std::atof(asked) : 1.0;
  EXPECT_EQ(platform::MainWindowDeviceScale(), scale);
  platform::ImageCanvas window(1, 1);
  ASSERT_TRUE(platform::ReadMainWindowPixels(window));
  EXPECT_EQ(window.Width(), std::lround(platform::kDesignWidth * scale));
  EXPECT_EQ(window.Height(), std::lround(platform::kDesignHeight * scale));
}

// The paint handler of the next test: each extent in its own colour.
void PaintByExtent() {
  const int w = platform::kDesignWidth;
  const int h = platform::kDesignHeight;
  platform::ImageCanvas fill(w, h);
  switch (platform::CurrentPaintExtent(w, h)) {
    case platform::PaintExtent::WholeWindow: fill.FillRect(0, 0, w, h, 0x0000FF); break;
    case platform::PaintExtent::PartOfWindow: fill.FillRect(0, 0, w, h, 0x00FF00); break;
    case platform::PaintExtent::Elsewhere: fill.FillRect(0, 0, w, h, 0xFF0000); break;
  }
  platform::PresentCanvas(fill, w, h);
}

TEST_F(MainWindowTest, APaintTellsWhetherItCoversTheWindowAPartOfItOrAGrab) {
  constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
  platform::WindowHandlers h;
  h.onPaint = PaintByExtent;
  platform::SetWindowHandlers(h);
  ASSERT_TRUE(platform::CreateEditBox());
  platform::SetEditBoxGeometry(100, 100, 58, 23);
  platform::ShowMainWindow(true);
  platform::PumpMessages();  // the window system's exposure of the new window
  platform::ImageCanvas window(1, 1);
  ASSERT_TRUE(platform::ReadMainWindowPixels(window));  // all of it painted
  int dw = 0, dh = 0;
  DeviceSize(platform::kDesignWidth, platform::kDesignHeight, &dw, &dh);
  EXPECT_EQ(window.Width(), dw);
  EXPECT_EQ(window.Height(), dh);
  EXPECT_EQ(ClientPixel(window, 120, 110), kRed);
  EXPECT_EQ(ClientPixel(window, 1231, 777), kRed);

  // The box shown and hidden again: only what it uncovered is painted.
  platform::ShowEditBox(true);
  ASSERT_TRUE(platform::ReadMainWindowPixels(window));
  platform::ShowEditBox(false);
  ASSERT_TRUE(platform::ReadMainWindowPixels(window));
  EXPECT_EQ(ClientPixel(window, 120, 110), kGreen);
  EXPECT_EQ(ClientPixel(window, 99, 110), kRed);
  EXPECT_EQ(ClientPixel(window, 1231, 777), kRed);

  // A grab paints into its own image; the window keeps its pixels.
  platform::ImageCanvas shot(platform::kDesignWidth, platform::kDesignHeight);
  ASSERT_TRUE(platform::GrabMainWindow(shot));
  EXPECT_EQ(shot.Pixel(10, 10), kBlue);
  ASSERT_TRUE(platform::ReadMainWindowPixels(window));
  EXPECT_EQ(ClientPixel(window, 10, 10), kRed);

  // A repaint of the window covers all of it.
  platform::InvalidateMainWindow();
  ASSERT_TRUE(platform::ReadMainWindowPixels(window));
  EXPECT_EQ(ClientPixel(window, 120, 110), kRed);
  platform::ShowMainWindow(false);
  EXPECT_FALSE(platform::ReadMainWindowPixels(window));  // nothing shown to read
}

// A picture with fine detail (one-pixel stripes and dots), presented
// stretched to the client size by the paint handler of the next test,
// which notes the extent of every paint.
std::unique_ptr<platform::ImageCanvas> g_Detailed;
std::vector<platform::PaintExtent> g_Extents;
void PaintDetailed() {
  int w = 0, h = 0;
  platform::GetClientSize(&w, &h);
  g_Extents.push_back(platform::CurrentPaintExtent(w, h));
  platform::PresentCanvas(*g_Detailed, w, h);
}

// Device pixels in which two reads of the window differ.
int PixelsThatDiffer(const platform::ImageCanvas& a, const platform::ImageCanvas& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  if (platform::SamePixels(a, b)) return 0;
  int n = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
  }
  return n;
}

// At any window size and any device scale, the edit box closing has the
// window paint the part the box covered, alone (also when the keyboard
// focus comes back to the window with it), and that part then shows
// what a paint of the whole window shows there: every device pixel of the
// window equals the same after a paint of the whole window, and both equal
// the picture stretched as a whole to the window's device pixels.
TEST_F(MainWindowTest, APaintOfAPartShowsThePixelsOfAWholePaint) {
  g_Detailed = std::make_unique<platform::ImageCanvas>(platform::kDesignWidth,
                                                       platform::kDesignHeight);
  for (int x = 0; x < platform::kDesignWidth; x += 2) {
    g_Detailed->FillRect(x, 0, x + 1, platform::kDesignHeight, 0x203040 + (x % 7) * 0x101010);
  }
  for (int y = 0; y < platform::kDesignHeight; y += 3) {
    g_Detailed->FillRect((y * 7) % platform::kDesignWidth, y, (y * 7) % platform::kDesignWidth + 1,
                         y + 1, 0xFFFFFF);
  }
  platform::WindowHandlers h;
  h.onPaint = PaintDetailed;
  platform::SetWindowHandlers(h);
  ASSERT_TRUE(platform::CreateEditBox());
  platform::ShowMainWindow(true);
  const int sizes[][2] = {{1233, 779}, {1848, 583}, {929, 587}, {2464, 1556}, {1232, 778}};
  for (const auto& size : sizes) {
    const std::string name = std::to_string(size[0]) + "x" + std::to_string(size[1]);
    platform::SetClientSize(size[0], size[1]);
    platform::PumpMessages();
    int dw = 0, dh = 0;
    DeviceSize(size[0], size[1], &dw, &dh);
    platform::ImageCanvas want(dw, dh);
    platform::StretchCanvas(*g_Detailed, want, size[0], size[1],
                            platform::MainWindowDeviceScale());
    // At odd client coordinates: at a scale of 1.5 its edges fall inside
    // device pixels.
    platform::SetEditBoxGeometry((size[0] / 2) | 1, (size[1] / 2) | 1, 58, 23);
    platform::ShowEditBox(true);
    platform::FocusEditBox();  // as the editor's box takes it; it comes back as the box goes
    platform::ImageCanvas part(1, 1);
    ASSERT_TRUE(platform::ReadMainWindowPixels(part));
    g_Extents.clear();
    platform::ShowEditBox(false);  // the part it covered is painted alone
    ASSERT_TRUE(platform::ReadMainWindowPixels(part));
    EXPECT_EQ(g_Extents, std::vector<platform::PaintExtent>{platform::PaintExtent::PartOfWindow})
        << name;
    platform::InvalidateMainWindow();
    platform::ImageCanvas whole(1, 1);
    ASSERT_TRUE(platform::ReadMainWindowPixels(whole));
    EXPECT_EQ(PixelsThatDiffer(part, whole), 0) << name << ": after the part's paint and a whole one";
    EXPECT_EQ(PixelsThatDiffer(whole, want), 0) << name << ": a whole paint and the stretched picture";
  }
  g_Detailed.reset();
}

// What the input of the window system's path reached, in order.
std::vector<std::string> g_Input;
void NoteInput(const char* what, int x, int y) {
  g_Input.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
}

// Input handed over as the window system hands it: pointer and wheel reach
// the window's handlers, except over the edit box, whose press it takes;
// typed keys go to whatever has the focus; a modal dialog holds the input
// away from the window until it is closed.
TEST_F(MainWindowTest, InputDeliveredAsTheWindowSystemDeliversIt) {
  g_Input.clear();
  platform::WindowHandlers h;
  h.onMouseMove = [](int x, int y) { NoteInput("move", x, y); };
  h.onLButtonDown = [](int x, int y) { NoteInput("down", x, y); };
  h.onLButtonUp = [](int x, int y) { NoteInput("up", x, y); };
  h.onMouseWheel = [](int, int, int delta) { g_Input.push_back("wheel " + std::to_string(delta)); };
  h.onKeyDown = [](int vk, bool ctrl) {
    g_Input.push_back((ctrl ? "ctrl key " : "key ") + std::to_string(vk));
  };
  platform::SetWindowHandlers(h);
  ASSERT_TRUE(platform::CreateEditBox());
  EXPECT_FALSE(platform::DeliverPointerMove(10, 10));  // no shown window
  platform::ShowMainWindow(true);
  platform::PumpMessages();
  platform::DeliverPointerMove(10, 20);
  platform::DeliverPointerPress(10, 20);
  platform::DeliverPointerMove(30, 40);  // the button held
  platform::DeliverPointerRelease(30, 40);
  platform::DeliverWheel(30, 40, -120);
  platform::DeliverKey(0x41, true);
  EXPECT_EQ(g_Input, (std::vector<std::string>{"move 10,20", "down 10,20", "move 30,40", "up 30,40",
                                                "wheel -120", "ctrl key 65"}));

  // Over the shown edit box the press is the box's, and typing goes to it.
  g_Input.clear();
  platform::SetEditBoxGeometry(100, 100, 58, 23);
  platform::ShowEditBox(true);
  platform::FocusEditBox();
  platform::DeliverPointerMove(110, 110);
  platform::DeliverPointerPress(110, 110);
  platform::DeliverPointerRelease(110, 110);
  platform::DeliverChar(u'4');
  platform::DeliverChar(u'.');
  platform::DeliverChar(u'5');
  EXPECT_EQ(g_Input, (std::vector<std::string>{}));
  EXPECT_EQ(platform::EditBoxText(), u"4.5");
  platform::ShowEditBox(false);

  // A modal dialog holds the input until it is closed.
  EXPECT_FALSE(platform::ModalDialogOpen());
  EXPECT_FALSE(platform::CloseModalDialog());
  g_Input.clear();
  auto sawModal = std::make_shared<bool>(false);
  platform::PostToUi([sawModal] {  // in the message loop
    platform::PostToUi([sawModal] {  // in the box's loop
      *sawModal = platform::ModalDialogOpen();
      platform::DeliverPointerPress(10, 20);
      platform::DeliverPointerRelease(10, 20);
      platform::DeliverKey(0x41, true);
      platform::CloseModalDialog();
    });
    platform::StopMessageScript();
    platform::ShowMessage(u"modal", u"Notice", platform::MessageOk,
                          platform::MessageOwner::MainWindow);
    platform::PostQuit(0);
  });
  platform::RunMessageLoop();
  EXPECT_TRUE(*sawModal);
  EXPECT_FALSE(platform::ModalDialogOpen());
  EXPECT_EQ(g_Input, (std::vector<std::string>{}));
}

int g_NestedLoops = 0;
void CountNestedLoop() { ++g_NestedLoops; }

struct NestedLoopCase {
  const char* name;
  std::function<void()> run;  // runs the loop, which ends by itself
};

// A handler that waits in a loop of the layer is told of it before the loop
// handles anything.
TEST(NestedLoopTest, EveryLoopOfTheLayerCallsTheHookBeforeItRuns) {
  auto closeModal = [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  };
  const NestedLoopCase cases[] = {
      {"a pump of the waiting messages", [] { platform::PumpMessages(); }},
      {"a message box",
       [&] {
         platform::PostToUi(closeModal);
         platform::ShowMessage(u"Upload failed!", u"Warning", platform::MessageIconWarning);
       }},
      {"the save-preset dialog",
       [] {
         platform::CloseOpenDialogs();
         platform::RunSavePresetDialog(u"Clean", {u"01-A"}, 0, {});
       }},
      {"a file chooser",
       [] {
         platform::CloseOpenDialogs();
         platform::ChooseOpenFile(u"Open", u"IR Flie(*.wav)", false);
       }},
  };
  platform::SetNestedLoopHook(CountNestedLoop);
  for (const NestedLoopCase& c : cases) {
    g_NestedLoops = 0;
    int seenInTheLoop = -1;
    platform::PostToUi([&] { seenInTheLoop = g_NestedLoops; });
    c.run();
    EXPECT_EQ(seenInTheLoop, 1) << c.name;
    EXPECT_EQ(g_NestedLoops, 1) << c.name;
  }
  platform::SetNestedLoopHook(nullptr);
  platform::PumpMessages();
}

TEST(LoadingDialogTest, StepsAndCloseCodesArriveQueued) {
  ASSERT_TRUE(platform::CreateLoadingDialog(u"Waiting", 3));
  EXPECT_EQ(platform::LoadingDialogProgress(), 0);
  static std::vector<intptr_t> codes;
  codes.clear();
  platform::SetLoadingDialogCloseHandler([](intptr_t code) { codes.push_back(code); });
  std::thread t([] {
    for (int i = 0; i < 5; ++i) platform::StepLoadingDialog();
    platform::PostLoadingDialogClose(1);
  });
  t.join();
  EXPECT_EQ(platform::LoadingDialogProgress(), 0);  // nothing before the queue runs
  platform::PumpMessages();
  EXPECT_EQ(platform::LoadingDialogProgress(), 3);  // held at the maximum
  EXPECT_EQ(codes, (std::vector<intptr_t>{1}));
  platform::LoadingDialogWidget()->close();  // the user's close box
  EXPECT_EQ(codes, (std::vector<intptr_t>{1, 0}));
  EXPECT_TRUE(platform::LoadingDialogExists());
  platform::DestroyLoadingDialog();
  platform::DestroyLoadingDialog();
  EXPECT_FALSE(platform::LoadingDialogExists());
  platform::PostLoadingDialogClose(1);
  platform::PumpMessages();
  EXPECT_EQ(codes.size(), 2u);
  platform::SetLoadingDialogCloseHandler(nullptr);
}

TEST(MessageBoxTest, ScriptAnswersInOrderAndRecordsTheBoxes) {
  platform::ScriptMessageAnswers({platform::AnswerYes, platform::AnswerNo});
  using platform::MessageOwner;
  struct Case {
    std::u16string text;
    uint32_t kind;
    int expected;
  } cases[] = {
      {u"Looper data already exists", platform::MessageYesNo | platform::MessageIconWarning,
       platform::AnswerYes},
      {u"Save?", platform::MessageYesNoCancel, platform::AnswerNo},
      {u"Preset import successful!", platform::MessageOk, platform::AnswerOk},  // script used up
      {u"Again?", platform::MessageYesNo, platform::AnswerNo},
      {u"Go on?", platform::MessageOkCancel, platform::AnswerCancel},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(platform::ShowMessage(k.text, u"Notice", k.kind, MessageOwner::MainWindow),
              k.expected);
  }
  // From another thread too.
  int fromThread = 0;
  std::thread t([&] { fromThread = platform::ShowMessage(u"x", u"Info", 0); });
  t.join();
  EXPECT_EQ(fromThread, platform::AnswerOk);
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0].text, u"Looper data already exists");
  EXPECT_EQ(shown[0].caption, u"Notice");
  EXPECT_EQ(shown[0].kind, 0x34u);
  EXPECT_EQ(shown[0].owner, MessageOwner::MainWindow);
  EXPECT_EQ(shown[5].caption, u"Info");
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  platform::StopMessageScript();
}

// The relabelled Yes and No buttons carry the given texts and still give
// the Yes and No answers; without labels the standard texts stay.
TEST(MessageBoxTest, RelabelledButtonsKeepTheirAnswers) {
  struct Case {
    uint32_t kind;
    std::u16string yes, no;
    std::vector<std::pair<QString, int>> expected;
  } cases[] = {
      {platform::MessageYesNoCancel, u"Replace", u"Skip",
       {{"Replace", platform::AnswerYes}, {"Skip", platform::AnswerNo},
        {"Cancel", platform::AnswerCancel}}},
      {platform::MessageYesNo, u"", u"", {{"Yes", platform::AnswerYes}, {"No", platform::AnswerNo}}},
      {platform::MessageOk, u"Replace", u"Skip", {{"OK", platform::AnswerOk}}},
  };
  for (const Case& c : cases) {
    QMessageBox box;
    std::vector<std::pair<QString, int>> got;
    for (auto& [button, answer] : platform::AddMessageButtons(box, c.kind, c.yes, c.no)) {
      got.emplace_back(button->text(), answer);
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(FileDialogTest, ScriptedChoosersRecordTheirTitles) {
  platform::ScriptChooserAnswers({{u"/tmp/a.mo", u"/tmp/b.mo"}, {}, {u"/tmp/dir"}});
  EXPECT_EQ(platform::ChooseOpenFile(u"Open", u"Preset File(*.mo)", true),
            (std::vector<std::u16string>{u"/tmp/a.mo", u"/tmp/b.mo"}));
  EXPECT_EQ(platform::ChooseSaveFile(u"Save as", u"", u"x.mo"), u"");
  EXPECT_EQ(platform::ChooseFolder(u"Select Dir"), u"/tmp/dir");
  EXPECT_EQ(platform::ChooseFolder(u"Select Dir"), u"");  // script used up: cancel
  EXPECT_EQ(platform::TakeChooserTitles(),
            (std::vector<std::u16string>{u"Open", u"Save as", u"Select Dir", u"Select Dir"}));
  platform::StopChooserScript();
}

TEST(FileDialogTest, CloseOpenDialogsClosesOnlyOurTitledDialogs) {
  // Another dialog of ours with a title that is not on the list stays.
  QDialog other;
  other.setWindowTitle("Other");
  platform::RegisterClosableDialog(&other);
  other.show();
  QDialog unregistered;
  unregistered.setWindowTitle("Open");
  unregistered.show();
  // The real chooser runs its own loop; a link thread asks to close it.
  std::thread link([] { EXPECT_TRUE(CloseTheDialogOnceOpen()); });
  auto chosen = platform::ChooseOpenFile(u"Open", u"IR Flie(*.wav)", true);
  link.join();
  EXPECT_TRUE(chosen.empty());
  platform::PumpMessages();
  EXPECT_TRUE(other.isVisible());
  EXPECT_TRUE(unregistered.isVisible());  // not one the layer opened
  EXPECT_EQ(platform::OpenDialogCount(), 0);
}

TEST(ShellTest, RunProcessMergesOutputAndKeepsArguments) {
  auto r = platform::RunProcess(u"/bin/sh", {u"-c", u"echo out; echo err 1>&2; exit 3"});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.output.find("out"), std::string::npos);
  EXPECT_NE(r.output.find("err"), std::string::npos);
  // Arguments are passed as they are: no shell splits or expands them.
  auto p = platform::RunProcess(u"/usr/bin/printf", {u"%s|", u"a b", u"$HOME", u"*"});
  EXPECT_EQ(p.exitCode, 0);
  EXPECT_EQ(p.output, "a b|$HOME|*|");
  auto missing = platform::RunProcess(u"/nonexistent/ffmpeg", {});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.exitCode, -1);
}

// A program that runs on without writing anything for the idle bound is
// killed (exit code -1, with what it wrote); one that keeps writing runs to
// its end, however long it takes: here longer than its idle bound, with a
// line every tenth of a second, which leaves a busy machine a wide margin.
TEST(ShellTest, RunProcessStopsAProgramThatFallsSilent) {
  auto silent = platform::RunProcess(u"/bin/sh", {u"-c", u"echo begun; exec sleep 30"}, 0, 300);
  EXPECT_TRUE(silent.started);
  EXPECT_EQ(silent.exitCode, -1);
  EXPECT_EQ(silent.output, "begun\n");
  auto talking = platform::RunProcess(
      u"/bin/sh", {u"-c", u"i=0; while [ $i -lt 40 ]; do echo $i; sleep 0.1; i=$((i + 1)); done; exit 4"}, 0,
      3000);
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += std::to_string(i) + "\n";
  EXPECT_EQ(talking.exitCode, 4);
  EXPECT_EQ(talking.output, lines);
}

TEST(TickTest, FakeTickWrapsAsUnsigned) {
  platform::FakeTick(0xFFFFFF00u);
  uint32_t start = platform::TickCount();
  platform::FakeTick(0x00000100u);
  EXPECT_EQ(platform::TickCount() - start, 0x200u);
  platform::RealTick();
  uint32_t a = platform::TickCount();
  uint32_t b = platform::TickCount();
  EXPECT_LT(b - a, 1000u);
}

TEST(TickTest, AdvancingFakeMovesOnWithEveryRead) {
  platform::FakeTickAdvancing(0xFFFFFFF0u, 16);
  EXPECT_EQ(platform::TickCount(), 0xFFFFFFF0u);
  EXPECT_EQ(platform::TickCount(), 0x00000000u);
  EXPECT_EQ(platform::TickCount(), 0x00000010u);
  platform::FakeTick(7);  // a plain fake stands still again
  EXPECT_EQ(platform::TickCount(), 7u);
  EXPECT_EQ(platform::TickCount(), 7u);
  platform::RealTick();
}

}  // namespace
