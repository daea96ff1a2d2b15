// Accelerator texts such as "Ctrl+Alt+S": modifiers, then one key, joined
// by "+". Parsing is strict about what can be grabbed and lenient about
// letter case and spaces around the parts.
#pragma once

#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace global_shortcut {

enum Modifier : unsigned {
  kCtrl = 1u << 0,
  kAlt = 1u << 1,
  kShift = 1u << 2,
  kSuper = 1u << 3,
};

struct Accelerator {
  unsigned modifiers = 0;  // Modifier bits
  std::string key;         // canonical key name: "S", "7", "F5", "PageUp"
  unsigned keysym = 0;     // the key's X keysym

  // Canonical text: modifiers in the order Ctrl, Alt, Shift, Super, then the key.
  std::string text() const;
  bool operator==(const Accelerator&) const = default;
};

// "invalid shortcut `<text>`: <reason>" on any malformed text.
shell::Result<Accelerator> parse_accelerator(std::string_view text);

}  // namespace global_shortcut
