#pragma once
// What the launcher and the editor tell the user when the unit is there but
// cannot be theirs: the node refuses this user (no udev rule), or another of
// our programs holds the unit (UnitLock). The README section and the rule
// file named here are the ones shipped (readme_notice_test checks them).
// The rule file ships at the top of the ready-to-run tree, beside the
// launcher, so that a tree copied anywhere can still be set up: the notice
// gives its path there.

#include <string>

constexpr char kUdevRuleFileName[] = "70-kv710-lite.rules";
constexpr char kUdevReadmeSection[] = "Reaching the unit without root";

// The rule file of the running program's tree (UTF-8, absolute): beside the
// program (the launcher), else in the folder above it (the editor's own
// folder lies beside the launcher); empty when neither holds it.
std::string UdevRuleFilePath();

// The notice of a unit whose node refuses this user. ruleFile: the rule
// file's path (UdevRuleFilePath, as UTF-16), or empty when the tree does not
// hold it: the notice then names the file alone.
std::u16string UnitAccessDeniedText(const std::u16string& ruleFile);

constexpr char16_t kUnitInUseText[] =
    u"The KV710 Lite is in use by another Tavel Studio program (the editor or the firmware "
    u"update).\r\nClose that program first, then start this one again.";
