#pragma once
// The MERGE panel of the EXP page's MERGE sub-page: per module a paint,
// press, drag and sync handler over the merge words of g_MergeModuleArea
// and the merge slider slots 16 .. 30, reached through four tables of
// fifteen handlers indexed by ModuleId (entry m - 1 for module m). VOL's
// entries hold FX LOOP's handlers.
//
// Paint and sync run inside the frame composition (g_StateMutex held);
// press and drag from the mouse handlers. UI thread only; no handler takes
// a lock, raises a request or sets g_SliderQuantMode.
#include <cstdint>

#include "catalogue/module_ids.h"

using MergePanelModelHandler = void (*)(uint8_t model);
using MergePanelPointHandler = void (*)(uint16_t x, uint16_t y, uint8_t model);

extern const MergePanelModelHandler g_MergePanelPaintHandlers[kModuleCount];
extern const MergePanelModelHandler g_MergePanelSyncHandlers[kModuleCount];
extern const MergePanelPointHandler g_MergePanelPressHandlers[kModuleCount];
extern const MergePanelPointHandler g_MergePanelDragHandlers[kModuleCount];

// The table entries of a module 1 .. 15; nothing for any other module.
void CallMergePanelPaint(int moduleId, uint8_t model);
void CallMergePanelSync(int moduleId, uint8_t model);
// For the pointer input's mergePanelPress and mergePanelDrag hooks.
void PressMergePanel(int moduleId, uint16_t x, uint16_t y, uint8_t model);
void DragMergePanel(int moduleId, uint16_t x, uint16_t y, uint8_t model);

void PaintSynthMergePanel(uint8_t model);
void PressSynthMergePanel(uint16_t x, uint16_t y, uint8_t model);
void DragSynthMergePanel(uint16_t x, uint16_t y, uint8_t model);
void SyncSynthMergePanel(uint8_t model);
void PaintCompMergePanel(uint8_t model);
void PressCompMergePanel(uint16_t x, uint16_t y, uint8_t model);
void DragCompMergePanel(uint16_t x, uint16_t y, uint8_t model);
void SyncCompMergePanel(uint8_t model);
void PaintWahMergePanel(uint8_t model);
void PressWahMergePanel(uint16_t x, uint16_t y, uint8_t model);
void DragWahMergePanel(uint16_t x, uint16_t y, uint8_t model);
void SyncWahMergePanel(uint8_t model);
void PaintFxAMergePanel(uint8_t model);
void PressFxAMergePanel(uint16_t x, uint16_t y, uint8_t model);
void DragFxAMergePanel(uint16_t x, uint16_t y, uint8_t model);
void SyncFxAMergePanel(uint8_t model);
void PaintDsOdMergePanel(uint8_t model);
void PressDsOdMergePanel(uint16_t x, uint16_t y, uint8_t model);
void DragDsOdMergePanel(uint16_t x, uint16_t y, uint8_t model);
void SyncDsOdMergePanel(uint8_t model);
void PaintAmpMergePanel(uint8_t model);
void PressAmpMergePanel(uint16_t x, uint16_t y, uint8_t model);
void DragAmpMergePanel(uint16_t x, uint16_t y, uint8_t model);
void SyncAmpMergePanel(uint8_t model);
void PaintCabMergePanel(uint8_t model);
void PressCabMergePanel(uint16_t x, uint16_t y, uint8_t model);
void DragCabMergePanel(uint16_t x, uint16_t y, uint8_t model);
void SyncCabMergePanel(uint8_t model);
void PaintNsMergePanel(uint8_t model);
void PressNsMergePanel(uint16_t x, uint16_t y, uint8_t model);
void DragNsMergePanel(uint16_t x, uint16_t y, uint8_t model);
void SyncNsMergePanel(uint8_t model);
void PaintToneCapMergePanel(uint8_t model);
void PressToneCapMergePanel(uint16_t x, uint16_t y, uint8_t model);
void DragToneCapMergePanel(uint16_t x, uint16_t y, uint8_t model);
void SyncToneCapMergePanel(uint8_t model);
void PaintEqMergePanel(uint8_t model);
void PressEqMergePanel(uint16_t x, uint16_t y, uint8_t model);
void DragEqMergePanel(uint16_t x, uint16_t y, uint8_t model);
void SyncEqMergePanel(uint8_t model);
void PaintFxBMergePanel(uint8_t model);
void PressFxBMergePanel(uint16_t x, uint16_t y, uint8_t model);
void DragFxBMergePanel(uint16_t x, uint16_t y, uint8_t model);
void SyncFxBMergePanel(uint8_t model);
void PaintDelayMergePanel(uint8_t model);
void PressDelayMergePanel(uint16_t x, uint16_t y, uint8_t model);
void DragDelayMergePanel(uint16_t x, uint16_t y, uint8_t model);
void SyncDelayMergePanel(uint8_t model);
void PaintReverbMergePanel(uint8_t model);
void PressReverbMergePanel(uint16_t x, uint16_t y, uint8_t model);
void DragReverbMergePanel(uint16_t x, uint16_t y, uint8_t model);
void SyncReverbMergePanel(uint8_t model);
void PaintFxLoopMergePanel(uint8_t model);
void PressFxLoopMergePanel(uint16_t x, uint16_t y, uint8_t model);
void DragFxLoopMergePanel(uint16_t x, uint16_t y, uint8_t model);
void SyncFxLoopMergePanel(uint8_t model);
