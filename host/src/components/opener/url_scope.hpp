// Which addresses may leave the program for the system's default
// application, and what a web view does with a navigation request.
#pragma once

#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace opener {

// The address to hand to the system for `url`, or why it may not go. The
// patterns allowed are "mailto:*", "tel:*", "http://*" and "https://*",
// matched exactly as written; a mailto: address only with the fields to, cc,
// bcc, subject and body (any case, escaped or not), and it goes on rebuilt
// from those fields with every value escaped.
shell::Result<std::string> outgoing_url(std::string_view url);
bool url_allowed(std::string_view url);

// What the web view knows about one navigation request.
struct Navigation {
  bool new_window = false;    // the page asked for another window (target "_blank", window.open)
  bool link_clicked = false;  // a click (or Enter) on a link, not a script or form
  unsigned button = 0;        // mouse button: 0 keyboard, 1 primary, 2 middle, 3 secondary
  bool ctrl = false, shift = false, alt = false, meta = false;
  std::string uri;
};

enum class NavigationDecision {
  Allow,        // the page's own document (the app's origin)
  OpenOutside,  // handed to the system's default application instead
  Ignore,       // nothing happens
};

// `app_origin` is the embedded page's scheme and host, "trelvik://localhost".
NavigationDecision decide_navigation(const Navigation& n, std::string_view app_origin);

}  // namespace opener
