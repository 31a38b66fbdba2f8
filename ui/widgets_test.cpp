/*
 * Checks that InitWidgets alone fills the slider and list tables.
 */
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include "ui/drop_down_list.h"
#include "ui/param_slider.h"

namespace {

TEST(WidgetsTest, WindowCreationSetsUpSlidersAndLists) {
  // Both tables are cleared first, so leftovers from another test cannot count.
  for (ParamSlider& s : g_ParamSliders) s = ParamSlider{};
  ResetDropDownLists();
  InitWidgets();
  int sliders = 0;
  // A slider counts as set up once it has a positive width.
  for (const ParamSlider& s : g_ParamSliders) sliders += s.right > s.left;
  EXPECT_EQ(sliders, 46);
  int lists = 0;
  for (const DropDownList& l : g_DropDownLists) lists += l.itemCount > 0;
  EXPECT_EQ(lists, 124);
  EXPECT_EQ(+g_DropDownLists[125].right, 731);
  ResetDropDownLists();
}

}  // namespace
