/*
 * Checks that one CloseOpenDialogs call closes just the dialog whose title comes first in the
 * search order, using plain QDialogs registered by hand.
 */
#include "platform/window/file_dialogs.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "platform/window/app.h"
#include "platform/window/qt_internal.h"

namespace {

struct CloseCase {
  std::vector<const char*> open;  // titles of the dialogs shown, in this order
  const char* closed;             // the one a single call closes, null: none
};

TEST(CloseOpenDialogsTest, ClosesOnlyTheFirstTitleFound) {
  // The first three rows register dialogs in an order other than the search order, so closing the
  // earliest registered one would fail them.
  const CloseCase cases[] = {
      {{"Save", "Open"}, "Open"},
      {{"Select Dir", "Save as", "Save"}, "Save"},
      {{"Select Dir", "Save as"}, "Save as"},
      {{"Select Dir"}, "Select Dir"},
      {{"Other"}, nullptr},
      {{}, nullptr},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.closed ? c.closed : "none");
    // Destroyed at the end of each case, which nulls their entries in the closable list before the
    // next case.
    std::vector<std::unique_ptr<QDialog>> dialogs;
    for (const char* title : c.open) {
      auto d = std::make_unique<QDialog>();
      d->setWindowTitle(QString::fromLatin1(title));
      platform::RegisterClosableDialog(d.get());
      d->show();
      dialogs.push_back(std::move(d));
    }
    platform::CloseOpenDialogs();
    // The close is only queued until the messages are pumped.
    platform::PumpMessages();
    for (size_t i = 0; i < dialogs.size(); ++i) {
      const bool shouldClose = c.closed != nullptr && std::string(c.open[i]) == c.closed;
      EXPECT_EQ(dialogs[i]->isVisible(), !shouldClose) << c.open[i];
    }
  }
}

}  // namespace
