/*
 * Composes one frame of the main window by calling the painters back to front, so each later one
 * covers what earlier ones left in the back buffer. ComposeMainWindow takes the state lock, counts
 * the frame, works out the generation it will show and runs ComposeFrame under that lock. The
 * painters read the shared edit copy and pointer state directly, so the lock has to span the whole
 * sequence.
 */
#include "ui/compose.h"

#include <mutex>
#include <string>

#include "catalogue/change_signals.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "link/link_ui_state.h"
#include "link/sync_state.h"
#include "ui/back_buffer.h"
#include "ui/chain_view.h"
#include "ui/draw.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/module_view.h"
#include "ui/number_format.h"
#include "ui/page_dispatch.h"
#include "ui/page_hooks.h"
#include "ui/pointer_state.h"
#include "ui/preset_list.h"
#include "ui/text_styles.h"
#include "ui/top_buttons.h"
#include "ui/ui_state.h"

namespace {

constexpr int kBackgroundImage = 0;
constexpr int kGapHighlightImage = 153;
constexpr int kTempoRow = 80;
constexpr int kTempoModeByte = 16;

void DrawTempo() {
  // Tempos are held in tenths, so 1200 prints as 120.0; any nonzero mode byte picks the global
  // tempo.
  int tenths = g_SystemSettings.general[kTempoModeByte] == 0 ? g_EditPreset.tempo
                                                             : g_CtrlSettings.globalTempo;
  const ControlRect& r = g_ControlRects[kTempoRow];
  DrawTextAt(g_BackBufferDC, g_TextStyles[3], r.left + 26, r.top, FormatFixed(tenths / 10.0, 1));
}

void DrawFirmwareVersion() {
  // The size bounds the read, because a version that fills its field has no terminator.
  std::u16string text = ReadFixedName(g_DeviceInfo.versionB, kDeviceVersionSize) + u" beta";
  DrawTextAt(g_BackBufferDC, g_TextStyles[22], 25, 770, text);
}

}  // namespace

void ComposeFrame() {
  g_PageHooks.frameStep();
  DrawImage(kBackgroundImage, 0, 0);
  DrawTempo();
  DrawTopButtons(g_ClickedControlId, g_HoverControlId);
  DrawChainMarkers();
  // Values from 15 up, such as 255, mean no gap is hovered; the test also keeps the table index in
  // range.
  if (g_HoverChainGap < kChainGapCount) {
    const LayoutRect& gap = g_ChainGapRects[g_HoverChainGap];
    DrawImage(kGapHighlightImage, gap.left + 4, gap.top + 36);
  }
  // Must run before DrawModuleView, which paints the panel from what the sync handler prepared.
  CallPanelSync(g_SelectedModule, static_cast<uint8_t>(SelectedModelByte()));
  DrawModuleView();
  DrawPresetList(g_CurrentPresetIndex, g_LoadedPresetIndex);
  DrawChain(g_EditPreset.chain, g_HoverControlId);
  DrawPage(g_OpenView);
  if (g_ClickedControlId >= 2001 && g_ClickedControlId <= 2014) DrawPageList(g_ClickedControlId);
  DrawFirmwareVersion();
}

uint32_t g_FramesComposed = 0;

uint32_t ComposeMainWindow() {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  ++g_FramesComposed;
  // Other releases bump the generation before they let the lock go, so
  // none can come between this reading and the frame; ShownValue stores
  // can, and then the generation moves past the one returned.
  const uint32_t shown = ShownGeneration() + 1;
  ComposeFrame();
  return shown;
}
