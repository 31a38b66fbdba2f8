#pragma once
// The module view: the preset strip with the pedal captions, the panel
// header, the lit FX LOOP button, the page-arrow and selector highlights,
// and the selected module's panel through its paint handler.

// Draws the module view of the current frame (g_StateMutex held) and brings
// the DELAY/REVERB trail state and the chain up to date.
void DrawModuleView();

// The model byte of the selected module's record in g_EditPreset (byte 1 of
// the FX LOOP record for FX LOOP); 0 for a module outside 1 .. 15.
int SelectedModelByte();

// The point where the hover highlight of a list selector is drawn, when
// control id `controlId` is hovered; false when it draws none (another id,
// or the panel does not show that selector now).
bool SelectorHighlightPoint(int controlId, int* x, int* y);
