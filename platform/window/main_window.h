#pragma once
// The editor's main window: one top-level window with a fixed design size,
// whose events reach the code through the handlers it registers.
#include <cstdint>
#include <string>

namespace platform {

constexpr int kDesignWidth = 1232;
constexpr int kDesignHeight = 778;

// Windows-style virtual key codes handed to the key handlers.
enum VirtualKey : int {
  VkBack = 0x08, VkTab = 0x09, VkReturn = 0x0D, VkEscape = 0x1B, VkSpace = 0x20,
  VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28, VkDelete = 0x2E,
  // '0'..'9' are 0x30..0x39, 'A'..'Z' are 0x41..0x5A.
};

// Handlers called on the UI thread. Pointer positions are client
// coordinates (pixels of the window's client area; negative or beyond the
// client size while the button is held and the pointer is outside). Any
// handler may be null.
struct WindowHandlers {
  void (*onPaint)() = nullptr;                        // draw with PresentCanvas
  void (*onLButtonDown)(int x, int y) = nullptr;
  void (*onLButtonUp)(int x, int y) = nullptr;
  void (*onMouseMove)(int x, int y) = nullptr;
  void (*onMouseWheel)(int x, int y, int delta) = nullptr;  // 120 per notch, up positive
  void (*onKeyDown)(int virtualKey, bool ctrl) = nullptr;
  void (*onKeyUp)(int virtualKey) = nullptr;
  void (*onFocusLost)() = nullptr;
  void (*onResize)(int clientWidth, int clientHeight) = nullptr;
  void (*onTimer)(int id) = nullptr;
  // Posted (PostToMainWindow) and sent (SendToMainWindow) messages.
  void (*onMessage)(uint32_t msg, uintptr_t w, intptr_t l) = nullptr;
  // The user asked to close the window; the window stays until the code
  // calls DestroyMainWindow. Without this handler the window is destroyed.
  void (*onClose)() = nullptr;
};

void SetWindowHandlers(const WindowHandlers& handlers);  // UI thread

// Announces the main window before other threads may reach it (UI thread,
// before CreateMainWindow): from now on what they post or send to the
// window, the loading dialog's steps and closes with it, is kept in order
// and delivered once the window exists; a sender waits for that meanwhile.
// DestroyMainWindow ends the wait whether or not the window was made.
void ExpectMainWindow();
// Creates the main window, hidden, with a client area of the design size;
// what was kept for it since ExpectMainWindow is then delivered, in order,
// by the message loop.
bool CreateMainWindow(const std::u16string& title);
// Destroys the main window with its edit box and stops every timer.
// Idempotent. Senders waiting in SendToMainWindow return at once.
void DestroyMainWindow();
bool MainWindowExists();

void ShowMainWindow(bool show);             // UI thread
bool MainWindowVisible();
void MoveMainWindow(int x, int y);          // top-left corner of the frame
void SetClientSize(int width, int height);  // UI thread
void GetClientSize(int* width, int* height);
// Device pixels per client-area pixel of the main window (the screen's
// scale, a high-density screen's or QT_SCALE_FACTOR's); 1 without a window.
double MainWindowDeviceScale();

// A window without frame or title bar: the whole window is client area
// (UI thread). The window keeps its client size and stays shown or hidden
// as it was. MainWindowFrameless says which it is.
void SetMainWindowFrameless(bool frameless);
bool MainWindowFrameless();
// Hands the main window to the window system's move loop, which moves it
// with the pointer while the left button stays held, as a drag of a title
// bar does. Call it from the left-button press handler (UI thread); it
// returns at once. False when there is no window or the window system
// offers no such move.
bool StartWindowDrag();

// Asks for a repaint (any thread).
void InvalidateMainWindow();

// Posts a message to the main window (any thread). Posts of every kind,
// loading-dialog steps included, arrive in the order they were posted.
// A message posted while the window is expected and not made yet is kept
// for it (ExpectMainWindow); one that arrives when the window is gone is
// dropped.
void PostToMainWindow(uint32_t msg, uintptr_t w, intptr_t l);
// Calls the message handler on the UI thread and waits for it (directly on
// the UI thread). While the window is expected and not made yet the call
// waits for it and is then handled in its turn. Returns false at once when
// the window is gone or the message loop has ended, so a thread that the
// UI thread joins never hangs.
bool SendToMainWindow(uint32_t msg, uintptr_t w, intptr_t l);

// Timers by id (any thread): SetTimer replaces a running timer of that id.
void SetTimer(int id, int milliseconds);
void KillTimer(int id);
bool TimerRunning(int id);  // UI thread

// Busy lock: the wait cursor over the main window (any thread). The flag
// is atomic; the cursor follows through the post queue.
void SetBusy(bool busy);
bool IsBusy();

// Gives the main window the keyboard focus (any thread; queued).
void FocusMainWindow();
// Virtual keys KeyHeld answers for.
constexpr int VkShift = 0x10;
constexpr int VkControl = 0x11;
// True while the key (VkShift or VkControl) is held, as the last input
// event reported it; false for any other key (UI thread).
bool KeyHeld(int virtualKey);

}  // namespace platform
