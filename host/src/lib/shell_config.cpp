/*
 * Gathers the application context, the arguments, the storage folder and the environment into the
 * one configuration the shell is built from. The environment is read only through the `env`
 * function passed in, so a caller can supply its own values. Two of the switches exist only in
 * builds that define their macro.
 */
#include "lib/shell_config.hpp"

#include <cstdlib>
#include <cstring>

#include "config/windows.hpp"

namespace trelvik {

namespace {

// Presence alone counts: a variable set to "0" or to nothing is still set.
bool is_set(EnvReader env, const char* name) { return env(name) != nullptr; }

// The page's other windows, for tests that drive them before their own
// windows exist.
std::vector<shell::WindowOptions> automation_windows(const AppContext& ctx) {
  std::vector<shell::WindowOptions> out;
  for (const char* label : {"widget", "toast"}) {
    shell::WindowOptions o;
    o.label = label;
    // Both windows load the same page and differ in the fragment: "widget" gives
    // "index.html#widget".
    o.page = std::string("index.html#") + label;
    o.title = ctx.product_name;
    o.width = 400;
    o.height = 300;
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace

shell::App::Config shell_config(const AppContext& ctx, std::vector<std::string> args, std::string website_data_dir,
                                EnvReader env) {
  shell::App::Config cfg;
  cfg.scheme = std::string(config::kScheme);
  cfg.csp = ctx.csp;
  cfg.assets = ctx.assets;
  cfg.grants = ctx.grants;
  cfg.website_data_dir = std::move(website_data_dir);
  cfg.args = std::move(args);
  cfg.product_name = ctx.product_name;
  cfg.version = ctx.version;
  cfg.identifier = ctx.identifier;
  cfg.ipc_global = std::string(config::kIpcGlobal);
#ifdef TRELVIK_AUTOMATION
  // WebDriver sessions (the end-to-end tests) start the program with this
  // set; a normal start never allows automation, and a release build cannot.
  const char* automation = env("TRELVIK_AUTOMATION");
  // Only the exact text "1" turns this on; "true" or "01" leaves it off. The null test comes first
  // because strcmp must not be given a null pointer.
  cfg.automation = automation && std::strcmp(automation, "1") == 0;
#endif
  cfg.fixed_clock = std::string(config::setting_from(env, config::kEnvOverrides, "TRELVIK_FIXED_CLOCK", ""));
#ifdef TRELVIK_DEVTOOLS
  cfg.developer_extras = is_set(env, "TRELVIK_DEVTOOLS");
#endif
  cfg.console_to_stdout = is_set(env, "TRELVIK_CONSOLE");
  cfg.automation_main = std::string(config::kMainLabel);
  // Filled in whether or not automation is on.
  cfg.automation_windows = automation_windows(ctx);
  cfg.worker_threads = worker_threads_from(env);
  cfg.flush_event = std::string(config::kFlushEvent);
  cfg.pipe = {
      .call_message = std::string(config::kPipeCallMessage),
      .answer_message = std::string(config::kPipeAnswerMessage),
      .event_message = std::string(config::kPipeEventMessage),
      .library = std::string(config::kPipeLibrary),
      .installed_folder = std::string(config::kPipeInstalledFolder),
      .file_name = std::string(config::kPipeFileName),
  };
  return cfg;
}

// Gives 0 when the variable is unset or holds no positive number: "8" gives 8, while "-2" and
// "abc" give 0.
int worker_threads_from(EnvReader env) {
  const char* v = env("TRELVIK_WORKER_THREADS");
  if (!v) return 0;
  // atoi stops at the first character that is no digit, so "4x" counts as 4.
  int n = std::atoi(v);
  return n > 0 ? n : 0;
}

}  // namespace trelvik
