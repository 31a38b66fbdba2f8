// The EXP page frame and its FUNCTION sub-page as painted.
#include <vector>

#include "catalogue/module_ids.h"
#include "exp/exp_page_frame.h"
#include "exp/exp_page_install.h"
#include "exp/exp_page_test_fixture.h"
#include "exp/param_lists.h"
#include "ui/page_hooks.h"

namespace {

constexpr uint32_t kGrey = 0x888888;
// Expected names for rectangles 10 .. 22, in that order. VOL is absent because the painter writes
// no name for it.
const char* const kListNames[13] = {"COMP", "WAH", "FX A",  "DS/OD", "AMP",   "CAB",    "NS",
                                    "TONE CAP", "EQ", "FX B", "DELAY", "REVERB", "FX LOOP"};

TEST_F(ExpPageTest, InstallSetsThePagePainter) {
  // A value other than the expected one, so that the 203 found afterwards must come from
  // InstallExpPage.
  g_MergeKnobX = 1.0f;
  InstallExpPage();
  EXPECT_EQ(g_PageHooks.drawExpPage, &DrawExpPage);
  EXPECT_FLOAT_EQ(g_MergeKnobX, 203.0f);
}

TEST_F(ExpPageTest, FrameShowsTheEditedPedalAndItsOption) {
  // One state of the page and what it should show: the left edges of the tab and option images and
  // the style index of each button label.
  struct Case {
    const char* name;
    int editedPedal;
    uint8_t option[2];
    int hover;
    int tabX;
    int optionX;
    int functionStyle;
    int mergeStyle;
    bool closeHover;
  };
  // The "edited pedal 2" row shows that a non-zero value means EXP2 for the option as well: it is
  // read from index 1, which holds 0, so the image stands at 526 although EXP1's option is 1.
  const Case cases[] = {
      {"exp1", 0, {0, 0}, 0, 404, 526, 4, 4, false},
      {"exp2", 1, {0, 1}, 0, 547, 603, 4, 4, false},
      {"edited pedal 2 is exp2", 2, {1, 0}, 0, 547, 526, 4, 4, false},
      {"function hovered", 0, {0, 0}, 62, 404, 526, 5, 4, false},
      {"merge hovered", 0, {0, 0}, 63, 404, 526, 4, 5, false},
      {"close hovered", 0, {1, 0}, 66, 404, 603, 4, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    g_AssignViewState.editedPedal = static_cast<uint8_t>(c.editedPedal);
    g_CtrlSettings.pedalSetting[0] = c.option[0];
    g_CtrlSettings.pedalSetting[1] = c.option[1];
    g_HoverControlId = c.hover;
    g_OpenPopup = 60;
    DrawExpPage();
    const std::vector<SeenImage> expectedStart = {{155, 342, 166}, {164, c.tabX, 219}, {156, c.optionX, 297}};
    const std::vector<SeenImage> images = Images();
    // Stops the test before begin() + 3 could run past a shorter list. The comparison after it
    // covers the order too, as the frame image has to lie under the two marks.
    ASSERT_GE(images.size(), 3u);
    EXPECT_EQ(std::vector<SeenImage>(images.begin(), images.begin() + 3), expectedStart);
    EXPECT_EQ(HasImage(166, 496, 410), c.closeHover);
    EXPECT_TRUE(HasText("EXP1", 462, 229, 4));
    EXPECT_TRUE(HasText("EXP2", 604, 229, 4));
    // Styles 3 and 5 are alike: compare the drawn style with entry 4 or 5.
    const DrawOp* function = rec_.FindText(u"FUNCTION");
    const DrawOp* merge = rec_.FindText(u"MERGE");
    // Both pointers are dereferenced below, so a missing label has to end the test here.
    ASSERT_NE(function, nullptr);
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ(function->left, 462);
    EXPECT_EQ(function->top, 340);
    EXPECT_EQ(merge->left, 604);
    EXPECT_EQ(merge->top, 340);
    EXPECT_EQ(function->style.colour, g_TextStyles[c.functionStyle].colour);
    EXPECT_EQ(merge->style.colour, g_TextStyles[c.mergeStyle].colour);
    // Popup 60 (a tab click) shows no sub-page.
    EXPECT_EQ(CountImage(157), 0);
    EXPECT_EQ(CountImage(160), 0);
  }
}

// A target and the corner where its highlight image is expected.
struct TargetCase {
  int target;
  int highlightX;
  int highlightY;
};

TEST_F(ExpPageTest, FunctionSubPageHighlightsTheTargetAndPaintsItsList) {
  // Targets stand three to a row, at x 356, 499 and 643. Target 0 expects the place of target 1,
  // because painting turns a missing target into COMP.
  const TargetCase cases[] = {
      {0, 356, 73},   {1, 356, 73},   {2, 499, 73},   {3, 643, 73},   {4, 356, 123},
      {5, 499, 123},  {6, 643, 123},  {7, 356, 173},  {8, 499, 173},  {9, 643, 173},
      {10, 356, 223}, {11, 499, 223}, {12, 643, 223}, {13, 356, 274}, {14, 499, 274},
  };
  for (const TargetCase& c : cases) {
    for (int pedal = 0; pedal < 2; ++pedal) {
      SCOPED_TRACE(testing::Message() << "target " << c.target << " pedal " << pedal);
      SetUp();
      g_AssignViewState.editedPedal = static_cast<uint8_t>(pedal);
      g_EditPreset.expAssign.target[pedal] = static_cast<uint8_t>(c.target);
      // The other pedal is left without a target, so a default written to the wrong pedal would be
      // noticed.
      g_EditPreset.expAssign.target[1 - pedal] = 0;
      g_OpenPopup = 62;
      DrawExpPage();
      // A pedal without target gets COMP; the other pedal keeps its 0.
      EXPECT_EQ(g_EditPreset.expAssign.target[pedal], c.target == 0 ? 1 : c.target);
      EXPECT_EQ(g_EditPreset.expAssign.target[1 - pedal], 0);
      EXPECT_TRUE(HasImage(157, 296, 20));
      EXPECT_TRUE(HasFill(480, 270, 755, 320, kGrey));
      // Compared with the condition itself, so the grey patch must be present for FX LOOP and
      // absent for the other fourteen targets.
      EXPECT_EQ(HasFill(380, 359, 730, 390, kGrey), c.target == 13);
      EXPECT_TRUE(HasImage(164, c.highlightX, c.highlightY));
      EXPECT_GT(CountImage(kAssignFrameImage), 0);
      // Thirteen names, the list's buttons, centred on them.
      for (int i = 10; i <= 22; ++i) {
        const LayoutRect& r = g_ExpPageRects[i];
        // The offsets 55 and 10 are those the painter adds to the rectangle's corner.
        EXPECT_TRUE(HasText(kListNames[i - 10], r.left + 55, r.top + 10, 4)) << i;
      }
    }
  }
}

TEST_F(ExpPageTest, FunctionHoverImagesOneAtATime) {
  // Each row gives the hovered control, the image expected for it and the image's position.
  const int hovers[][4] = {{69, 166, 518, 678}, {85, 158, 335, 391}, {86, 159, 759, 391}};
  for (const auto& h : hovers) {
    SetUp();
    g_OpenPopup = 62;
    g_HoverControlId = h[0];
    DrawExpPage();
    EXPECT_TRUE(HasImage(h[1], h[2], h[3])) << h[0];
    // Image 166 is looked up by position because the page frame uses it as well, for control 66. A
    // sum of 1 shows that the two other hover images were not drawn.
    EXPECT_EQ(CountImage(158) + CountImage(159) + (HasImage(166, 518, 678) ? 1 : 0), 1) << h[0];
  }
}

TEST_F(ExpPageTest, TargetBytesBeyondVolFromTheUnitAreHarmless) {
  // 15 is the first value after VOL, and 255 the largest a byte can hold.
  for (int target : {15, 99, 255}) {
    SetUp();
    g_EditPreset.expAssign.target[0] = static_cast<uint8_t>(target);
    g_EditPreset.expAssign.param[0] = 255;
    g_OpenPopup = 62;
    DrawExpPage();
    // The default replaces only a target of 0; an unknown value stays in the preset as it came.
    EXPECT_EQ(g_EditPreset.expAssign.target[0], target);
    EXPECT_EQ(CountImage(164), 1);  // the tab alone
    // The names are drawn whatever the target: COMP stands at 356 + 55 and 73 + 10.
    EXPECT_TRUE(HasText("COMP", 411, 83, 4));
  }
  // A parameter byte beyond the list draws the list without a highlight.
  SetUp();
  g_EditPreset.expAssign.target[0] = 1;
  g_EditPreset.expAssign.param[0] = 250;
  g_OpenPopup = 62;
  DrawExpPage();
  EXPECT_GT(CountImage(kAssignFrameImage), 0);
}

}  // namespace
