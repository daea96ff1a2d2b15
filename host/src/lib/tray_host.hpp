// The tray icon "tray" of the process and the handlers of its events.
#pragma once

#include <memory>

#include "lib/app_state.hpp"
#include "lib/host_api.hpp"
#include "shell/result.hpp"

namespace trelvik {

class Tray;

// Creates the tray icon with the initial labels and the product name as
// tooltip; menu and icon events go to the handlers below. The caller keeps
// it as long as the icon is to show.
shell::Result<std::unique_ptr<Tray>> create_tray(HostApi& host, AppState& state);

void on_tray_menu_event(HostApi& host, AppState& state, std::string_view item_id);
void on_tray_icon_activated(HostApi& host);

}  // namespace trelvik
