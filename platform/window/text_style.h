#pragma once
// How a text is drawn: the fields of a Windows LOGFONT that the editor uses,
// mapped to a font of the window system by the layer.
#include <cstdint>
#include <string>

namespace platform {

// Alignment flags as the Windows text-alignment flags.
enum TextAlign : uint32_t {
  TextAlignLeft = 0, TextAlignRight = 2, TextAlignCenter = 6,
  TextAlignTop = 0, TextAlignBottom = 8, TextAlignBaseline = 24,
};

struct TextStyle {
  int32_t height = 0;      // cell height in pixels (negative: character height)
  int32_t width = 0;       // average character width in pixels (0: natural)
  std::u16string face;     // typeface name
  uint32_t colour = 0;     // COLORREF 0x00BBGGRR
  uint32_t alignment = 0;  // TextAlign flags
  int32_t weight = 0;      // 0 to 1000 (0: normal)
};

// What a style becomes on this system (for tests and diagnostics).
struct FontMapping {
  int pixelSize = 0;         // em size
  int stretch = 100;         // percent
  int weight = 400;
  std::u16string family;     // family actually used
  double ascent = 0;         // measured, pixels
  double descent = 0;
  double averageWidth = 0;   // average character width after stretching
};
FontMapping MapTextStyle(const TextStyle& style);

// Width in pixels of text drawn in the style.
double TextWidth(const TextStyle& style, const std::u16string& text);

}  // namespace platform
