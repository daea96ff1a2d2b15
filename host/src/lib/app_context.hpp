// The application context: configuration, grants and the embedded page,
// complete before the application is built.
#pragma once

#include <string>

#include "shell/assets.hpp"
#include "shell/grants.hpp"

namespace trelvik {

struct AppContext {
  std::string product_name, version, identifier, description, package_name;
  std::string csp;
  const shell::Grants* grants;
  const shell::AssetTable* assets;
};

AppContext build_app_context();

}  // namespace trelvik
