// Semantic versions and their precedence ("2.0.0-alpha" < "2.0.0" < "2.0.1").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

struct Version {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated pre-release identifiers
};

// Accepts "1.2.3", "v1.2.3", "1.2.3-rc.1" and "1.2.3+build" (build metadata
// is ignored); anything else is nullopt.
std::optional<Version> parse_version(std::string_view text);

// <0, 0 or >0 by precedence.
int compare_versions(const Version& a, const Version& b);

}  // namespace updater
