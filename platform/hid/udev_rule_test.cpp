// The udev rule shipped for the unit: it opens the unit's hidraw node to
// the logged-in user and nothing else.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RuleLines() {
  std::ifstream in(KV_UDEV_RULE_FILE);
  EXPECT_TRUE(in.good()) << KV_UDEV_RULE_FILE;
  std::vector<std::string> rules;
  std::string line;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    rules.push_back(line);
  }
  return rules;
}

TEST(UdevRule, GrantsTheUnitsHidrawNodeOnly) {
  const std::vector<std::string> rules = RuleLines();
  ASSERT_EQ(rules.size(), 1u);
  const std::string& rule = rules[0];
  EXPECT_EQ(rule.rfind("KERNEL==\"hidraw*\",", 0), 0u) << rule;
  EXPECT_NE(rule.find("ATTRS{idVendor}==\"0483\""), std::string::npos) << rule;
  EXPECT_NE(rule.find("ATTRS{idProduct}==\"5703\""), std::string::npos) << rule;
  EXPECT_NE(rule.find("TAG+=\"uaccess\""), std::string::npos) << rule;
  EXPECT_EQ(rule.find("SUBSYSTEM"), std::string::npos) << rule;
  EXPECT_EQ(rule.find("MODE"), std::string::npos) << rule;
}

// The ready-to-run tree holds the rule file beside the launcher, as it is
// in the repository.
TEST(UdevRule, ShipsBesideTheLauncherInTheReadyToRunTree) {
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string shipped = bytes(std::string(KV_DIST_DIR) + "/70-kv710-lite.rules");
  EXPECT_FALSE(shipped.empty());
  EXPECT_EQ(shipped, bytes(KV_UDEV_RULE_FILE));
}

}  // namespace
