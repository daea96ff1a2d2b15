// The permission check for component commands ("plugin:<component>|<command>").
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// One allowance: a command key is callable from the windows whose labels
// match one of the patterns, and only from the embedded (local) page when
// `local_only` holds.
struct Allowance {
  std::string_view key;  // "<component>|<command>"
  std::span<const std::string_view> windows;
  bool local_only = true;
};

class Grants {
 public:
  explicit Grants(std::span<const Allowance> allowances) : allowances_(allowances) {}
  // `name` is the full command name as the page sent it ("plugin:sql|load").
  bool allows(std::string_view name, std::string_view window_label, bool local_page) const;
  // Distinct keys, for inspection and tests.
  std::vector<std::string_view> keys() const;
  std::size_t allowance_count() const { return allowances_.size(); }

 private:
  std::span<const Allowance> allowances_;
};

std::string not_allowed_text(std::string_view name);

}  // namespace shell
