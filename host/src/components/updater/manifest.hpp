// The release manifest: the newest version and, per target, the package's
// address and its minisign signature.
#pragma once

#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace updater {

// This build's target key in the manifest's "platforms".
inline constexpr std::string_view kPlatform = "linux-x86_64";

struct Release {
  std::string version;
  std::string notes;     // "" when the manifest has none
  std::string pub_date;  // "" when the manifest has none
  std::string url;
  std::string signature;  // base64 of the minisign signature file
};

// Reads the manifest for `platform`; the error names what is missing.
shell::Result<Release> parse_manifest(std::string_view text, std::string_view platform = kPlatform);

// The last path segment of a package address, without query or fragment.
std::string package_file_name(std::string_view url);

}  // namespace updater
