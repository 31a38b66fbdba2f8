/*
 * Runs the update window: one press starts the update and receive threads, and the window then
 * follows the status messages posted back to it. OnMessage hands each message to ShowUpdateStatus,
 * which changes the state variables below; painting only reads that state, draws into the back
 * buffer and copies it to the screen. Handlers request no repaint themselves, so a change shows up
 * at the next tick of the repaint timer. Closing is tied to g_UpdateIdle, which is 0 from the
 * press until a status message ends the update.
 */
#include "launcher/update_window.h"

#include <atomic>
#include <cstdio>
#include <thread>

#include "launcher/update_link.h"
#include "launcher/update_sequence.h"
#include "launcher/update_status.h"
#include "platform/window/app.h"
#include "platform/window/end_signals.h"
#include "platform/window/main_window.h"
#include "ui/draw.h"
#include "ui/image_table.h"

platform::Image g_UpdaterImages[4];
const platform::TextStyle g_UpdaterTextStyle = {24, 12, u"Arial", 0x000000,
                                                platform::TextAlignCenter, 800};
const UpdaterRect g_UpdaterButtonRects[2] = {{160, 153, 241, 179}, {385, 2, 396, 15}};
int32_t g_HoverButton = HoverNone;
// Set by the first press and cleared only by ResetUpdateWindowState, so after a failure the start
// button does nothing more.
int32_t g_UpdateStarted = 0;
int32_t g_UpdateIdle = 1;
// 0 while there is no result, 1 after success, 2 after a failure.
uint8_t g_UpdateOutcome = 0;
uint8_t g_ProgressValue = 0;
int32_t g_ProgressBarPosition = 0;
std::u16string g_ProgressText;
std::u16string g_StatusText;
platform::Canvas* g_UpdaterBackBufferDC = nullptr;
std::unique_ptr<platform::ImageCanvas> g_UpdaterBackBufferBitmap;

