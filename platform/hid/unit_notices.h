#pragma once
// What the launcher and the editor tell the user when the unit is there but
// cannot be theirs: the node refuses this user (no udev rule), or another of
// our programs holds the unit (UnitLock). The README section and the rule
// file named here are the ones shipped (readme_notice_test checks them).

constexpr char kUdevRuleFileName[] = "70-kv710-lite.rules";
constexpr char kUdevReadmeSection[] = "Reaching the unit without root";

constexpr char16_t kUnitAccessDeniedText[] =
    u"The KV710 Lite is connected, but this user may not open it.\r\nInstall the udev rule "
    u"70-kv710-lite.rules as the README's section \"Reaching the unit without root\" says, then "
    u"unplug the KV710 Lite and plug it in again.";
constexpr char16_t kUnitInUseText[] =
    u"The KV710 Lite is in use by another Tavel Studio program (the editor or the firmware "
    u"update).\r\nClose that program first, then start this one again.";
