// Start with the desktop session: "plugin:autostart|enable", "|disable" and
// "|is_enabled" over the per-user autostart entry
// "$XDG_CONFIG_HOME/autostart/<identifier>.desktop", which starts this
// executable with the configured arguments.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/component.hpp"
#include "shell/result.hpp"

namespace autostart {

// `$XDG_CONFIG_HOME` when absolute, else `<home>/.config`; then
// "autostart/<identifier>.desktop".
shell::Result<std::filesystem::path> entry_path(const std::optional<std::string>& xdg_config_home,
                                                const std::optional<std::string>& home, std::string_view identifier);

// One argument of the entry's Exec line, quoted when it holds a reserved
// character, with "%" doubled (it starts a field code).
std::string exec_argument(std::string_view arg);

// The entry's text; the Exec value also carries the escapes of a string value.
std::string desktop_entry(std::string_view name, const std::filesystem::path& executable,
                          const std::vector<std::string>& args);

// In force unless its main group says Hidden=true.
bool entry_in_force(std::string_view text);

// The entry we write takes a few hundred bytes; a larger file is none of ours.
inline constexpr std::size_t kMaxEntrySize = 64 * 1024;

class AutostartComponent : public shell::Component {
 public:
  // `args`: what the entry passes to the program ("--hidden").
  AutostartComponent(std::string name, std::string identifier, std::vector<std::string> args)
      : name_(std::move(name)), identifier_(std::move(identifier)), args_(std::move(args)) {}
  std::string_view name() const override { return "autostart"; }
  void handle(shell::Invocation call) override;

  shell::Status enable(const std::filesystem::path& entry, const std::filesystem::path& executable) const;
  static shell::Status disable(const std::filesystem::path& entry);
  static bool is_enabled(const std::filesystem::path& entry);

 private:
  std::string name_;
  std::string identifier_;
  std::vector<std::string> args_;
};

}  // namespace autostart
