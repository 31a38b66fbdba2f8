/*
 * Formats numbers with std::to_chars, which ignores the locale, and widens the resulting ASCII
 * characters one by one.
 */
#include "ui/number_format.h"

#include <charconv>

namespace {

std::u16string Widen(const char* first, const char* last) {
  std::u16string out;
  for (const char* p = first; p != last; ++p) out.push_back(static_cast<char16_t>(*p));
  return out;
}

}  // namespace

std::u16string FormatFixed(double value, int decimals) {
  // The largest double has 309 digits before the point; with sign, point and 20 decimals that
  // makes 331 characters.
  char buf[400];
  if (decimals < 0) decimals = 0;
  if (decimals > 20) decimals = 20;
  auto r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return std::u16string();
  return Widen(buf, r.ptr);
}

std::u16string FormatInt(long long value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof(buf), value);
  return Widen(buf, r.ptr);
}
