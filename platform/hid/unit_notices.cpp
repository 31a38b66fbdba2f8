/*
 * Looks for the udev rule file near the running program and builds the notice for a unit this user
 * may not open.
 */
#include "platform/hid/unit_notices.h"

#include <filesystem>

#include "platform/fs/program_folder.h"

namespace {

// Widens char by char, so only 7-bit text comes out right.
std::u16string Ascii(const char* text) {
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// A path that cannot be examined counts as no file instead of throwing.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string UdevRuleFilePath() {
  const std::string beside = platform::BesideProgram(kUdevRuleFileName);
  if (IsFile(beside)) return beside;
  // The program's folder ends in '/': the folder above ends at the '/'
  // before its name.
  std::string folder = platform::ProgramFolder();
  // Otherwise rfind would find the trailing slash and give the same folder again;
  // "/opt/kv/editor/" must lead to "/opt/kv/".
  if (!folder.empty()) folder.pop_back();
  const size_t slash = folder.rfind('/');
  // The root folder "/" is empty by now and has nothing above it.
  if (slash == std::string::npos) return std::string();
  const std::string above = folder.substr(0, slash + 1) + kUdevRuleFileName;
  return IsFile(above) ? above : std::string();
}

std::u16string UnitAccessDeniedText(const std::u16string& ruleFile) {
  const std::u16string section = u"the README's section \"" + Ascii(kUdevReadmeSection) + u"\"";
  const std::u16string how = ruleFile.empty()
                                 ? Ascii(kUdevRuleFileName) + u" as " + section + u" says"
                                 : u"\"" + ruleFile + u"\" as its first lines and " + section + u" say";
  return u"The KV710 Lite is connected, but this user may not open it.\r\nInstall the udev rule " +
         how + u", then unplug the KV710 Lite and plug it in again.";
}
