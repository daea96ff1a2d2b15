/*
 * Turns starting at login on and off by writing, deleting or reading one desktop entry file; that
 * file is the only record of the setting, so a change made outside the program is seen at the next
 * question. A call enters through handle, which works out the entry's path from the environment
 * and passes it to the matching operation. Enabling builds the text in two layers, first quoting
 * each argument and then escaping the whole value, and replaces the file. Asking reads the file
 * back and looks for a Hidden key.
 */
#include "components/autostart/autostart_component.hpp"

#include <cstdlib>
#include <system_error>

#include <glib.h>

#include "components/process/executable.hpp"
#include "shell/files.hpp"

namespace autostart {

namespace fsys = std::filesystem;

// A relative or empty value counts as unset: with XDG_CONFIG_HOME "conf" and home "/home/a" the
// base is "/home/a/.config". Nothing is created or checked on disk here.
shell::Result<fsys::path> entry_path(const std::optional<std::string>& xdg_config_home,
                                     const std::optional<std::string>& home, std::string_view identifier) {
  fsys::path base;
  if (xdg_config_home && fsys::path(*xdg_config_home).is_absolute()) base = *xdg_config_home;
  else if (home && fsys::path(*home).is_absolute()) base = fsys::path(*home) / ".config";
  else return shell::err("cannot find the configuration folder: neither XDG_CONFIG_HOME nor HOME is an absolute path");
  return base / "autostart" / (std::string(identifier) + ".desktop");
}

// For example, 50% becomes 50%% without quotes, while a b$ becomes "a b\$" with them.
std::string exec_argument(std::string_view arg) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  // An empty argument must be quoted too, or it would vanish between two spaces of the Exec line.
  bool quote = arg.empty() || arg.find_first_of(kReserved) != std::string_view::npos;
  std::string out;
  if (quote) out += '"';
  for (char c : arg) {
    // Inside double quotes only these four characters need a backslash; the other reserved ones
    // are covered by the quotes themselves.
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

namespace {

// The escapes of a string value, applied over the whole Exec value.
std::string string_value(std::string_view v) {
  std::string out;
  for (char c : v) {
    switch (c) {
      // This comes on top of the backslashes exec_argument adds: one backslash in an argument is
      // two after quoting and four in the file.
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// A carriage return is dropped at the end only, so lines ending in CRLF compare like plain ones.
// The result is a view into the caller's text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Each argument is quoted alone before the join, and string_value then runs once over the joined
// line; a reader undoes the two layers in the opposite order. TryExec holds a bare path and not a
// command line, so it gets the string escapes without the quoting.
std::string desktop_entry(std::string_view name, const fsys::path& executable, const std::vector<std::string>& args) {
  std::string exec = exec_argument(executable.string());
  for (const std::string& a : args) exec += " " + exec_argument(a);
  std::string out = "[Desktop Entry]\nType=Application\n";
  out += "Name=" + string_value(name) + "\n";
  out += "Exec=" + string_value(exec) + "\n";
  // Once the program is removed the session skips the entry instead of
  // failing to start it at every login.
  out += "TryExec=" + string_value(executable.string()) + "\n";
  out += "Terminal=false\n";
  return out;
}

// The first Hidden=true in the main group decides; the value is compared exactly, so "True" does
// not count. Empty text has no such line and is in force.
bool entry_in_force(std::string_view text) {
  bool main_group = false;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.starts_with('[')) {
      // Any other group header ends the main group, so a Hidden key under a later group has no
      // effect.
      main_group = line == "[Desktop Entry]";
      continue;
    }
    std::size_t eq = line.find('=');
    if (!main_group || eq == std::string_view::npos) continue;
    if (trim(line.substr(0, eq)) == "Hidden" && trim(line.substr(eq + 1)) == "true") return false;
  }
  return true;
}

shell::Status AutostartComponent::enable(const fsys::path& entry, const fsys::path& executable) const {
  std::error_code ec;
  fsys::create_directories(entry.parent_path(), ec);
  if (ec) return shell::err("cannot create " + entry.parent_path().string() + ": " + ec.message());
  std::string text = desktop_entry(name_, executable, args_);
  g_autoptr(GError) error = nullptr;
  // The consistent mode replaces the file as a whole, so a session reading it meanwhile finds the
  // old entry or the new one, not half of one. Enabling again simply overwrites.
  if (!g_file_set_contents_full(entry.c_str(), text.data(), static_cast<gssize>(text.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0644, &error))
    return shell::err(error->message);
  return shell::ok_status();
}

shell::Status AutostartComponent::disable(const fsys::path& entry) {
  std::error_code ec;
  fsys::remove(entry, ec);  // an entry that is not there is already off
  if (ec) return shell::err("cannot remove " + entry.string() + ": " + ec.message());
  return shell::ok_status();
}

bool AutostartComponent::is_enabled(const fsys::path& entry) {
  // Asked on the main thread: a FIFO in the entry's place must not block it,
  // nor a link to a device fill the memory. Such an entry is none of ours.
  auto text = shell::read_regular_file(entry, shell::Links::refuse, kMaxEntrySize);
  // A failed read counts as off. A readable entry is judged by its Hidden key alone; which program
  // it starts is not compared.
  return text && entry_in_force(*text);
}

void AutostartComponent::handle(shell::Invocation call) {
  auto& r = *call.responder;
  const std::string full = "plugin:autostart|" + call.command;
  auto opt_env = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  // GLib falls back to the user database when HOME is unset, so an entry path can still be found
  // then.
  const char* home = g_get_home_dir();
  auto entry =
      entry_path(opt_env("XDG_CONFIG_HOME"), home ? std::optional<std::string>(home) : std::nullopt, identifier_);
  // Tested before the path result, so an unknown command is reported as such even when no
  // configuration folder can be found.
  if (call.command != "enable" && call.command != "disable" && call.command != "is_enabled")
    return r.reject("Command " + full + " not found");
  if (!entry) return r.reject(entry.error());
  if (call.command == "is_enabled") return r.resolve(is_enabled(*entry));
  shell::Status done = shell::ok_status();
  if (call.command == "enable") {
    // Looked up only for enabling: turning the entry off still works when the executable's path
    // cannot be determined.
    auto exe = process::running_executable();
    if (!exe) return r.reject(exe.error());
    done = enable(*entry, *exe);
  } else {
    done = disable(*entry);
  }
  if (!done) return r.reject(done.error());
  r.resolve(nullptr);
}

}  // namespace autostart
