#include "components/opener/url_scope.hpp"

#include <algorithm>
#include <array>

namespace opener {

namespace {

constexpr std::array<std::string_view, 4> kAllowedPrefixes{"mailto:", "tel:", "http://", "https://"};

bool has_control_character(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

std::string_view scheme_of(std::string_view uri) {
  std::size_t colon = uri.find(':');
  return colon == std::string_view::npos ? std::string_view{} : uri.substr(0, colon);
}

}  // namespace

bool url_allowed(std::string_view url) {
  // A line break or other control character could smuggle a second
  // argument to the program that opens the address.
  if (has_control_character(url)) return false;
  return std::any_of(kAllowedPrefixes.begin(), kAllowedPrefixes.end(),
                     [&](std::string_view p) { return url.starts_with(p); });
}

shell::Status check_url(std::string_view url) {
  if (url_allowed(url)) return shell::ok_status();
  std::string shown(url.substr(0, 200));
  std::replace_if(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
  return shell::err("Not allowed to open url " + shown +
                    ": only mailto:, tel:, http:// and https:// addresses may be opened");
}

NavigationDecision decide_navigation(const Navigation& n, std::string_view app_scheme) {
  const bool primary = n.button == 0 || n.button == 1;
  if (n.link_clicked && primary && !n.alt && !n.meta && (n.new_window || n.ctrl || n.shift) && url_allowed(n.uri))
    return NavigationDecision::OpenOutside;
  // The host makes every window itself.
  if (n.new_window) return NavigationDecision::Ignore;
  std::string_view scheme = scheme_of(n.uri);
  if (scheme == app_scheme || scheme == "about") return NavigationDecision::Allow;
  // The window shows the embedded page only, never another address.
  return NavigationDecision::Ignore;
}

}  // namespace opener
