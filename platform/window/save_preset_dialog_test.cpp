// The save-preset dialog as the user sees it: every text it shows is drawn
// with a glyph for each of its characters, in the fonts the set-up
// installs, not with the box of a missing one.
#include "platform/window/save_preset_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QTextLayout>

#include <string>
#include <utility>
#include <vector>

#include "platform/window/app.h"

namespace {

// Whether the character at text[at] (a pair of surrogates counts as one)
// is drawn in font with a glyph of its own: laid out as a widget lays out
// its text, each glyph comes from the font, or the fallback font, that
// has it; glyph 0 is the box drawn for a character no font has.
bool DrawnWithAGlyph(const QString& character, const QFont& font) {
  QTextLayout layout(character, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  if (runs.isEmpty()) return false;
  for (const QGlyphRun& run : runs) {
    for (const quint32 glyph : run.glyphIndexes()) {
      if (glyph == 0) return false;
    }
  }
  return true;
}

// The characters of text that are drawn without a glyph, as "U+XXXX".
std::string MissingGlyphs(const QString& text, const QFont& font) {
  std::string missing;
  for (int i = 0; i < text.size(); ++i) {
    const int length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(i, length);
    i += length - 1;
    if (character.trimmed().isEmpty()) continue;  // a blank draws nothing
    if (!DrawnWithAGlyph(character, font)) {
      missing += " U+" + QString::number(character.toUcs4().front(), 16).toUpper().toStdString();
    }
  }
  return missing;
}

struct ShownText {
  std::string where;
  QString text;
  QFont font;
};

// The dialog, opened as the toolbar's Save opens it: its title, its labels,
// the group's title, the buttons and the slot list's entries, each with the
// font it is drawn in; the dialog is then cancelled.
TEST(SavePresetDialog, EveryTextItShowsIsDrawnWithAGlyphForEachCharacter) {
  ASSERT_TRUE(platform::IsUiThread());
  std::vector<ShownText> shown;
  std::vector<std::string> labels;
  platform::PostToUi([&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    shown.push_back({"the title", dialog->windowTitle(), dialog->font()});
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
      shown.push_back({"a label", label->text(), label->font()});
      labels.push_back(label->text().toStdString());
    }
    for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
      shown.push_back({"a group's title", group->title(), group->font()});
    }
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
      shown.push_back({"a button", button->text(), button->font()});
    }
    for (QComboBox* list : dialog->findChildren<QComboBox*>()) {
      for (int i = 0; i < list->count(); ++i) {
        shown.push_back({"the slot list", list->itemText(i), list->font()});
      }
    }
    dialog->close();
  });
  EXPECT_EQ(platform::RunSavePresetDialog(u"Clean Tone", {u"01A", u"01B", u"85C"}, 1, {}),
            platform::kSaveDialogCancelled);
  EXPECT_EQ(labels, (std::vector<std::string>{"Number:", "Name:"}));
  ASSERT_GT(shown.size(), 5u) << "the dialog was not shown";
  for (const ShownText& s : shown) {
    EXPECT_EQ(MissingGlyphs(s.text, s.font), "")
        << s.where << " \"" << s.text.toStdString() << "\" drawn in " << s.font.family().toStdString();
  }
}

}  // namespace