namespace {

std::atomic<int> g_workersRunning{0};

void StartWorkerThreads() {
  // Both threads are counted before either starts; counting them one by one could let the total
  // touch 0 while the second is still to come.
  g_workersRunning.fetch_add(2);
  std::thread([] {
    UpdateThread();
    g_workersRunning.fetch_sub(1);
  }).detach();
  std::thread([] {
    ReceiveThread();
    g_workersRunning.fetch_sub(1);
  }).detach();
}

void EndThroughDestroy() {
  // With the back buffer gone first, a paint that arrives during the teardown returns early in
  // OnPaint.
  UpdaterDeleteBackBuffer();
  platform::DestroyMainWindow();
  platform::PostQuit(0);
}

// All four edges count as inside: for the first button x = 241 is a hit and x = 242 is not.
bool Inside(const UpdaterRect& r, int x, int y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Indexed directly by status code, 1 to 10. Progress (11) and section errors (12) carry a value
// and are handled apart in ShowUpdateStatus.
const char16_t* const kStatusTexts[11] = {
    nullptr,
    u"update error [ 0 ]",
    u"update error [ 1 ]",
    u"update error [ 2 ]",
    u"Read the serial number error",
    u"apply for update firmware error",
    u"Open Firmware fail!",
    u"Open device fail",
    u"Send data to device fail",
    u"MCU returned timeout",
    u"Update Successful",
};

// g_ProgressValue keeps its last percentage, which no longer shows because a non-zero outcome
// makes the painter draw the status text instead.
void Failure() {
  g_ProgressBarPosition = 0;
  g_UpdateIdle = 1;
  g_UpdateOutcome = 2;
}

// The progress bar, drawn over the picture as a child control would be.
void DrawProgressBar(platform::Canvas* dc) {
  const UpdaterRect& r = kProgressBarRect;
  FillSolidRect(dc, r.left, r.top, r.right, r.bottom, 0xBCBCBC);
  FillSolidRect(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, 0xE6E6E6);
  int inner = r.right - r.left - 2;
  // Multiplying before dividing keeps the fraction: an inner width of 200 at position 33 gives 66
  // pixels. Positions stay within 0 to 100, so the fill never passes the frame.
  int filled = inner * g_ProgressBarPosition / 100;
  if (filled > 0) FillSolidRect(dc, r.left + 1, r.top + 1, r.left + 1 + filled, r.bottom - 1, 0x25B006);
}

// Window handlers.
void OnPaint() {
  if (!g_UpdaterBackBufferBitmap) return;
  PaintUpdateWindow();
  platform::PresentCanvas(*g_UpdaterBackBufferBitmap, kUpdaterWidth, kUpdaterHeight);
}

void OnTimer(int id) {
  if (id == kUpdaterRepaintTimer) platform::InvalidateMainWindow();
}

void OnMessage(uint32_t msg, uintptr_t w, intptr_t l) {
  if (msg != MsgUpdateStatus) return;
  // Must come before the idle check, since this call is what sets g_UpdateIdle to 1 when the
  // message ends the update.
  ShowUpdateStatus(static_cast<int>(w), l);
  // The session asked the program to end while the update ran: it ends
  // once the update has.
  if (g_UpdateIdle == 1 && platform::EndSignalTaken()) g_EndUpdaterProgram();
}

// A close asked for by the window system (the window has no close box of
// its own) acts as the close button.
void OnClose() {
  if (g_UpdateIdle == 1) g_EndUpdaterProgram();
}

}  // namespace

void (*g_StartUpdateThreads)() = StartWorkerThreads;
void (*g_EndUpdaterProgram)() = EndThroughDestroy;
bool (*g_StartUpdaterDrag)() = platform::StartWindowDrag;

// Can still be true when g_UpdateIdle is back at 1: the flag follows the status message, the count
// follows the threads' return.
bool UpdateThreadsRunning() { return g_workersRunning.load() > 0; }

void ResetUpdateWindowState() {
  g_HoverButton = HoverNone;
  g_UpdateStarted = 0;
  g_UpdateIdle = 1;
  g_UpdateOutcome = 0;
  g_ProgressValue = 0;
  g_ProgressBarPosition = 0;
  g_ProgressText.clear();
  g_StatusText.clear();
}

void ShowUpdateStatus(int code, intptr_t value) {
  if (code >= StatusUpdateError0 && code <= StatusMcuTimeout) {
    g_StatusText = kStatusTexts[code];
    Failure();
  } else if (code == StatusUpdateSuccessful) {
    g_StatusText = kStatusTexts[code];
    g_UpdateIdle = 1;
    g_UpdateOutcome = 1;
  } else if (code == StatusProgress) {
    // Stage markers above 100 stop here: {11, 103} changes nothing, {11, 16} moves the bar to 16.
    // The range also makes the narrowing to uint8_t lossless.
    if (value >= 0 && value <= 100) {
      g_ProgressValue = static_cast<uint8_t>(value);
      g_ProgressBarPosition = static_cast<int32_t>(value);
    }
  } else if (code == StatusSectionError) {
    char text[48];
    std::snprintf(text, sizeof(text), "update error [ %d ]", static_cast<int>(value));
    // Widens char by char, which is correct because the text is pure ASCII; {12, 1} becomes
    // "update error [ 1 ]".
    g_StatusText.assign(text, text + std::char_traits<char>::length(text));
    Failure();
  } else {
    // An unknown code also ends the update as failed, leaving the status text as it was.
    Failure();
  }
}

void OnUpdateMouseMove(int x, int y) {
  if (Inside(g_UpdaterButtonRects[0], x, y)) {
    g_HoverButton = HoverUpdate;
  } else if (Inside(g_UpdaterButtonRects[1], x, y)) {
    g_HoverButton = HoverClose;
  } else {
    g_HoverButton = HoverNone;
  }
}

void OnUpdateWindowPress(int x, int y) {
  // The window has no title bar: any point of the picture moves it. The
  // window system's move loop runs on by itself, so the press is handled
  // at once, with the position where it began.
  g_StartUpdaterDrag();
  OnUpdateLButtonDown(x, y);
}

void OnUpdateLButtonDown(int x, int y) {
  if (Inside(g_UpdaterButtonRects[0], x, y)) {
    // After a success the same button ends the program instead of starting anything.
    if (g_UpdateOutcome == 1) {
      g_EndUpdaterProgram();
      return;
    }
    if (g_UpdateStarted == 0) {
      g_UpdateStarted = 1;
      g_UpdateIdle = 0;
      g_StartUpdateThreads();
    }
    return;
  }
  if (Inside(g_UpdaterButtonRects[1], x, y) && g_UpdateIdle == 1) g_EndUpdaterProgram();
}

void PaintUpdateWindow() {
  platform::Canvas* dc = g_UpdaterBackBufferDC;
  if (!dc) return;
  dc->DrawImage(g_UpdaterImages[0], 0, 0, 0);
  if (g_UpdateIdle == 1 && g_HoverButton == HoverClose) {
    dc->DrawImage(g_UpdaterImages[3], g_UpdaterButtonRects[1].left, g_UpdaterButtonRects[1].top, 3);
  }
  if (g_UpdateStarted == 0) {
    DrawTextAt(dc, g_UpdaterTextStyle, kUpdaterTextX, kUpdaterTextY, u"Ready To Update");
  } else {
    // The greyed START while the update runs (at 100 % too: the last
    // block's acknowledgement and the end are still to come, and the unit
    // must stay plugged in) and after any failure; the 100 % readout only
    // once the update succeeded.
    if (g_UpdateOutcome != 1) {
      dc->DrawImage(g_UpdaterImages[1], g_UpdaterButtonRects[0].left, g_UpdaterButtonRects[0].top, 1);
    } else {
      dc->DrawImage(g_UpdaterImages[2], g_UpdaterButtonRects[0].left + 1,
                    g_UpdaterButtonRects[0].top + 1, 2);
    }
    if (g_UpdateOutcome == 0) {
      char text[16];
      std::snprintf(text, sizeof(text), "%d %%", static_cast<int>(g_ProgressValue));
      g_ProgressText.assign(text, text + std::char_traits<char>::length(text));
      DrawTextAt(dc, g_UpdaterTextStyle, kUpdaterTextX, kUpdaterTextY, g_ProgressText);
    } else {
      DrawTextAt(dc, g_UpdaterTextStyle, kUpdaterTextX, kUpdaterTextY, g_StatusText);
    }
  }
  DrawProgressBar(dc);
}

// Tries all four pictures even after one fails, but reports only the first missing name; missing
// may be null.
bool LoadUpdaterImages(std::string* missing) {
  static const char* const kFiles[4] = {"0.jpg", "1.png", "2.png", "3.png"};
  const std::string folder = PictureFolder();
  bool all = true;
  for (int i = 0; i < 4; ++i) {
    g_UpdaterImages[i] = platform::LoadImage(folder + kFiles[i]);
    if (g_UpdaterImages[i].Empty() && all) {
      all = false;
      if (missing) *missing = kFiles[i];
    }
    // Picture 0 is a JPEG, a format without alpha, so only the PNGs are premultiplied.
    if (i > 0) platform::PremultiplyAlpha(g_UpdaterImages[i]);
  }
  return all;
}

void UpdaterCreateBackBuffer() {
  g_UpdaterBackBufferBitmap = std::make_unique<platform::ImageCanvas>(kUpdaterWidth, kUpdaterHeight);
  // Borrowed pointer into the canvas owned by g_UpdaterBackBufferBitmap; the two are set and
  // cleared together.
  g_UpdaterBackBufferDC = g_UpdaterBackBufferBitmap.get();
}

void UpdaterDeleteBackBuffer() {
  g_UpdaterBackBufferDC = nullptr;
  g_UpdaterBackBufferBitmap.reset();
}

// Returns false only when the window can't be created; otherwise it blocks until the message loop
// ends. It doesn't load the pictures, so LoadUpdaterImages has to run beforehand.
bool RunUpdateWindow() {
  platform::WindowHandlers handlers;
  handlers.onPaint = OnPaint;
  handlers.onLButtonDown = OnUpdateWindowPress;
  handlers.onMouseMove = OnUpdateMouseMove;
  handlers.onTimer = OnTimer;
  handlers.onMessage = OnMessage;
  handlers.onClose = OnClose;
  platform::SetWindowHandlers(handlers);
  if (!platform::CreateMainWindow(kUpdaterTitle)) return false;
  // A borderless window: the picture is the whole window.
  platform::SetMainWindowFrameless(true);
  // Created before the window is shown, because OnPaint draws nothing without it.
  UpdaterCreateBackBuffer();
  platform::SetTimer(kUpdaterRepaintTimer, kUpdaterRepaintMs);
  platform::SetClientSize(kUpdaterWidth, kUpdaterHeight);
  platform::MoveMainWindow(kUpdaterScreenX, kUpdaterScreenY);
  platform::ShowMainWindow(true);
  platform::RunMessageLoop();
  return true;
}
