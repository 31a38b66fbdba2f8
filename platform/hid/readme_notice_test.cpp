// The notices that send the user to the README: the section they name is
// the README's, and it installs the rule file they name, with the commands
// the rule file gives.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hid/unit_notices.h"

namespace {

std::string ReadAll(const char* path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += static_cast<char>(c);
  return out;
}

// The section's text: from its heading to the next heading.
std::string ReadmeSection(const std::string& readme, const std::string& name) {
  const size_t heading = readme.find("# " + name + "\n");
  if (heading == std::string::npos) return std::string();
  const size_t end = readme.find("\n#", heading + name.size());
  return readme.substr(heading, end == std::string::npos ? std::string::npos : end - heading);
}

// The commands of the rule file's install comment ("#   sudo ...").
std::vector<std::string> RuleFileCommands(const std::string& rules) {
  std::vector<std::string> commands;
  std::istringstream in(rules);
  std::string line;
  while (std::getline(in, line)) {
    const size_t sudo = line.find("sudo ");
    if (line.rfind("#", 0) == 0 && sudo != std::string::npos) commands.push_back(line.substr(sudo));
  }
  return commands;
}

TEST(UnitNotices, TheAccessNoticeNamesTheRuleFileAndTheReadmeSectionThatInstallsIt) {
  const std::string notice = Narrow(kUnitAccessDeniedText);
  EXPECT_NE(notice.find(kUdevRuleFileName), std::string::npos);
  EXPECT_NE(notice.find(std::string("\"") + kUdevReadmeSection + "\""), std::string::npos);
  EXPECT_NE(std::string(KV_UDEV_RULE_FILE).find(kUdevRuleFileName), std::string::npos);

  const std::string section = ReadmeSection(ReadAll(KV_README_FILE), kUdevReadmeSection);
  ASSERT_FALSE(section.empty()) << "no README section \"" << kUdevReadmeSection << "\"";
  const std::vector<std::string> commands = RuleFileCommands(ReadAll(KV_UDEV_RULE_FILE));
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_NE(commands[0].find(kUdevRuleFileName), std::string::npos) << commands[0];
  // The README gives the rule file's commands, spelt the same.
  for (const std::string& command : commands) {
    EXPECT_NE(section.find(command), std::string::npos)
        << "the README's section lacks: " << command << "\n" << section;
  }
  EXPECT_NE(section.find("udevadm control --reload-rules"), std::string::npos) << section;
}

}  // namespace
