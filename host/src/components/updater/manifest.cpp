/*
 * Reads the release manifest's JSON into a Release and takes the package's file name from its
 * address. parse_manifest insists on a version, a url and a signature, while notes and date may
 * stay empty. The version it hands on has already been parsed once, which find_update relies on
 * when it dereferences parse_version's result untested.
 */
#include "components/updater/manifest.hpp"

#include <nlohmann/json.hpp>

#include "components/updater/semver.hpp"

namespace updater {

namespace {

// A value of another type counts as missing: a numeric "version" gives "", so the callers' empty
// tests cover both cases.
std::string text_field(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

shell::Result<Release> parse_manifest(std::string_view text, std::string_view platform) {
  nlohmann::json m = nlohmann::json::parse(text, nullptr, false);
  if (m.is_discarded() || !m.is_object()) return shell::err("the release manifest is not a JSON object");
  Release r;
  r.version = text_field(m, "version");
  if (r.version.empty()) r.version = text_field(m, "name");
  if (r.version.empty()) return shell::err("the release manifest names no version");
  if (!parse_version(r.version))
    return shell::err("the release manifest's version is not a semantic version: " + r.version);
  r.notes = text_field(m, "notes");
  r.pub_date = text_field(m, "pub_date");
  // Without "platforms", url and signature are read from the top level; with it, only from this
  // platform's entry.
  const nlohmann::json* entry = &m;
  if (auto p = m.find("platforms"); p != m.end()) {
    if (!p->is_object()) return shell::err("the release manifest's platforms are not an object");
    auto e = p->find(std::string(platform));
    if (e == p->end() || !e->is_object())
      return shell::err("the release manifest has no package for " + std::string(platform));
    entry = &*e;
  }
  r.url = text_field(*entry, "url");
  r.signature = text_field(*entry, "signature");
  if (r.url.empty()) return shell::err("the release manifest has no package address for " + std::string(platform));
  if (r.signature.empty()) return shell::err("the release manifest has no signature for " + std::string(platform));
  return r;
}

std::string package_file_name(std::string_view url) {
  // Cut before the search for '/', as a query may hold one: "/p/app.bin?from=a/b" gives "app.bin",
  // not "b".
  if (auto cut = url.find_first_of("?#"); cut != std::string_view::npos) url = url.substr(0, cut);
  auto slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

}  // namespace updater
