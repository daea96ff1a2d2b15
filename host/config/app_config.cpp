#include "config/app_config.hpp"

#include <cstdlib>
#include <string>

namespace config {

namespace {
// A minisign public-key file (comment line and key line), base64 in one line.
constexpr std::string_view kDefaultPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQkQ3OUU0RjI5MTFFQTg0NgpSV1JHcUI2Ujh1UjV2UWJjVUE4WXVoR1Vrc04xV1R0"
    "c1huSDE5dGhnVno5WFBKYUhha0QweXBPaAo=";

std::string_view setting(const char* env, std::string_view fallback) {
  return setting_from([](const char* n) -> const char* { return std::getenv(n); }, kEnvOverrides, env, fallback);
}
}  // namespace

std::string_view setting_from(const char* (*env)(const char*), bool overrides, const char* name,
                              std::string_view fallback) {
  if (!overrides) return fallback;
  const char* v = env(name);
  return v && *v ? std::string_view(v) : fallback;
}

std::string_view update_public_key() { return setting("TRELVIK_UPDATE_PUBKEY", kDefaultPublicKey); }
std::string_view update_endpoint() { return setting("TRELVIK_UPDATE_ENDPOINT", kUpdateEndpoint); }
std::string_view update_ca_file() { return setting("TRELVIK_UPDATE_CA", ""); }
// A test build may act as the package's (TRELVIK_PACKAGE_MANAGED=1), so the
// package's updater is driven by the same tests; never the other way round.
bool package_managed() { return kPackageManaged || setting("TRELVIK_PACKAGE_MANAGED", "") == "1"; }

int tray_wait_ms() {
  std::string text(setting("TRELVIK_TRAY_WAIT_MS", ""));
  char* end = nullptr;
  long ms = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && ms >= 0 && ms <= kTrayWaitMs ? static_cast<int>(ms) : kTrayWaitMs;
}

}  // namespace config
