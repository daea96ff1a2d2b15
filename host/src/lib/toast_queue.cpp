/*
 * Adds, takes and withdraws toasts under the mutex that AppState keeps beside the queue.
 */
#include "lib/toast_queue.hpp"

#include <mutex>

namespace trelvik {

void queue_toast(AppState& state, nlohmann::json value) {
  std::lock_guard lock(state.toast_mutex);
  state.toast_queue.push_back(std::move(value));
}

std::vector<nlohmann::json> take_toasts(AppState& state) {
  std::vector<nlohmann::json> taken;
  std::lock_guard lock(state.toast_mutex);
  taken.swap(state.toast_queue);
  return taken;
}

bool withdraw_toast(AppState& state, const nlohmann::json& value) {
  std::lock_guard lock(state.toast_mutex);
  auto& q = state.toast_queue;
  for (auto it = q.rbegin(); it != q.rend(); ++it) {
    if (*it == value) {
      // A reverse iterator's base() is one element further on, so stepping once first makes it
      // point at the match.
      q.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

}  // namespace trelvik
