// The notices that send the user to the README: the section they name is
// the README's, and it installs the rule file they name, with the commands
// the rule file gives, which work in the ready-to-run tree as in the
// repository. The notice gives the rule file's path in the program's tree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs/program_folder.h"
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

// The source file of "sudo cp <file> <folder>".
std::string CopiedFile(const std::string& command) {
  std::istringstream in(command);
  std::string sudo, cp, file;
  in >> sudo >> cp >> file;
  return cp == "cp" ? file : std::string();
}

TEST(UnitNotices, TheAccessNoticeNamesTheRuleFileAndTheReadmeSectionThatInstallsIt) {
  // The words the user reads: the rule file's name and the README section's.
  const std::string ruleFile = "70-kv710-lite.rules";
  const std::string sectionName = "Reaching the unit without root";
  EXPECT_EQ(Narrow(UnitAccessDeniedText(u"")),
            "The KV710 Lite is connected, but this user may not open it.\r\nInstall the udev rule "
            "70-kv710-lite.rules as the README's section \"Reaching the unit without root\" says, then "
            "unplug the KV710 Lite and plug it in again.");
  EXPECT_EQ(Narrow(UnitAccessDeniedText(u"/home/u/kv tree/70-kv710-lite.rules")),
            "The KV710 Lite is connected, but this user may not open it.\r\nInstall the udev rule "
            "\"/home/u/kv tree/70-kv710-lite.rules\" as its first lines and the README's section "
            "\"Reaching the unit without root\" say, then unplug the KV710 Lite and plug it in again.");
  EXPECT_EQ(std::filesystem::path(KV_UDEV_RULE_FILE).filename(), ruleFile);

  const std::string section = ReadmeSection(ReadAll(KV_README_FILE), sectionName);
  ASSERT_FALSE(section.empty()) << "no README section \"" << sectionName << "\"";
  const std::vector<std::string> commands = RuleFileCommands(ReadAll(KV_UDEV_RULE_FILE));
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_NE(commands[0].find(ruleFile), std::string::npos) << commands[0];
  // The README gives the rule file's commands, spelt the same.
  for (const std::string& command : commands) {
    EXPECT_NE(section.find(command), std::string::npos)
        << "the README's section lacks: " << command << "\n" << section;
  }
  EXPECT_NE(section.find("udevadm control --reload-rules"), std::string::npos) << section;
  // The copy works in the folders the README names: the ready-to-run tree
  // (beside the launcher) and the repository's folder of the rule file.
  const std::string copied = CopiedFile(commands[0]);
  ASSERT_FALSE(copied.empty()) << commands[0];
  const std::filesystem::path repositoryFolder = std::filesystem::path(KV_UDEV_RULE_FILE).parent_path();
  const std::filesystem::path projectRoot = std::filesystem::path(KV_README_FILE).parent_path();
  for (const std::filesystem::path& folder : {std::filesystem::path(KV_DIST_DIR), repositoryFolder}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / copied)) << folder / copied;
  }
  EXPECT_NE(section.find("build/dist/"), std::string::npos) << section;
  EXPECT_NE(section.find(repositoryFolder.lexically_relative(projectRoot).string() + "/"), std::string::npos)
      << section;
}

// The sections a user reads when a program does not reach the unit or does
// not start name only what the user should do: the offscreen platform of
// the tests and screenshots shows a program's boxes to nobody.
TEST(UnitNotices, TheUsersSectionsSendNoOneOffscreen) {
  const std::string readme = ReadAll(KV_README_FILE);
  for (const char* name : {"Reaching the unit without root", "When a program does not start"}) {
    const std::string section = ReadmeSection(readme, name);
    ASSERT_FALSE(section.empty()) << name;
    EXPECT_EQ(section.find("offscreen"), std::string::npos) << section;
  }
}

// A folder of its own, removed at the end.
struct TempTree {
  TempTree() {
    char name[] = "/tmp/kv_rule_tree_XXXXXX";
    if (::mkdtemp(name)) root = name;
  }
  ~TempTree() {
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }
  std::string root;
};

// Where the program's tree holds the rule file: beside the program (the
// launcher at the top of the tree), or in the folder above (the editor in
// its own folder beside the launcher); nowhere else.
TEST(UnitNotices, TheRuleFileIsFoundInTheProgramsTree) {
  TempTree t;
  ASSERT_FALSE(t.root.empty());
  const std::string tree = t.root + "/kv tree";
  std::filesystem::create_directories(tree + "/TAVEL_KV710LITE/deeper");
  std::filesystem::create_directories(t.root + "/bare/TAVEL_KV710LITE");
  std::filesystem::create_directories(t.root + "/odd/" + kUdevRuleFileName);  // a folder of its name
  std::ofstream(tree + "/" + kUdevRuleFileName) << "#\n";
  const std::string rule = tree + "/" + kUdevRuleFileName;
  struct Case {
    std::string programFolder;
    std::string found;
  } const cases[] = {
      {tree, rule},
      {tree + "/", rule},
      {tree + "/TAVEL_KV710LITE", rule},
      {tree + "/TAVEL_KV710LITE/deeper", ""},
      {t.root + "/bare", ""},
      {t.root + "/bare/TAVEL_KV710LITE", ""},
      {t.root + "/odd", ""},
      // The ready-to-run tree the build lays out.
      {KV_DIST_DIR, std::string(KV_DIST_DIR) + "/" + kUdevRuleFileName},
      {std::string(KV_DIST_DIR) + "/TAVEL_KV710LITE", std::string(KV_DIST_DIR) + "/" + kUdevRuleFileName},
  };
  for (const Case& c : cases) {
    platform::SetProgramFolder(c.programFolder);
    EXPECT_EQ(UdevRuleFilePath(), c.found) << c.programFolder;
  }
  platform::SetProgramFolder("");
}

}  // namespace
