/*
 * Finds a newer release through the manifest and fetches its package, with the network behind a
 * Fetcher passed in by the caller. find_update yields the Release that download_package then
 * needs. Both return the first failure as an error, and the package's bytes leave only after every
 * check has passed.
 */
#include "components/updater/update_check.hpp"

#include "components/updater/install_executable.hpp"
#include "components/updater/minisign.hpp"
#include "components/updater/semver.hpp"

namespace updater {

Fetcher https_fetcher(const UpdaterSettings& settings) {
  // The options are captured by copy, so the fetcher does not depend on `settings` staying alive.
  FetchOptions options;
  options.ca_file = settings.ca_file;
  return [options](std::string_view url, const FetchEvents& events) { return fetch(url, options, events); };
}

shell::Result<std::optional<Release>> find_update(const UpdaterSettings& settings, const Fetcher& fetch) {
  if (auto s = require_https(settings.endpoint); !s) return shell::err(s.error());
  auto current = parse_version(settings.current_version);
  if (!current) return shell::err("the running version is not a semantic version: " + settings.current_version);
  auto body = fetch(settings.endpoint, {});
  if (!body) return shell::err(body.error());
  auto release = parse_manifest(*body, settings.platform);
  if (!release) return shell::err(release.error());
  // An equal or older release is a success with an empty optional, not an error: 1.4.0-rc.1
  // offered to a running 1.4.0 compares as -1 and is not reported.
  if (compare_versions(*parse_version(release->version), *current) <= 0) return std::optional<Release>();
  return std::optional<Release>(std::move(*release));
}

shell::Result<std::string> download_package(const UpdaterSettings& settings, const Release& release,
                                            const Fetcher& fetch, const FetchEvents& events) {
  // This address comes from the manifest, so the endpoint's own check does not cover it.
  if (auto s = require_https(release.url); !s) return shell::err(s.error());
  // Key and signature are read before the download, so a broken one costs nothing.
  auto key = parse_public_key_file_base64(settings.public_key);
  if (!key) return shell::err("the configured update key is unusable: " + key.error());
  auto sig = parse_signature_base64(release.signature);
  if (!sig) return shell::err("the release's " + sig.error());
  auto bytes = fetch(release.url, events);
  if (!bytes) return shell::err(bytes.error());
  auto comment = verify(*key, *sig, *bytes);
  if (!comment) return shell::err(comment.error());
  // Must follow verify, which vouches for the comment. The version is compared as the manifest
  // spells it, and the file name comes from the address.
  if (auto s = check_trusted_comment(*comment, release.version, package_file_name(release.url)); !s)
    return shell::err(s.error());
  if (auto s = check_package(*bytes); !s) return shell::err(s.error());
  return std::move(*bytes);
}

}  // namespace updater
