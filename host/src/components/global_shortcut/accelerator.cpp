#include "components/global_shortcut/accelerator.hpp"

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace global_shortcut {

namespace {

struct NamedKey {
  std::string_view name;
  unsigned keysym;
};

// The keys an accelerator may name besides letters, digits and F1–F24.
constexpr std::array<NamedKey, 14> kNamedKeys{{
    {"Space", XK_space},
    {"Enter", XK_Return},
    {"Backspace", XK_BackSpace},
    {"Tab", XK_Tab},
    {"Home", XK_Home},
    {"End", XK_End},
    {"PageUp", XK_Page_Up},
    {"PageDown", XK_Page_Down},
    {"Insert", XK_Insert},
    {"Delete", XK_Delete},
    {"Up", XK_Up},
    {"Down", XK_Down},
    {"Left", XK_Left},
    {"Right", XK_Right},
}};

struct NamedModifier {
  std::string_view name;
  Modifier bit;
};
constexpr std::array<NamedModifier, 4> kModifiers{{
    {"Ctrl", kCtrl},
    {"Alt", kAlt},
    {"Shift", kShift},
    {"Super", kSuper},
}};

bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

const NamedModifier* find_modifier(std::string_view part) {
  for (const auto& m : kModifiers)
    if (same_text(part, m.name)) return &m;
  return nullptr;
}

// Fills `a.key` and `a.keysym`; false when the part names no known key.
bool read_key(std::string_view part, Accelerator& a) {
  if (part.size() == 1) {
    unsigned char c = static_cast<unsigned char>(part[0]);
    if (std::isalpha(c) && c < 0x80) {
      char upper = static_cast<char>(std::toupper(c));
      a.key = std::string(1, upper);
      a.keysym = XK_a + static_cast<unsigned>(upper - 'A');
      return true;
    }
    if (c >= '0' && c <= '9') {
      a.key = std::string(1, static_cast<char>(c));
      a.keysym = XK_0 + static_cast<unsigned>(c - '0');
      return true;
    }
  }
  if (part.size() >= 2 && part.size() <= 3 && (part[0] == 'F' || part[0] == 'f') && part[1] != '0') {
    int n = 0;
    for (char c : part.substr(1)) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 24) return false;
    a.key = "F" + std::to_string(n);
    a.keysym = XK_F1 + static_cast<unsigned>(n - 1);
    return true;
  }
  for (const auto& k : kNamedKeys) {
    if (same_text(part, k.name)) {
      a.key = std::string(k.name);
      a.keysym = k.keysym;
      return true;
    }
  }
  return false;
}

bool is_function_key(const Accelerator& a) { return a.keysym >= XK_F1 && a.keysym <= XK_F24; }

// What other programs keep for Ctrl and Ctrl+Shift besides letters and
// digits: moving and deleting by words, copying with Insert, Tab and Space.
constexpr std::array<unsigned, 11> kProgramKeys{
    XK_Tab, XK_space, XK_Insert, XK_BackSpace, XK_Delete, XK_Left, XK_Right, XK_Up, XK_Down, XK_Home, XK_End,
};

constexpr const char* kProgramsOwn =
    "it is a shortcut other programs use themselves (Ctrl or Ctrl+Shift with a letter, a digit, Tab, Space or an "
    "editing key)";
constexpr const char* kDesktopOwn =
    "it is one of the desktop's own shortcuts (switching, closing or locking windows, the consoles)";
constexpr const char* kFunctionKeyAlone = "a function key alone is used by other programs; add Ctrl, Alt or Super";

// Why the combination belongs to other programs or the desktop, or null. The
// page keeps the same list (web/src/screens/settings/reservedShortcuts.json),
// checked against this one by a unit test.
const char* reserved_reason(const Accelerator& a) {
  const unsigned m = a.modifiers, k = a.keysym;
  const bool letter = k >= XK_a && k <= XK_z, digit = k >= XK_0 && k <= XK_9;
  if ((m == kCtrl || m == (kCtrl | kShift)) &&
      (letter || digit || std::find(kProgramKeys.begin(), kProgramKeys.end(), k) != kProgramKeys.end()))
    return kProgramsOwn;
  if ((m == kAlt || m == (kAlt | kShift)) && k == XK_Tab) return kDesktopOwn;
  if (m == kAlt && (k == XK_F4 || k == XK_space)) return kDesktopOwn;
  if (m == kSuper && k == XK_l) return kDesktopOwn;
  if (m == (kCtrl | kAlt) && (k == XK_Delete || k == XK_BackSpace || (k >= XK_F1 && k <= XK_F12))) return kDesktopOwn;
  if (m == 0 && is_function_key(a)) return kFunctionKeyAlone;
  return nullptr;
}

}  // namespace

std::string Accelerator::text() const {
  std::string out;
  for (const auto& m : kModifiers) {
    if (modifiers & m.bit) {
      out += m.name;
      out += '+';
    }
  }
  return out + key;
}

shell::Result<Accelerator> parse_accelerator(std::string_view text) {
  auto fail = [&](std::string reason) {
    return shell::err("invalid shortcut `" + std::string(text) + "`: " + std::move(reason));
  };
  if (trim(text).empty()) return fail("the text is empty");

  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t plus = text.find('+', start);
    parts.push_back(trim(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  for (std::string_view p : parts)
    if (p.empty()) return fail("a part between \"+\" signs is empty");

  Accelerator a;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const NamedModifier* m = find_modifier(parts[i]);
    if (!m) return fail("`" + std::string(parts[i]) + "` is not a modifier (use Ctrl, Alt, Shift or Super)");
    if (a.modifiers & m->bit) return fail("`" + std::string(m->name) + "` is given twice");
    a.modifiers |= m->bit;
  }
  std::string_view last = parts.back();
  if (find_modifier(last)) return fail("no key after the modifiers");
  if (!read_key(last, a)) {
    return fail("`" + std::string(last) +
                "` is not a supported key (A–Z, 0–9, F1–F24, Space, Enter, Backspace, Tab, Home, End, PageUp, "
                "PageDown, Insert, Delete, Up, Down, Left, Right)");
  }
  // A grabbed key is taken from every other program: a bare letter or named
  // key from their typing.
  if (a.modifiers == 0 && !is_function_key(a)) return fail("a key needs a modifier (Ctrl, Alt or Super)");
  // Shift alone still types (capitals, signs, a space, selecting text).
  if (a.modifiers == kShift && !is_function_key(a)) {
    return fail("with Shift alone it would take the key from typing in other programs; add Ctrl, Alt or Super");
  }
  if (const char* why = reserved_reason(a)) return fail(why);
  return a;
}

}  // namespace global_shortcut
