/*
 * Compares formatted numbers with literal texts and checks that the decimal point does not follow
 * the process locale.
 */
#include "ui/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

TEST(NumberFormatTest, FixedAndWholeNumbers) {
  struct Case {
    double value;
    int decimals;
    const char16_t* text;
  } cases[] = {{21.5, 1, u"21.5"}, {120.0, 1, u"120.0"}, {-60, 0, u"-60"},
               {0.25, 2, u"0.25"}, {2600 / 10.0, 1, u"260.0"}, {1.0 / 3, 3, u"0.333"}};
  for (const auto& k : cases) EXPECT_EQ(FormatFixed(k.value, k.decimals), k.text);
  EXPECT_EQ(FormatInt(-12345), u"-12345");
  EXPECT_EQ(FormatInt(0), u"0");
}

TEST(NumberFormatTest, DecimalPointWhateverTheUserLocale) {
  const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"};
  for (const char* l : locales) {
    // setlocale returns null for a locale that is not installed, and such a locale is skipped
    // rather than failed.
    if (!std::setlocale(LC_ALL, l)) continue;
    EXPECT_EQ(FormatFixed(21.5, 1), u"21.5") << l;
  }
  // The locale is process-wide, so it is put back for the snprintf check below and for later
  // tests.
  std::setlocale(LC_ALL, "C");
  // printf keeps the point too once the application has set LC_NUMERIC.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", 21.5);
  EXPECT_STREQ(buf, "21.5");
}

}  // namespace
