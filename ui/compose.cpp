#include "ui/compose.h"

// The frame's painters (preset list, chain, module view, pages) are called
// from here once they exist; until then a frame leaves the back buffer as
// it is.
void ComposeMainWindow() {}
