#pragma once
// Composition of one frame of the main window into the back buffer.

// Draws the whole frame, back to front, into g_BackBufferDC.
void ComposeMainWindow();
