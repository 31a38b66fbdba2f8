#pragma once
// The toolbar and page-tab highlights.

// Draws the hover (and pressed) look of the toolbar button under the pointer
// and the highlight of the page tab under the pointer.
void DrawTopButtons(int clickedId, int hoverId);
