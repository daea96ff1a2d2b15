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

// Escapes undone until none is left: a field name that becomes one of the
// five only when decoded twice is still not one.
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

// Every byte escaped but RFC 3986's unreserved ones and those of `keep`: no
// separator of any mail program's reading survives inside a value.
std::string strict_escape(std::string_view s, std::string_view keep = {}) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~' || keep.find(ch) != std::string_view::npos;
    if (plain) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

constexpr const char* kOnlyMailFields = "a mailto: address may carry only the fields to, cc, bcc, subject and body";

// As a mail program reads the address: the query split at "&" first, then
// each name and value decoded. What goes on is rebuilt from the five fields
// alone, each value escaped again, so no program reads another field into it.
shell::Result<std::string> rebuilt_mail_address(std::string_view url) {
  std::string_view rest = url.substr(7);
  std::size_t q = rest.find('?');
  std::string out = "mailto:" + strict_escape(shell::percent_decode(rest.substr(0, q)), "@,");
  if (q == std::string_view::npos) return out;
  std::string_view query = rest.substr(q + 1);
  char separator = '?';
  std::size_t from = 0;
  while (from <= query.size()) {
    std::size_t end = std::min(query.find('&', from), query.size());
    std::string_view part = query.substr(from, end - from);
    from = end + 1;
    if (part.empty()) continue;
    std::size_t eq = part.find('=');
    std::string name = lower_ascii(fully_decoded(part.substr(0, eq)));
    if (std::find(kMailFields.begin(), kMailFields.end(), name) == kMailFields.end())
      return shell::err(kOnlyMailFields);
    std::string value = eq == std::string_view::npos ? std::string() : shell::percent_decode(part.substr(eq + 1));
    out += separator + name + "=" + strict_escape(value);
    separator = '&';
  }
  return out;
}

// Whether `uri` is a document of `origin` ("scheme://host"): not another
// host, port or user under the same scheme.
bool within(std::string_view uri, std::string_view origin) {
  if (!uri.starts_with(origin)) return false;
  return uri.size() == origin.size() || std::string_view("/?#").find(uri[origin.size()]) != std::string_view::npos;
}

}  // namespace

shell::Result<std::string> outgoing_url(std::string_view url) {
  std::string shown(url.substr(0, 200));
  std::replace_if(
      shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
  const std::string refused = "Not allowed to open url " + shown + ": ";
  // A line break or other control character could smuggle a second
  // argument to the program that opens the address.
  bool known = std::any_of(kAllowedPrefixes.begin(), kAllowedPrefixes.end(),
                           [&](std::string_view p) { return url.starts_with(p); });
  if (has_control_character(url) || !known)
    return shell::err(refused + "only mailto:, tel:, http:// and https:// addresses may be opened");
  if (!url.starts_with("mailto:")) return std::string(url);
  auto mail = rebuilt_mail_address(url);
  if (!mail) return shell::err(refused + mail.error());
  return mail;
}

bool url_allowed(std::string_view url) { return outgoing_url(url).ok(); }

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
