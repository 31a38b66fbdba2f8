#pragma once
// Numbers as text, always in the C locale ("21.5", never "21,5").
#include <string>

// value with the given number of decimals, as printf's "%.Nf" in the C locale.
std::u16string FormatFixed(double value, int decimals);
// A whole number in decimal.
std::u16string FormatInt(long long value);
