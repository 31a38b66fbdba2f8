#pragma once
// Shared by the painter tests: a clean state with every painter registered
// and the back buffer recording, one composed panel (the module's sync
// handler, then its painter, as the frame composition calls them), and
// readers of what was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/preset_record.h"
#include "catalogue/tone_capture.h"
#include "panel/paint_tone_cap.h"
#include "panel/panel_tables.h"
#include "ui/layout_tables.h"
#include "ui/painter_test_fixture.h"
#include "ui/param_slider.h"
#include "ui/text_styles.h"

// A text as drawn: what, where, and which entry of g_TextStyles.
struct DrawnText {
  std::u16string text;
  int x;
  int y;
  int style;
  bool operator==(const DrawnText&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DrawnText& t) {
  std::string s(t.text.begin(), t.text.end());
  return os << "\"" << s << "\" at (" << t.x << ", " << t.y << ") style " << t.style;
}

// An image as drawn.
struct DrawnImage {
  int id;
  int x;
  int y;
  bool operator==(const DrawnImage&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DrawnImage& i) {
  return os << "image " << i.id << " at (" << i.x << ", " << i.y << ")";
}

inline int StyleIndexOf(const platform::TextStyle& style) {
  for (int i = 0; i < kTextStyleCount; ++i) {
    const TextStyle& s = g_TextStyles[i];
    if (s.height == style.height && s.width == style.width && s.face == style.face &&
        s.colour == style.colour && s.alignment == style.alignment && s.weight == style.weight) {
      return i;
    }
  }
  return -1;
}

class PanelPaintTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    ResetPanelTables();
    RegisterPanelPainters();
    InitParamSliders();
    for (ParamSlider& s : g_ParamSliders) {
      s.hover = 0;
      s.pressed = 0;
      s.raw = 0;
    }
    g_SliderQuantMode = 0;
    std::memset(g_ToneCapSlotKinds, 0, sizeof(g_ToneCapSlotKinds));
    ResetToneCaptureStates();
  }

  ModuleRecord& Record(int module) { return g_EditPreset.modules[module - 1]; }
  uint16_t* Words(int module) { return Record(module).words; }
  void SetModel(int module, int model) { Record(module).model = static_cast<uint8_t>(model); }

  // One panel of a frame for the selected module: sync, then paint.
  void Compose(int module) {
    g_SelectedModule = module;
    const uint8_t model =
        module == ModuleFxLoop ? g_EditPreset.fxLoop.spare : Record(module).model;
    rec_.Clear();
    CallPanelSyncHandler(module, model);
    g_PanelPaintHandlers[module - 1](model);
  }
  // The painter alone, with the model byte given.
  void Paint(int module, uint8_t model) {
    g_SelectedModule = module;
    rec_.Clear();
    g_PanelPaintHandlers[module - 1](model);
  }

  std::vector<DrawnText> Texts() const {
    std::vector<DrawnText> out;
    for (const DrawOp& op : rec_.Texts()) {
      out.push_back({op.text, op.left, op.top, StyleIndexOf(op.style)});
    }
    return out;
  }
  // The texts that are not value texts of a panel slider.
  std::vector<DrawnText> CaptionTexts() const {
    std::vector<DrawnText> out;
    for (const DrawnText& t : Texts()) {
      if (!IsValueTextPoint(t.x, t.y)) out.push_back(t);
    }
    return out;
  }
  // The value text of slider k; "" when none was drawn.
  std::u16string ValueText(int k, int* style = nullptr) const {
    const LayoutRect& r = SliderTrackRect(k);
    for (const DrawnText& t : Texts()) {
      if (t.x == r.right + 42 && t.y == r.top - 3) {
        if (style) *style = t.style;
        return t.text;
      }
    }
    return u"";
  }
  const DrawnText* FindText(const std::u16string& text) const {
    static DrawnText found;
    for (const DrawnText& t : Texts()) {
      if (t.text == text) {
        found = t;
        return &found;
      }
    }
    return nullptr;
  }
  std::vector<DrawnImage> DrawnImages() const {
    std::vector<DrawnImage> out;
    for (const DrawOp& op : rec_.Images()) out.push_back({op.imageId, op.left, op.top});
    return out;
  }
  bool HasImage(int id, int x, int y) const { return rec_.HasImageAt(id, x, y); }
  bool ArrowsCovered() const { return HasImage(259, 83, 294) && HasImage(259, 931, 294); }
  bool AnyArrowCover() const { return !ImagesOf(259).empty(); }

  // Panel sliders (0 .. 14) whose track was drawn, in drawing order.
  std::vector<int> DrawnSliders() const {
    std::vector<int> out;
    for (const DrawOp& op : rec_.OfKind(DrawOpKind::Fill)) {
      if (op.colour != kSliderTrackDone) continue;
      for (int k = 0; k < 15; ++k) {
        const LayoutRect& r = SliderTrackRect(k);
        if (op.left == r.left && op.top == r.top && op.bottom == r.bottom) out.push_back(k);
      }
    }
    return out;
  }
  // Panel sliders whose value box was drawn.
  std::vector<int> SlidersWithValueBox() const {
    std::vector<int> out;
    for (const DrawOp& op : rec_.OfKind(DrawOpKind::Rectangle)) {
      for (int k = 0; k < 15; ++k) {
        const LayoutRect& r = SliderTrackRect(k);
        if (op.left == r.right + 12 && op.top == r.top - 5) out.push_back(k);
      }
    }
    return out;
  }

 private:
  static bool IsValueTextPoint(int x, int y) {
    for (int k = 0; k < 15; ++k) {
      const LayoutRect& r = SliderTrackRect(k);
      if (x == r.right + 42 && y == r.top - 3) return true;
    }
    return false;
  }
};

inline std::u16string U(const char* s) { return std::u16string(s, s + std::strlen(s)); }
