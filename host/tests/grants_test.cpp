/*
 * Checks the table of commands that pages may call: its size and spread over components, the
 * decision for a command from a given window, and the text of a refusal. A call passes only if its
 * name, its window's label and its local origin all fit.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "config/grants.hpp"

namespace {

TEST(Grants, ResolvedTableHas150KeysIn152Allowances) {
  const auto& g = config::grants();
  EXPECT_EQ(g.keys().size(), 150u);
  EXPECT_EQ(g.allowance_count(), 152u);
  std::map<std::string, int> per_component;
  // The component is the part of a key before the "|", so "sql|load" counts under "sql". The
  // expected counts add up to 150; a new grant changes the count of its component as well as the
  // total.
  for (auto k : g.keys()) per_component[std::string(k.substr(0, k.find('|')))]++;
  const std::map<std::string, int> expected{
      {"app", 8},       {"autostart", 3}, {"dialog", 3},        {"event", 4},   {"fs", 3},      {"global-shortcut", 4},
      {"image", 5},     {"menu", 22},     {"notification", 17}, {"opener", 2},  {"path", 8},    {"process", 1},
      {"resources", 1}, {"sql", 4},       {"tray", 12},         {"updater", 4}, {"webview", 4}, {"window-state", 3},
      {"window", 42}};
  EXPECT_EQ(per_component, expected);
}

// The name must match to the letter, with its "plugin:" prefix: "sql|load" and "plugin:sql|load "
// with a trailing space are both refused. Most refused rows differ from an allowed one in a single
// point, so each shows one condition at work.
TEST(Grants, CheckMatchesKeyWindowAndContext) {
  const auto& g = config::grants();
  struct Case {
    const char* name;
    const char* label;
    bool local;
    bool allowed;
  } cases[] = {
      {"plugin:sql|load", "main", true, true},
      {"plugin:sql|load", "widget", true, true},
      {"plugin:window|set_ignore_cursor_events", "toast", true, true},
      {"plugin:sql|load", "main", false, false},      // remote page gets nothing
      {"plugin:sql|load", "other", true, false},      // unknown window
      {"plugin:sql|load", "Main", true, false},       // labels match exactly
      {"plugin:fs|remove", "main", true, false},      // not granted
      {"plugin:fs|write_file", "main", true, false},  // only text writes are
      {"plugin:process|exit", "main", true, false},
      {"plugin:sql|load ", "main", true, false},
      {"sql|load", "main", true, false},
      {"plugin:", "main", true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(g.allows(c.name, c.label, c.local), c.allowed) << c.name << " " << c.label;
}

TEST(Grants, RefusalText) {
  EXPECT_EQ(shell::not_allowed_text("plugin:fs|remove"), "Command plugin:fs|remove not allowed by ACL");
}

}  // namespace
