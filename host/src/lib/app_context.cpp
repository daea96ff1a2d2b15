/*
 * Gathers the configuration into one AppContext. Strings are copied, while grants and assets
 * remain pointers to objects held elsewhere; the policy is the base text with the origin appended
 * directly.
 */
#include "lib/app_context.hpp"

#include "config/app_config.hpp"
#include "config/grants.hpp"
#include "config/version.hpp"

namespace trelvik {

AppContext build_app_context() {
  AppContext c;
  c.product_name = config::kProductName;
  c.version = config::kVersion;
  c.identifier = config::kIdentifier;
  c.description = config::kDescription;
  c.package_name = config::kPackageName;
  c.csp = std::string(config::kCspBase) + std::string(config::kIpcOrigin);
  c.grants = &config::grants();
  c.assets = &shell::embedded_assets();
  return c;
}

}  // namespace trelvik
