// The queue of toasts waiting for the toast window's page. Values are the
// page's own, opaque here; the lock is held for one append, one swap or one
// removal, never across window work.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "lib/app_state.hpp"

namespace trelvik {

void queue_toast(AppState& state, nlohmann::json value);
// The whole queue, oldest first; the queue is empty afterwards.
std::vector<nlohmann::json> take_toasts(AppState& state);
// Takes back the newest value equal to `value` (one that no window will
// show); false when none is queued any more.
bool withdraw_toast(AppState& state, const nlohmann::json& value);

}  // namespace trelvik
