// The application's commands and the one dispatcher that serves them.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "lib/app_state.hpp"
#include "lib/host_api.hpp"
#include "shell/invocation.hpp"

namespace trelvik {

enum class ArgType { Text, Bool, Any };

struct ArgSpec {
  std::string_view key;
  ArgType type;
};

class ToastWindows;
class Tray;

struct CommandContext {
  HostApi& host;
  AppState& state;
  ToastWindows* toasts = nullptr;  // the toast window's shell side; none in tests that need none
  Tray* tray = nullptr;            // the tray icon, once the setup step has made it
  std::string caller;              // the label of the window whose page called
};

using ArgValues = std::vector<nlohmann::json>;
using CommandBody = std::function<shell::Result<nlohmann::json>(CommandContext&, const ArgValues&)>;
// A body that answers later through `answer` (a reply from the bus); it must
// not keep the context, which lives only for the call.
using Answer = std::function<void(shell::Result<nlohmann::json>)>;
using DeferredBody = std::function<void(CommandContext&, const ArgValues&, Answer)>;

struct CommandDef {
  std::string_view name;
  bool task;  // runs on the asynchronous runtime instead of the main thread
  std::vector<ArgSpec> args;
  CommandBody body;
  DeferredBody deferred = nullptr;  // used instead of `body` when set
};

// The table, in its fixed order.
const std::vector<CommandDef>& command_table();

// Reads the arguments of `def` in their order; the first that cannot be read
// gives its error.
shell::Result<ArgValues> read_args(const CommandDef& def, const shell::Payload& payload);

// Answers handled (true) when the name is one of the table's, byte for byte.
bool dispatch_command(CommandContext ctx, shell::Invocation& inv);
bool dispatch_command(std::span<const CommandDef> table, CommandContext ctx, shell::Invocation& inv);

}  // namespace trelvik
