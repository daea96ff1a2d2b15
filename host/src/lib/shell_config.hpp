// What the shell is told about this application: its identity, its windows,
// the page's IPC global and the switches read from the environment.
#pragma once

#include <string>
#include <vector>

#include "config/app_config.hpp"
#include "lib/app_context.hpp"
#include "shell/app.hpp"

namespace trelvik {

// `env` reads a variable (nullptr when unset); the program passes getenv.
using EnvReader = const char* (*)(const char*);
shell::App::Config shell_config(const AppContext& ctx, std::vector<std::string> args, std::string website_data_dir,
                                EnvReader env);

// The worker count the environment asks for (TRELVIK_WORKER_THREADS), 0 for
// one per processor.
int worker_threads_from(EnvReader env);

}  // namespace trelvik
