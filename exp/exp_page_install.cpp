/*
 * Resets the EXP page state, then hooks in the page painter.
 */
#include "exp/exp_page_install.h"

#include "exp/exp_page_frame.h"
#include "exp/exp_page_state.h"
#include "ui/page_hooks.h"

void InstallExpPage() {
  ResetExpPageState();
  g_PageHooks.drawExpPage = DrawExpPage;
}
