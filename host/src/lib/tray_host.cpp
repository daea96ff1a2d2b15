/*
 * Connects the tray to the host: create_tray fills in the texts and three callbacks, and the
 * handlers below turn a click or a menu id into an action on the windows or the end of the
 * program.
 */
#include "lib/tray_host.hpp"

#include "config/app_config.hpp"
#include "lib/main_window.hpp"
#include "lib/tray.hpp"

namespace trelvik {

shell::Result<std::unique_ptr<Tray>> create_tray(HostApi& host, AppState& state) {
  TrayOptions o;
  o.id = "tray";
  o.title = std::string(config::kProductName);
  o.tooltip = std::string(config::kProductName);
  o.labels = {"Открыть", "Мини-виджет", "Выход"};
  // The callbacks hold host and state by reference, so both must outlive the tray.
  o.on_activate = [&host] { on_tray_icon_activated(host); };
  o.on_menu_item = [&host, &state](const std::string& id) { on_tray_menu_event(host, state, id); };
  o.on_shown = [&host, &state](bool shown) { on_tray_shown(host, state, shown); };
  return Tray::create(std::move(o));
}

void on_tray_menu_event(HostApi& host, AppState& state, std::string_view item_id) {
  // An id that matches none of the three does nothing.
  if (item_id == "open") show_main(host);
  else if (item_id == "widget") host.toggle_widget();  // errors are dropped
  else if (item_id == "quit") quit_app(host, state);
}

void on_tray_icon_activated(HostApi& host) { show_main(host); }

}  // namespace trelvik
