// The web context all windows share: browser storage, the memory the web
// process may hold, the asset scheme, automation and the long-text
// extension.
#include <cstdio>

#include <unistd.h>

#include <webkit2/webkit2.h>

#include "shell/app.hpp"
#include "shell/asset_scheme.hpp"
#include "shell/extension_dir.hpp"

namespace shell {

// What the web process may hold before it starts giving memory back: from
// a third of this it drops caches, from three quarters it also collects garbage.
constexpr unsigned kWebMemoryLimitMiB = 400;

void App::setup_web_context() {
  std::string data = config_.website_data_dir + "/data";
  std::string cache = config_.website_data_dir + "/cache";
  WebKitWebsiteDataManager* manager =
      WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(),
                                               "base-cache-directory", cache.c_str(), nullptr));
  // The program runs all day, mostly hidden: its web process gives memory
  // back (caches, then a full collection) well before the system would ask.
  // WebKit's own limit is the machine's memory, so a page that has made much
  // garbage (every screen over 10,000 events) kept some 500 MiB it no longer
  // used; with these it came down to near its live size. Each poll reads
  // the web process's whole memory map (some 7,000 mappings with three
  // windows), and a live size above the threshold has memory given back at
  // every poll. That walk alone costs the idle web process 60-90 ms, which
  // at WebKit's own 30 s was a quarter of a shown screen's idle CPU and most
  // of the tray's; at 60 s a change's garbage is given back within a minute
  // (the page also asks for a release 5 s after each screen change). No
  // process is ever ended for its size.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kWebMemoryLimitMiB);
  // Strict first: each threshold must stay below the strict one in force,
  // whose default (half) would refuse a conservative threshold of half.
  webkit_memory_pressure_settings_set_strict_threshold(pressure, 0.75);
  webkit_memory_pressure_settings_set_conservative_threshold(pressure, 0.33);
  webkit_memory_pressure_settings_set_poll_interval(pressure, 60.0);
  WebKitWebContext* ctx = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                          "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(manager);
  // The document-viewer model has no memory cache: every load of the page
  // fetched each script, style sheet and face from the scheme again, in spite
  // of their immutable header. With this one a reload takes them from memory
  // (first paint and the data store's start about 3x sooner in paired starts,
  // the process tree's memory the same).
  webkit_web_context_set_cache_model(ctx, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  webkit_web_context_register_uri_scheme(ctx, config_.scheme.c_str(), serve_scheme, this, nullptr);
  WebKitSecurityManager* sm = webkit_web_context_get_security_manager(ctx);
  webkit_security_manager_register_uri_scheme_as_secure(sm, config_.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, config_.scheme.c_str());
  web_context_ = ctx;
  setup_automation();
  setup_pipe_extension();
}

// The long-text path's extension, from beside the executable; without it
// (missing, or refused as unsafe) every text takes the message path.
void App::setup_pipe_extension() {
  const Config::Pipe& names = config_.pipe;
  auto folder = extension_folder_of_executable(names.installed_folder);
  Result<std::string> checked = folder ? check_extension_folder(*folder, names.library, getuid()) : folder;
  if (!checked) {
    std::fprintf(stderr, "long texts take the message path: the web extension is not loaded (%s)\n",
                 checked.error().c_str());
    return;
  }
  auto* ctx = static_cast<WebKitWebContext*>(web_context_);
  std::string origin = page_url("/");
  std::string global = config_.ipc_global + "PIPE__";
  webkit_web_context_set_web_extensions_directory(ctx, checked->c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(
      ctx, g_variant_new("(ssssss)", origin.c_str(), global.c_str(), names.call_message.c_str(),
                         names.answer_message.c_str(), names.event_message.c_str(), names.file_name.c_str()));
}

}  // namespace shell
