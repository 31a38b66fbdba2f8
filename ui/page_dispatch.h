#pragma once
// What is drawn over the module view: the open page, the model list of the
// selected module, the option lists of the module pages, the TONE CAP
// overlays and the SYSTEM page's colour lists.
#include <cstdint>

// Draws what the open view (g_OpenView) names; nothing for 0 or an unknown
// view. A value that an open list cannot show is lowered to its last item in
// g_EditPreset first. Caller holds g_StateMutex.
void DrawPage(int view);
// The model list of a module (ModuleId 2 .. 13); nothing for the others.
void DrawOpenList(int module);
// The colour list of control 2001 .. 2014 unless it was closed by a click;
// the settings byte it shows is lowered to 7 first.
void DrawPageList(int controlId);

// The list of the list table that view `view` opens among the module-page
// option lists, as it stands now (the SYNTH voice, the CAB page, the CAB
// model and the trail state decide some); -1 when the view opens none now.
int ModulePageListOf(int view);
