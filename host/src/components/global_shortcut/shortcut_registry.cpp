#include "components/global_shortcut/shortcut_registry.hpp"

#include <set>

namespace global_shortcut {

namespace {

struct Parsed {
  Accelerator accelerator;
  std::string text;
  std::string canonical;
};

shell::Result<std::vector<Parsed>> parse_all(const std::vector<std::string>& texts) {
  std::vector<Parsed> out;
  std::set<std::string> seen;
  for (const std::string& t : texts) {
    auto a = parse_accelerator(t);
    if (!a) return shell::err(a.error());
    std::string canonical = a->text();
    if (!seen.insert(canonical).second) return shell::err("the shortcut `" + t + "` is given twice");
    out.push_back(Parsed{std::move(a.value()), t, std::move(canonical)});
  }
  return out;
}

}  // namespace

shell::Status ShortcutRegistry::register_all(const std::vector<std::string>& texts, const Channel& channel) {
  auto parsed = parse_all(texts);
  if (!parsed) return shell::err(parsed.error());

  std::vector<const Parsed*> grabbed;
  for (const Parsed& p : *parsed) {
    if (entries_.count(p.canonical)) continue;
    shell::Status s = grabber_.grab(p.accelerator, p.text);
    if (!s) {
      for (const Parsed* g : grabbed) grabber_.ungrab(g->accelerator);
      return s;
    }
    grabbed.push_back(&p);
  }
  for (const Parsed& p : *parsed) {
    auto it = entries_.find(p.canonical);
    if (it == entries_.end()) {
      entries_.emplace(p.canonical, Entry{p.accelerator, p.text, channel, false});
    } else {
      it->second.text = p.text;
      it->second.channel = channel;
    }
  }
  return shell::ok_status();
}

shell::Status ShortcutRegistry::unregister(const std::vector<std::string>& texts) {
  auto parsed = parse_all(texts);
  if (!parsed) return shell::err(parsed.error());
  for (const Parsed& p : *parsed) {
    auto it = entries_.find(p.canonical);
    if (it == entries_.end()) continue;
    grabber_.ungrab(it->second.accelerator);
    entries_.erase(it);
  }
  return shell::ok_status();
}

void ShortcutRegistry::unregister_all() {
  for (auto& [canonical, e] : entries_) grabber_.ungrab(e.accelerator);
  entries_.clear();
}

void ShortcutRegistry::unregister_window(std::string_view window_label) {
  std::erase_if(entries_, [&](auto& item) {
    if (item.second.channel.window_label != window_label) return false;
    grabber_.ungrab(item.second.accelerator);
    return true;
  });
}

shell::Result<bool> ShortcutRegistry::is_registered(std::string_view text) const {
  auto a = parse_accelerator(text);
  if (!a) return shell::err(a.error());
  return entries_.count(a->text()) > 0;
}

std::optional<ShortcutEvent> ShortcutRegistry::pressed(const std::string& canonical) {
  auto it = entries_.find(canonical);
  if (it == entries_.end() || it->second.down) return std::nullopt;
  it->second.down = true;
  return ShortcutEvent{it->second.channel, it->second.text, "Pressed"};
}

std::optional<ShortcutEvent> ShortcutRegistry::released(const std::string& canonical) {
  auto it = entries_.find(canonical);
  if (it == entries_.end() || !it->second.down) return std::nullopt;
  it->second.down = false;
  return ShortcutEvent{it->second.channel, it->second.text, "Released"};
}

}  // namespace global_shortcut
