/*
 * Checks the style table in three ways: defined rows hold plausible values and the rest are empty,
 * rows 14 and 15 agree, and each defined row maps to a font of matching size.
 */
#include "ui/text_styles.h"

#include <gtest/gtest.h>

namespace {

TEST(TextStylesTest, DefinedStylesUseArialAndTheRestAreEmpty) {
  for (int i = 0; i < kTextStyleCapacity; ++i) {
    if (i < kTextStyleCount) {
      EXPECT_EQ(g_TextStyles[i].face, u"Arial") << i;
      EXPECT_GT(g_TextStyles[i].height, 0) << i;
      EXPECT_GE(g_TextStyles[i].weight, 0);
      EXPECT_LE(g_TextStyles[i].weight, 1000);
      uint32_t a = g_TextStyles[i].alignment;
      // The four alignments the table's constants define.
      EXPECT_TRUE(a == 0 || a == 2 || a == 6 || a == 8) << i;
    } else {
      EXPECT_TRUE(g_TextStyles[i].face.empty()) << i;
      EXPECT_EQ(g_TextStyles[i].height, 0) << i;
    }
  }
}

// Compares all but the face, which the test above already fixes as Arial for both.
TEST(TextStylesTest, FourteenAndFifteenAreTheSame) {
  const TextStyle& a = g_TextStyles[14];
  const TextStyle& b = g_TextStyles[15];
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.colour, b.colour);
  EXPECT_EQ(a.alignment, b.alignment);
  EXPECT_EQ(a.weight, b.weight);
}

// Every style's font: Liberation Sans in place of Arial, a cell as high and
// an average character as wide as the style says.
TEST(TextStylesTest, EveryStyleMapsToAFontOfItsCellAndWidth) {
  // Stops at the defined styles, since the empty ones have no face or height to map.
  for (int i = 0; i < kTextStyleCount; ++i) {
    const TextStyle& s = g_TextStyles[i];
    platform::FontMapping m = platform::MapTextStyle(s);
    EXPECT_EQ(m.family, u"Liberation Sans") << i;
    EXPECT_NEAR(m.ascent + m.descent, s.height, 1.0) << i;
    // A style of width 8 passes with an average from 7.25 to 8.75.
    EXPECT_NEAR(m.averageWidth, s.width, 0.75) << i;
    EXPECT_EQ(m.weight, s.weight) << i;
  }
}

}  // namespace
