// The one tray icon "tray" of the process and the commands over it.
#pragma once

#include "lib/app_state.hpp"
#include "lib/host_api.hpp"
#include "shell/result.hpp"

namespace trelvik {

class Tray;

// Creates the tray icon with the initial labels and the product name as
// tooltip; menu and icon events go to the handlers below.
shell::Status create_tray(HostApi& host, AppState& state);

// The tray with id "tray", or none.
Tray* tray_by_id(std::string_view id);

void on_tray_menu_event(HostApi& host, AppState& state, std::string_view item_id);
void on_tray_icon_activated(HostApi& host);

}  // namespace trelvik
