// The arguments of the dialog commands, read and checked before any dialog
// opens: a bad filter is refused with its reason and nothing is shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/invocation.hpp"
#include "shell/result.hpp"

namespace dialog {

struct Filter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" means any file
};

struct FileOptions {
  std::string title;
  std::vector<Filter> filters;
  std::string default_path;
  // The chooser's buttons in the page's language; empty: the toolkit's own,
  // which follow the system's locale.
  std::string accept_label;
  std::string cancel_label;
  bool multiple = false;   // open only
  bool directory = false;  // open only
  bool recursive = false;  // open with directory: the whole folder becomes readable
};

enum class MessageKind { Info, Warning, Error };

struct MessageOptions {
  std::string message;
  std::string title;
  MessageKind kind = MessageKind::Info;
};

// `{options: {...}}` of "open" and "save"; a missing `options` is all defaults.
shell::Result<FileOptions> read_file_options(const shell::Payload& p, std::string_view command, bool open);
// `{message, title?, kind?}` of "message".
shell::Result<MessageOptions> read_message_options(const shell::Payload& p, std::string_view command);

// The chooser's pattern for one extension, matching any letter case:
// "json" → "*.[jJ][sS][oO][nN]", "*" → "*".
std::string extension_pattern(std::string_view extension);

}  // namespace dialog
