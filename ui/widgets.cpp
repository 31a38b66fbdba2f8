/*
 * Sets up the sliders, then the drop-down lists.
 */
#include "ui/widgets.h"

#include "ui/drop_down_list.h"
#include "ui/param_slider.h"

void InitWidgets() {
  InitParamSliders();
  InitDropDownLists();
}
