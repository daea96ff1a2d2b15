/*
 * Answers whether a window may call a component command: a single allowance must pass on key, page
 * and window together, and anything unmatched is refused.
 */
#include "shell/grants.hpp"

#include <algorithm>

namespace shell {

namespace {
constexpr std::string_view kPrefix = "plugin:";

// Window patterns are labels matched whole; "*" is the one wildcard form.
bool label_matches(std::string_view pattern, std::string_view label) { return pattern == "*" || pattern == label; }
}  // namespace

bool Grants::allows(std::string_view name, std::string_view window_label, bool local_page) const {
  if (!name.starts_with(kPrefix)) return false;
  // "plugin:sql|load" leaves "sql|load", compared whole with each key.
  std::string_view key = name.substr(kPrefix.size());
  for (const Allowance& a : allowances_) {
    if (a.key != key) continue;
    // Skips this entry only: a later one with the same key may still admit a page that is not
    // local.
    if (a.local_only && !local_page) continue;
    if (std::any_of(a.windows.begin(), a.windows.end(),
                    [&](std::string_view p) { return label_matches(p, window_label); }))
      return true;
  }
  return false;
}

std::vector<std::string_view> Grants::keys() const {
  std::vector<std::string_view> out;
  for (const Allowance& a : allowances_) {
    // Allowances may share a key, so its first occurrence sets the order; the views still point at
    // the allowances' own text.
    if (std::find(out.begin(), out.end(), a.key) == out.end()) out.push_back(a.key);
  }
  return out;
}

std::string not_allowed_text(std::string_view name) { return "Command " + std::string(name) + " not allowed by ACL"; }

}  // namespace shell
