#pragma once
// The fixed text styles of the main window, picked by index.
#include "platform/window/text_style.h"

using TextStyle = platform::TextStyle;

constexpr int kTextStyleCapacity = 50;
constexpr int kTextStyleCount = 30;  // styles 0 to 29 are defined; 30 to 49 stay empty

extern const TextStyle g_TextStyles[kTextStyleCapacity];
