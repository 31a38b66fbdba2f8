/*
 * Puts the shared globals back to known values before a test and turns the recorded draw
 * operations into values that can be compared. A derived test sets up state, composes a frame and
 * then asks the readers, which see the recording as it stands at that call. Texts are matched by
 * content, position and style index, while sliders are recognised by geometry, by joining the
 * fills with SliderTrackRect.
 */
#pragma once
// Shared by the EXP page and merge panel tests: every record and piece of
// UI state back to program start, the back buffer recording, and readers of
// the merge sliders, texts and images that were drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/tone_capture.h"
#include "exp/exp_page_state.h"
#include "exp/merge_row_table.h"
#include "link/link_ui_state.h"
#include "ui/layout_tables.h"
#include "ui/painter_test_fixture.h"
#include "ui/param_slider.h"
#include "ui/text_styles.h"

// The defaulted equality covers all four members, so the right text in the right place still fails
// to match in another style.
struct SeenText {
  std::u16string text;
  int x;
  int y;
  int style;
  bool operator==(const SeenText&) const = default;
};

// Gives GoogleTest a readable failure message; each UTF-16 unit is cut to one char, which is exact
// for ASCII only.
inline std::ostream& operator<<(std::ostream& os, const SeenText& t) {
  return os << "\"" << std::string(t.text.begin(), t.text.end()) << "\" at (" << t.x << ", " << t.y
            << ") style " << t.style;
}

struct SeenImage {
  int id;
  int x;
  int y;
  bool operator==(const SeenImage&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SeenImage& i) {
  return os << "image " << i.id << " at (" << i.x << ", " << i.y << ")";
}

// Widens byte by byte without decoding UTF-8, so it suits ASCII literals only.
inline std::u16string Utf16(const char* s) { return std::u16string(s, s + std::strlen(s)); }

class ExpPageTest : public PainterTest {
 protected:
  // Table-driven tests call this again for each case inside one test body, so state that a case
  // can leave behind has to be reset here or in the base.
  void SetUp() override {
    PainterTest::SetUp();
    InitParamSliders();
    for (ParamSlider& s : g_ParamSliders) {
      s.hover = 0;
      s.pressed = 0;
      s.raw = 0;
    }
    g_SliderQuantMode = 0;
    g_MergeModuleArea = ModuleArea();
    // Current and shadow are blanked together, so the search for a changed cell starts with no
    // difference. The stored records stay as they are; a test that fills a slot clears it itself.
    g_MergeStore.current = MergeRecord();
    g_MergeStore.shadow = MergeRecord();
    ResetMergeRowTable();
    ResetExpPageState();
    g_AssignViewState = AssignViewState();
    std::memset(g_ToneCapSlotKinds, 0, sizeof(g_ToneCapSlotKinds));
  }

  // If two table entries agree in all six fields, the lower index is returned; -1 means that no
  // entry matches.
  static int StyleOf(const platform::TextStyle& style) {
    for (int i = 0; i < kTextStyleCount; ++i) {
      const TextStyle& s = g_TextStyles[i];
      if (s.height == style.height && s.width == style.width && s.face == style.face &&
          s.colour == style.colour && s.alignment == style.alignment && s.weight == style.weight) {
        return i;
      }
    }
    return -1;
  }

  // Module ids count from 1, so id 0 would index before the array. Record reaches the edit preset
  // and Word the merge panel's own module area: two separate sets of words.
  ModuleRecord& Record(int module) { return g_EditPreset.modules[module - 1]; }
  uint16_t& Word(int module, int word) { return g_MergeModuleArea.modules[module - 1].words[word]; }

  std::vector<SeenText> Texts() const {
    std::vector<SeenText> out;
    for (const DrawOp& op : rec_.Texts()) out.push_back({op.text, op.left, op.top, StyleOf(op.style)});
    return out;
  }
  std::vector<SeenText> TextsInStyle(int style) const {
    std::vector<SeenText> out;
    for (const SeenText& t : Texts()) {
      if (t.style == style) out.push_back(t);
    }
    return out;
  }
  bool HasText(const char* text, int x, int y, int style) const {
    for (const SeenText& t : Texts()) {
      if (t == SeenText{Utf16(text), x, y, style}) return true;
    }
    return false;
  }
  std::vector<SeenImage> Images() const {
    std::vector<SeenImage> out;
    for (const DrawOp& op : rec_.Images()) out.push_back({op.imageId, op.left, op.top});
    return out;
  }
  bool HasImage(int id, int x, int y) const { return rec_.HasImageAt(id, x, y); }
  int CountImage(int id) const { return rec_.CountImage(id); }
  bool HasFill(int left, int top, int right, int bottom, uint32_t colour) const {
    for (const DrawOp& op : Fills()) {
      if (op.left == left && op.top == top && op.right == right && op.bottom == bottom && op.colour == colour) {
        return true;
      }
    }
    return false;
  }
  // Merge slider slots (16 .. 30) whose knob was drawn, in drawing order.
  std::vector<int> SlidersDrawn() const {
    // A knob is a fill in either knob colour that reaches one pixel above and below a track and
    // starts within it. The same slot is listed again if its knob was drawn twice.
    std::vector<int> out;
    for (const DrawOp& op : Fills()) {
      if (op.colour != kSliderKnob && op.colour != kSliderKnobHover) continue;
      for (int slot = 16; slot <= 30; ++slot) {
        const LayoutRect& r = SliderTrackRect(slot);
        if (op.top == r.top - 1 && op.bottom == r.bottom + 1 && op.left >= r.left && op.left <= r.right) {
          out.push_back(slot);
        }
      }
    }
    return out;
  }
  // The value text of a slot; "" when none was drawn.
  std::u16string ValueText(int slot) const {
    // The value is expected 42 right of the track's end and 3 above its top; the first text found
    // there is returned, whatever its style.
    const LayoutRect& r = SliderTrackRect(slot);
    for (const SeenText& t : Texts()) {
      if (t.x == r.right + 42 && t.y == r.top - 3) return t.text;
    }
    return u"";
  }
};
