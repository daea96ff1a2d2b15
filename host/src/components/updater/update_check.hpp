// The updater's steps without threads or windows: find a newer release, and
// download a package that is then verified before anything uses it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "components/updater/https_fetch.hpp"
#include "components/updater/manifest.hpp"
#include "shell/result.hpp"

namespace updater {

struct UpdaterSettings {
  std::string endpoint;    // HTTPS address of the release manifest
  std::string public_key;  // base64 of a minisign public-key file
  std::string ca_file;     // "" for the system's authorities
  std::string platform = std::string(kPlatform);
  std::string current_version;
  // Installed by the package manager: a newer release is told of, never
  // installed, since the package manager owns the program's files.
  bool package_managed = false;
};

using Fetcher = std::function<shell::Result<std::string>(std::string_view url, const FetchEvents& events)>;

// libcurl over HTTPS with the settings' authorities.
Fetcher https_fetcher(const UpdaterSettings& settings);

// The release when it is newer than the running version, nullopt when not.
shell::Result<std::optional<Release>> find_update(const UpdaterSettings& settings, const Fetcher& fetch);

// The package's bytes, only once its signature checks out with the
// configured key and its trusted comment names this release and file.
shell::Result<std::string> download_package(const UpdaterSettings& settings, const Release& release,
                                            const Fetcher& fetch, const FetchEvents& events);

}  // namespace updater
