#pragma once
// The update window: a picture, a progress bar, one line of text and two
// buttons drawn as images. The update thread reaches it only through
// MsgUpdateStatus; the window owns the status texts.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/canvas.h"
#include "platform/window/image.h"
#include "platform/window/text_style.h"

constexpr int kUpdaterWidth = 401;
constexpr int kUpdaterHeight = 201;
constexpr int kUpdaterScreenX = 600;
constexpr int kUpdaterScreenY = 350;
constexpr int kUpdaterRepaintTimer = 1;
constexpr int kUpdaterRepaintMs = 20;
constexpr char16_t kUpdaterTitle[] = u"Tavel Studio For KV710 Lite";

struct UpdaterRect {
  int32_t left, top, right, bottom;  // all four edges inside
};
enum UpdaterButton : int { HoverNone = 0, HoverUpdate = 1, HoverClose = 2 };

// The progress bar's place in client coordinates.
constexpr UpdaterRect kProgressBarRect = {32, 64, 32 + 337, 64 + 40};
constexpr int kUpdaterTextX = 200;
constexpr int kUpdaterTextY = 115;

extern platform::Image g_UpdaterImages[4];
extern const platform::TextStyle g_UpdaterTextStyle;
extern const UpdaterRect g_UpdaterButtonRects[2];  // update, close
extern int32_t g_HoverButton;
extern int32_t g_UpdateStarted;
extern int32_t g_UpdateIdle;
extern uint8_t g_UpdateOutcome;   // 0 none yet, 1 success, 2 failure
extern uint8_t g_ProgressValue;   // 0 to 100
extern int32_t g_ProgressBarPosition;
extern std::u16string g_ProgressText;
extern std::u16string g_StatusText;
extern platform::Canvas* g_UpdaterBackBufferDC;
extern std::unique_ptr<platform::ImageCanvas> g_UpdaterBackBufferBitmap;

// Starts the update thread and then the receive thread without waiting
// for them; replaceable by tests.
extern void (*g_StartUpdateThreads)();
// Ends the program through the window's destroy handling; replaceable.
extern void (*g_EndUpdaterProgram)();
// Hands the window to the window system's move loop (platform
// StartWindowDrag); replaceable by tests.
extern bool (*g_StartUpdaterDrag)();

// The status table: texts, progress, success and failure.
void ShowUpdateStatus(int code, intptr_t value);
// Pointer handling with client coordinates.
// A press on the window: the window is dragged by its picture while the
// button stays held, and the press itself goes to OnUpdateLButtonDown.
void OnUpdateWindowPress(int x, int y);
void OnUpdateLButtonDown(int x, int y);
void OnUpdateMouseMove(int x, int y);
// Composes the back buffer (g_UpdaterBackBufferDC).
void PaintUpdateWindow();
// Loads the four pictures from PictureFolder() (the program does so at its
// start; the window draws what was loaded). A file that is missing or
// cannot be read leaves its slot empty; false then, with the first such
// file's name in *missing (when given).
bool LoadUpdaterImages(std::string* missing = nullptr);
void UpdaterCreateBackBuffer();
void UpdaterDeleteBackBuffer();
// Puts the window state back to Ready (before a window is created).
void ResetUpdateWindowState();

// Creates, shows and runs the update window until it is closed; false
// when the window could not be created.
bool RunUpdateWindow();
// True while an update thread or a receive thread still runs.
bool UpdateThreadsRunning();
