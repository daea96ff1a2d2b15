/*
 * Turns a page's call into a run of one table row and settles the call's responder with the
 * outcome. The row is found by name, then its arguments are read and its body runs, on the calling
 * thread or as a task.
 */
#include "lib/commands.hpp"

#include <algorithm>

#include "shell/args.hpp"

namespace trelvik {

using nlohmann::json;

// Entry i of the result belongs to def.args[i]. Since the first error ends the reading, a body
// never sees a shorter list than it declared.
shell::Result<ArgValues> read_args(const CommandDef& def, const shell::Payload& payload) {
  ArgValues out;
  for (const ArgSpec& a : def.args) {
    switch (a.type) {
      case ArgType::Text: {
        auto v = shell::read_string(payload, a.key, def.name);
        if (!v) return shell::err(v.error());
        out.emplace_back(std::move(v.value()));
        break;
      }
      case ArgType::Bool: {
        auto v = shell::read_bool(payload, a.key, def.name);
        if (!v) return shell::err(v.error());
        out.emplace_back(*v);
        break;
      }
      case ArgType::Any: {
        auto v = shell::read_any(payload, a.key, def.name);
        if (!v) return shell::err(v.error());
        out.push_back(std::move(v.value()));
        break;
      }
    }
  }
  return out;
}

namespace {

void run_and_answer(const CommandDef& def, CommandContext& ctx, const shell::Invocation& inv) {
  // Also on a task's worker, where no caller would catch it.
  shell::guarded(*inv.responder, [&] {
    auto args = read_args(def, inv.payload);
    if (!args) {
      inv.responder->reject(args.error());
      return;
    }
    // Tested before the plain body, which is nullptr in such rows.
    if (def.deferred) {
      // Captures only the responder, because the context and arguments may be gone when the answer
      // comes.
      def.deferred(ctx, *args, [responder = inv.responder](shell::Result<json> result) {
        if (result) responder->resolve(std::move(result.value()));
        else responder->reject(result.error());
      });
      return;
    }
    auto result = def.body(ctx, *args);
    if (result) inv.responder->resolve(std::move(result.value()));
    else inv.responder->reject(result.error());
  });
}

}  // namespace

// True means the name was found, not that the command succeeded: a rejected call also gives true,
// and a task may still be running.
bool dispatch_command(std::span<const CommandDef> table, CommandContext ctx, shell::Invocation& inv) {
  auto it = std::find_if(table.begin(), table.end(), [&](const CommandDef& d) { return d.name == inv.command; });
  if (it == table.end()) return false;
  const CommandDef& def = *it;
  ctx.caller = inv.window_label;
  if (def.task) {
    // The task owns its copy of the call; the table outlives every task.
    ctx.host.spawn_task([&def, ctx, inv]() mutable { run_and_answer(def, ctx, inv); });
  } else {
    run_and_answer(def, ctx, inv);
  }
  return true;
}

bool dispatch_command(CommandContext ctx, shell::Invocation& inv) {
  return dispatch_command(command_table(), ctx, inv);
}

}  // namespace trelvik
