// The arguments of the dialog commands, read and checked before any dialog
// opens: a bad filter is refused with its reason and nothing is shown.
#pragma once

#include <cstddef>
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

// The most, in characters, each text may hold: what a dialog can show. A
// longer one is refused (a title of megabytes ends the X connection, a long
// message holds the main thread while it is laid out).
inline constexpr std::size_t kMaxTitleChars = 256;
inline constexpr std::size_t kMaxLabelChars = 64;  // a button or a filter's name
inline constexpr std::size_t kMaxMessageChars = 4096;
inline constexpr std::size_t kMaxFilters = 64;
inline constexpr std::size_t kMaxExtensions = 64;  // of one filter, each a label's length at most
inline constexpr std::size_t kMaxPathBytes = 4096;

// `{options: {...}}` of "open" and "save"; a missing `options` is all defaults.
shell::Result<FileOptions> read_file_options(const shell::Payload& p, std::string_view command, bool open);
// `{message, title?, kind?}` of "message".
shell::Result<MessageOptions> read_message_options(const shell::Payload& p, std::string_view command);

// `text` cut after `most_chars` characters, with "…" when it was cut: for
// texts no call can refuse (the page's alert and confirm).
std::string shown_text(std::string_view text, std::size_t most_chars);

// The chooser's pattern for one extension, matching any letter case:
// "json" → "*.[jJ][sS][oO][nN]", "*" → "*".
std::string extension_pattern(std::string_view extension);

}  // namespace dialog
