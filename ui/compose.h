#pragma once
// Composition of one frame of the main window into the back buffer.

#include <cstdint>

// Draws the whole frame, back to front, into g_BackBufferDC, holding
// g_StateMutex from the first step to the last. Returns the shown
// generation that the frame shows: the one it found on taking the lock,
// with the bump of its own release.
uint32_t ComposeMainWindow();
// Frames ComposeMainWindow has composed so far (UI thread; read by the
// measurements of an editor at rest).
extern uint32_t g_FramesComposed;
// The same steps for a caller that already holds g_StateMutex.
void ComposeFrame();
