#include "lib/tray_host.hpp"

#include <memory>

#include "config/app_config.hpp"
#include "lib/main_window.hpp"
#include "lib/tray.hpp"

namespace trelvik {

namespace {
// Lives until the process ends; never removed or rebuilt.
std::unique_ptr<Tray> g_tray;
}  // namespace

Tray* tray_by_id(std::string_view id) { return id == "tray" ? g_tray.get() : nullptr; }

shell::Status create_tray(HostApi& host, AppState& state) {
  TrayOptions o;
  o.id = "tray";
  o.title = std::string(config::kProductName);
  o.tooltip = std::string(config::kProductName);
  o.labels = {"Открыть", "Мини-виджет", "Выход"};
  o.on_activate = [&host] { on_tray_icon_activated(host); };
  o.on_menu_item = [&host, &state](const std::string& id) { on_tray_menu_event(host, state, id); };
  o.on_shown = [&state](bool shown) { state.tray_shown = shown; };
  auto tray = Tray::create(std::move(o));
  if (!tray) return shell::err(tray.error());
  g_tray = std::move(tray.value());
  return shell::ok_status();
}

void on_tray_menu_event(HostApi& host, AppState& state, std::string_view item_id) {
  if (item_id == "open") show_main(host);
  else if (item_id == "widget") host.toggle_widget();  // errors are dropped
  else if (item_id == "quit") quit_app(host, state);
}

void on_tray_icon_activated(HostApi& host) { show_main(host); }

}  // namespace trelvik
