#include <gtest/gtest.h>

#include "platform/window/text_style.h"

namespace {

struct FontCase {
  int height;
  int width;
  int weight;
};

// Cell heights and average widths as the styles use them.
const FontCase kCases[] = {{20, 8, 549}, {20, 10, 800}, {40, 15, 400}, {16, 6, 350},
                           {28, 15, 800}, {35, 12, 400}, {23, 11, 600}, {25, 10, 800},
                           {18, 8, 500}, {20, 9, 800}};

TEST(FontMappingTest, ArialIsServedByLiberationSans) {
  platform::TextStyle s{20, 8, u"Arial", 0, 0, 400};
  EXPECT_EQ(platform::MapTextStyle(s).family, u"Liberation Sans");
}

TEST(FontMappingTest, CellHeightAndAverageWidthMatchTheStyle) {
  for (const auto& k : kCases) {
    platform::TextStyle s{k.height, k.width, u"Arial", 0, 0, k.weight};
    platform::FontMapping m = platform::MapTextStyle(s);
    // Arial's cell is 2288/2048 of its em: the em is about 0.895 of the cell.
    EXPECT_NEAR(m.pixelSize, k.height * 2048.0 / 2288.0, 0.6) << k.height;
    EXPECT_NEAR(m.ascent + m.descent, k.height, 1.0) << k.height;
    EXPECT_NEAR(m.averageWidth, k.width, 0.75) << k.height << "/" << k.width;
    EXPECT_EQ(m.weight, k.weight);
  }
}

// The average width Windows gives Arial: the mean advance of the blank and
// the lower-case letters, weighted by how often they occur in English text.
// A style's width is matched against this measure, so lower-case text comes
// out as wide as the styles were drawn for.
TEST(FontMappingTest, WeightedLowerCaseAdvanceMatchesTheStyleWidth) {
  static const int kWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20,
                                   56, 56, 17, 4,  49, 56, 71, 31, 10, 18, 3,  18, 2};
  for (const auto& k : kCases) {
    platform::TextStyle s{k.height, k.width, u"Arial", 0, 0, k.weight};
    double sum = 166 * platform::TextWidth(s, u" ");
    for (int i = 0; i < 26; ++i) {
      sum += kWeights[i] * platform::TextWidth(s, std::u16string(1, static_cast<char16_t>(u'a' + i)));
    }
    EXPECT_NEAR(sum / 1000.0, k.width, 0.75) << k.height << "/" << k.width << "/" << k.weight;
  }
}

// Arial's lower-case alphabet is 28.8 average widths long (its advances sum
// to 26067 units against an average of 904.5); so is the face serving it.
TEST(FontMappingTest, AlphabetIsAsLongAsInArial) {
  platform::TextStyle s{40, 15, u"Arial", 0, 0, 400};
  double width = platform::TextWidth(s, u"abcdefghijklmnopqrstuvwxyz");
  EXPECT_NEAR(width, 15.0 * 26067.0 / 904.463, 6.0);
}

TEST(FontMappingTest, WidthZeroKeepsNaturalProportions) {
  platform::TextStyle s{20, 0, u"Arial", 0, 0, 0};
  platform::FontMapping m = platform::MapTextStyle(s);
  EXPECT_EQ(m.stretch, 100);
  EXPECT_EQ(m.weight, 400);
}

TEST(FontMappingTest, NarrowerStyleDrawsNarrowerText) {
  platform::TextStyle wide{20, 10, u"Arial", 0, 0, 400};
  platform::TextStyle narrow{20, 6, u"Arial", 0, 0, 400};
  double w10 = platform::TextWidth(wide, u"PRESET NAME");
  double w6 = platform::TextWidth(narrow, u"PRESET NAME");
  EXPECT_NEAR(w6 / w10, 0.6, 0.06);
}

TEST(FontMappingTest, NegativeHeightIsTheEmSize) {
  platform::TextStyle s{-18, 0, u"Arial", 0, 0, 400};
  EXPECT_EQ(platform::MapTextStyle(s).pixelSize, 18);
}

}  // namespace
