/*
 * Holds the pointer state as plain globals; ResetPointerState repeats their initial values, so the
 * two lists must be changed together.
 */
#include "ui/pointer_state.h"

uint16_t g_MouseX = 0;
uint16_t g_MouseY = 0;
// Not 0, which is a valid gap and a valid row.
uint8_t g_HoverChainGap = kNoHover;
uint8_t g_HoverPresetRow = kNoHover;
uint16_t g_ChainGrabOffsetX = 0;
uint16_t g_ChainGrabOffsetY = 0;
int16_t g_MarkerPressX = 0;
int16_t g_MarkerPressY = 0;
int g_ChainMarkerHover[4] = {};
int g_FocusedChainSlot = 0;

void ResetPointerState() {
  g_MouseX = 0;
  g_MouseY = 0;
  g_HoverChainGap = kNoHover;
  g_HoverPresetRow = kNoHover;
  g_ChainGrabOffsetX = 0;
  g_ChainGrabOffsetY = 0;
  g_MarkerPressX = 0;
  g_MarkerPressY = 0;
  for (int& h : g_ChainMarkerHover) h = 0;
  g_FocusedChainSlot = 0;
}
