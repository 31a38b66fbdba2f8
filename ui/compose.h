#pragma once
// Composition of one frame of the main window into the back buffer.

// Draws the whole frame, back to front, into g_BackBufferDC, holding
// g_StateMutex from the first step to the last.
void ComposeMainWindow();
// The same steps for a caller that already holds g_StateMutex.
void ComposeFrame();
