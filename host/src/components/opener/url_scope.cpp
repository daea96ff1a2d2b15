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

// The fields of RFC 6068's mail form. Mail programs know more (attach,
// attachment, x-attach, in-reply-to, …), some of which read local files.
constexpr std::array<std::string_view, 5> kMailFields{"to", "cc", "bcc", "subject", "body"};

bool mail_field(std::string_view name) {
  return std::find(kMailFields.begin(), kMailFields.end(), lower_ascii(std::string(name))) != kMailFields.end();
}

// As the form reads it: fields split at "&", each name with its escapes
// undone, and every name one of the five.
bool form_fields_allowed(std::string_view query) {
  std::size_t from = 0;
  while (from <= query.size()) {
    std::size_t end = query.find('&', from);
    if (end == std::string_view::npos) end = query.size();
    std::string_view part = query.substr(from, end - from);
    if (!part.empty() && !mail_field(fully_decoded(part.substr(0, part.find('='))))) return false;
    from = end + 1;
  }
  return true;
}

// As a looser program might read it: split also at "?" and ";", the escapes
// of the whole address undone first. Only what looks like a field (a name
// and "=") counts here, so a subject with an escaped "&" still passes.
bool loose_fields_allowed(std::string_view rest) {
  std::size_t from = rest.find_first_of("?&;");
  while (from != std::string_view::npos) {
    std::size_t end = rest.find_first_of("?&;", from + 1);
    std::string_view part = rest.substr(from + 1, end == std::string_view::npos ? end : end - from - 1);
    if (std::size_t eq = part.find('='); eq != std::string_view::npos) {
      std::string_view name = part.substr(0, eq);
      std::size_t first = name.find_first_not_of(" +");
      std::size_t last = name.find_last_not_of(" +");
      name = first == std::string_view::npos ? std::string_view() : name.substr(first, last - first + 1);
      if (!mail_field(name)) return false;
    }
    from = end;
  }
  return true;
}

// A mail address carries only the five fields, however its escapes and
// separators are read.
bool mail_fields_allowed(std::string_view url) {
  if (!url.starts_with("mailto:")) return true;
  std::string_view rest = url.substr(7);
  std::size_t q = rest.find('?');
  if (q != std::string_view::npos && !form_fields_allowed(rest.substr(q + 1))) return false;
  return loose_fields_allowed(rest) && loose_fields_allowed(fully_decoded(rest));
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
  if (!mail_fields_allowed(url)) return false;
  return std::any_of(kAllowedPrefixes.begin(), kAllowedPrefixes.end(),
                     [&](std::string_view p) { return url.starts_with(p); });
}

shell::Status check_url(std::string_view url) {
  if (url_allowed(url)) return shell::ok_status();
  std::string shown(url.substr(0, 200));
  std::replace_if(
      shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
  if (!mail_fields_allowed(url)) {
    return shell::err("Not allowed to open url " + shown +
                      ": a mailto: address may carry only the fields to, cc, bcc, subject and body");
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
