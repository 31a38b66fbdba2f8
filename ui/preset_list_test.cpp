/*
 * Checks the drawing of the preset list and of the top buttons through the operations the
 * fixture's recording canvas collects in rec_. A test sets the list globals, draws once and
 * compares fills, texts and images by position and order. The list starts at x = 990, y = 170 with
 * rows 23 pixels apart, and the expected coordinates follow from that.
 */
#include "ui/preset_list.h"

#include <gtest/gtest.h>

#include <array>

#include "catalogue/preset_record.h"
#include "ui/painter_test_fixture.h"
#include "ui/top_buttons.h"

namespace {

class PresetListTest : public PainterTest {
 protected:
  // The fill colours by row, in drawing order.
  std::vector<std::pair<int, uint32_t>> Bands() const {
    // Turns a fill's top back into its row, so (216 - 170) / 23 = 2, and checks on the way that
    // the band is list-wide, 20 high and on the row grid.
    std::vector<std::pair<int, uint32_t>> out;
    for (const DrawOp& f : Fills()) {
      EXPECT_EQ(f.left, 990);
      EXPECT_EQ(f.right, 1182);
      EXPECT_EQ(f.bottom - f.top, 20);
      EXPECT_EQ((f.top - 170) % 23, 0);
      out.push_back({(f.top - 170) / 23, f.colour});
    }
    return out;
  }
};

TEST_F(PresetListTest, RowsShowSlotLabelsAndNamesFromTheTop) {
  struct Case {
    int top;
    int thumbY;
  };
  // The thumb position is cut to whole pixels: top 1 gives 184 + 1.53, so 185.
  const Case cases[] = {{0, 184}, {1, 185}, {100, 336}, {236, 544}};
  for (const Case& c : cases) {
    // Set up anew for each case, because the count of 38 texts holds for a single frame.
    SetUp();
    for (int s = 0; s < kPresetSlotCount; ++s) {
      SetPresetName(&g_PresetBank[s], u"Name " + std::u16string(g_PresetSlotLabels[s]));
    }
    g_PresetListTop = c.top;
    // Preset 500 doesn't exist, so no row is treated as current or loaded and the names all come
    // from the bank.
    DrawPresetList(500, 500);
    auto texts = rec_.Texts();
    ASSERT_EQ(texts.size(), 38u) << c.top;
    for (int i = 0; i < kPresetListRows; ++i) {
      // Each row draws its label and then its name, so row i owns texts 2i and 2i + 1.
      const DrawOp& label = texts[2 * i];
      const DrawOp& name = texts[2 * i + 1];
      std::u16string slot = g_PresetSlotLabels[c.top + i];
      EXPECT_EQ(label.text, slot);
      EXPECT_EQ(label.left, 990);
      EXPECT_EQ(label.top, 170 + 23 * i + 20);
      EXPECT_EQ(label.style.alignment, 8u);  // left/bottom, style 0
      EXPECT_EQ(name.text, u"Name " + slot);
      EXPECT_EQ(name.left, 1030);
      EXPECT_EQ(name.top, label.top);
    }
    ASSERT_EQ(ImagesOf(60).size(), 1u);
    EXPECT_EQ(ImagesOf(60)[0].left, 1181);
    EXPECT_EQ(ImagesOf(60)[0].top, c.thumbY) << c.top;
  }
  EXPECT_EQ(rec_.Texts()[36].text, u"85C");  // top 236: the last row is slot 254
}

TEST_F(PresetListTest, HoverSelectionAndCurrentBandsInThatOrder) {
  g_PresetListTop = 10;
  g_HoverPresetRow = 3;
  // With top 10, slot 12 is row 2, slot 13 row 3 and slot 28 row 18, the last one shown.
  g_PresetSelectionFlags[12] = 1;
  g_PresetSelectionFlags[13] = 1;
  g_PresetSelectionFlags[9] = 1;    // above the view: no band
  g_PresetSelectionFlags[29] = 1;   // below it (row 19): no band
  g_PresetSelectionFlags[28] = 1;   // the last row
  DrawPresetList(13, 13);
  // Row 3 is hovered, selected and current at once, so it is filled three times and the current
  // colour ends up visible.
  auto bands = Bands();
  std::vector<std::pair<int, uint32_t>> expected = {
      {3, kPresetHoverColour},    {2, kPresetSelectedColour}, {3, kPresetSelectedColour},
      {18, kPresetSelectedColour}, {3, kPresetCurrentColour}};
  EXPECT_EQ(bands, expected);
  EXPECT_EQ(rec_.FindText(u"*"), nullptr) << "not modified";
}

TEST_F(PresetListTest, CurrentPresetOutOfViewLeavesNoBandAndNoMark) {
  g_PresetListTop = 20;
  g_PresetModified = 1;
  g_HoverPresetRow = kNoHover;
  DrawPresetList(5, 5);
  EXPECT_TRUE(Fills().empty());
  EXPECT_EQ(rec_.FindText(u"*"), nullptr);
}

// The edited name replaces the stored one only while the modified flag is set; the bank entry
// itself doesn't change.
TEST_F(PresetListTest, ModifiedPresetShowsTheEditedNameAndTheMark) {
  g_PresetListTop = 0;
  SetPresetName(&g_PresetBank[4], u"Stored");
  SetPresetName(&g_EditPreset, u"Edited");
  g_PresetModified = 1;
  DrawPresetList(4, 4);
  EXPECT_NE(rec_.FindText(u"Edited"), nullptr);
  EXPECT_EQ(rec_.FindText(u"Stored"), nullptr);
  const DrawOp* mark = rec_.FindText(u"*");
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->left, 980);
  EXPECT_EQ(mark->top, 170 + 23 * 4);
  EXPECT_EQ(mark->style.height, 35);

