#pragma once
// The back buffer: one 1232 x 778 picture that every painter draws into in
// design coordinates, copied to the window stretched to the client size.
#include <memory>

#include "platform/window/canvas.h"
#include "ui/layout_tables.h"  // kDesignWidth, kDesignHeight

// What the painters draw on; null outside CreateBackBuffer..DeleteBackBuffer.
extern platform::Canvas* g_BackBufferDC;
extern std::unique_ptr<platform::ImageCanvas> g_BackBufferBitmap;
// The picture last handed to the window (design size): what the window
// shows, stretched, wherever it has painted since. Lives with the back
// buffer.
extern std::unique_ptr<platform::ImageCanvas> g_ShownPicture;

// Creates the back buffer, black (window creation).
void CreateBackBuffer();
// Deletes it (window destruction); again, or before any creation, does nothing.
void DeleteBackBuffer();
// The paint handler: copies the whole picture to the window at
// trunc(1232 x g_ScaleX) by trunc(778 x g_ScaleY) pixels (the whole client
// area when the scales are the client's size over the design's), as far as the
// paint reaches; the picture is the one FrameToPaint gives for the paint's
// extent (repaint.h). Does nothing once the back buffer is gone.
void PaintMainWindow();
// The size of that copy.
void StretchedFrameSize(int* width, int* height);
