#pragma once
// A stand-in for the value edit box's window in tests: records where the
// box is shown, how often it is hidden and its text.
#include <string>
#include <vector>

#include "entry/box_placement.h"
#include "entry/value_edit_box.h"

struct BoxRecord {
  std::vector<BoxPlace> shows;
  int hides = 0;
  std::u16string text;
};

inline BoxRecord g_BoxRecord;

inline void RecordBoxOps() {
  g_BoxRecord = BoxRecord();
  g_ValueEditBoxOps.show = [](int x, int y, int w, int h) {
    g_BoxRecord.shows.push_back(BoxPlace{x, y, w, h});
  };
  g_ValueEditBoxOps.hide = [] { ++g_BoxRecord.hides; };
  g_ValueEditBoxOps.setText = [](const std::u16string& t) { g_BoxRecord.text = t; };
  g_ValueEditBoxOps.text = [] { return g_BoxRecord.text; };
}