  // Not modified: the stored name.
  rec_.Clear();
  g_PresetModified = 0;
  DrawPresetList(4, 4);
  EXPECT_NE(rec_.FindText(u"Stored"), nullptr);
  EXPECT_EQ(rec_.FindText(u"Edited"), nullptr);
}

TEST_F(PresetListTest, AFirstRowPastTheLastSlotDrawsNoRowBeyondIt) {
  g_PresetListTop = 250;  // only slots 250 .. 254 exist
  for (int s = 0; s < kPresetSlotCount; ++s) SetPresetName(&g_PresetBank[s], u"P");
  DrawPresetList(0, 0);
  // Five rows with two texts each; text 8 is the label of the fifth, slot 254.
  EXPECT_EQ(rec_.Texts().size(), 10u);
  EXPECT_EQ(rec_.Texts()[8].text, u"85C");
}

TEST_F(PresetListTest, ToolbarAndTabHighlights) {
  struct Case {
    int hover;
    int clicked;
    int buttonDown;
    std::vector<std::array<int, 3>> images;  // id, x, y
  };
  // The pressed image is added over the hover image only when the button is down and the clicked
  // control is the hovered one: hover 4 with clicked 1 shows just the hover image. Hover 0, 9 and
  // 12 draw nothing.
  const Case cases[] = {
      {1, 0, 0, {{1, 502, 42}}},
      {2, 2, 0, {{2, 689, 42}}},
      {2, 2, 1, {{2, 689, 42}, {6, 689, 42}}},
      {3, 3, 1, {{3, 875, 42}, {7, 875, 42}}},
      {4, 1, 1, {{4, 1062, 42}}},
      {5, 0, 0, {{14, 209, 120}}},
      {6, 0, 0, {{15, 459, 119}}},
      {7, 0, 0, {{16, 584, 120}}},
      {8, 0, 0, {{17, 709, 120}}},
      {349, 0, 0, {{214, 334, 120}}},
      {371, 0, 0, {{224, 187, 120}}},
      {0, 0, 1, {}},
      {9, 0, 0, {}},
      {12, 0, 0, {}},
  };
  for (const Case& c : cases) {
    // The images are counted per case, so those of the previous case must go first.
    rec_.Clear();
    g_ButtonDown = c.buttonDown;
    DrawTopButtons(c.clicked, c.hover);
    auto images = rec_.Images();
    ASSERT_EQ(images.size(), c.images.size()) << c.hover;
    for (size_t i = 0; i < images.size(); ++i) {
      EXPECT_EQ(images[i].imageId, c.images[i][0]) << c.hover;
      EXPECT_EQ(images[i].left, c.images[i][1]) << c.hover;
      EXPECT_EQ(images[i].top, c.images[i][2]) << c.hover;
    }
  }
}

}  // namespace
