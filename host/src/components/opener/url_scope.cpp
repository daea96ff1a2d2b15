#include "components/opener/url_scope.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "shell/assets.hpp"

namespace opener {

namespace {

constexpr std::array<std::string_view, 4> kAllowedPrefixes{"mailto:", "tel:", "http://", "https://"};

bool has_control_character(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

std::string lower_ascii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return s;
}

// Escapes undone until none is left, as a mail program that decodes twice
// would see the text.
std::string fully_decoded(std::string_view s) {
  std::string out(s);
  for (int i = 0; i < 8 && out.find('%') != std::string::npos; ++i) {
    std::string next = shell::percent_decode(out);
    if (next == out) break;
    out = std::move(next);
  }
  return out;
}

// Whether one of the `?`, `&` or `;` separated parameters of `query` is named
// attach or attachment.
bool names_attachment(std::string_view query) {
  std::size_t from = 0;
  while (from <= query.size()) {
    std::size_t end = query.find_first_of("?&;", from);
    if (end == std::string_view::npos) end = query.size();
    std::string_view part = query.substr(from, end - from);
    std::string name = lower_ascii(fully_decoded(part.substr(0, part.find('='))));
    name = name.substr(0, name.find('='));
    std::size_t first = name.find_first_not_of(" +");
    std::size_t last = name.find_last_not_of(" +");
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (name == "attach" || name == "attachment") return true;
    from = end + 1;
  }
  return false;
}

// A mail program attaches the local file such a parameter names. Mail
// programs split and decode parameters each in their own way, so the query
// is looked at as written and with its escapes undone.
bool attaches_files(std::string_view url) {
  if (!url.starts_with("mailto:")) return false;
  std::size_t q = url.find('?');
  if (q == std::string_view::npos) return false;
  std::string_view query = url.substr(q + 1);
  return names_attachment(query) || names_attachment(fully_decoded(query));
}

// Whether `uri` is a document of `origin` ("scheme://host"): not another
// host, port or user under the same scheme.
bool within(std::string_view uri, std::string_view origin) {
  if (!uri.starts_with(origin)) return false;
  return uri.size() == origin.size() || std::string_view("/?#").find(uri[origin.size()]) != std::string_view::npos;
}

}  // namespace

bool url_allowed(std::string_view url) {
  // A line break or other control character could smuggle a second
  // argument to the program that opens the address.
  if (has_control_character(url)) return false;
  if (attaches_files(url)) return false;
  return std::any_of(kAllowedPrefixes.begin(), kAllowedPrefixes.end(),
                     [&](std::string_view p) { return url.starts_with(p); });
}

shell::Status check_url(std::string_view url) {
  if (url_allowed(url)) return shell::ok_status();
  std::string shown(url.substr(0, 200));
  std::replace_if(
      shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
  if (attaches_files(url)) {
    return shell::err("Not allowed to open url " + shown +
                      ": a mailto: address may not ask the mail program to attach files");
  }
  return shell::err("Not allowed to open url " + shown +
                    ": only mailto:, tel:, http:// and https:// addresses may be opened");
}

NavigationDecision decide_navigation(const Navigation& n, std::string_view app_origin) {
  const bool primary = n.button == 0 || n.button == 1;
  if (n.link_clicked && primary && !n.alt && !n.meta && (n.new_window || n.ctrl || n.shift) && url_allowed(n.uri))
    return NavigationDecision::OpenOutside;
  // The host makes every window itself.
  if (n.new_window) return NavigationDecision::Ignore;
  // The window shows the embedded page only: any other address, about:blank
  // included, would leave a window with no page and no way back.
  return within(n.uri, app_origin) ? NavigationDecision::Allow : NavigationDecision::Ignore;
}

}  // namespace opener
