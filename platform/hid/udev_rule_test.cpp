// The udev rule shipped for the unit: it opens the unit's hidraw node to
// the logged-in user and nothing else.
#include <gtest/gtest.h>

#include <fstream>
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

}  // namespace
