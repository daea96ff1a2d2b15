#include <gtest/gtest.h>

#include <cstring>

#include "config/app_config.hpp"

namespace {

const char* fake_env(const char* name) {
  return std::strcmp(name, "TRELVIK_UPDATE_ENDPOINT") == 0 ? "https://127.0.0.1:9/latest.json" : nullptr;
}

TEST(AppConfig, OnlyABuildThatAllowsItTakesTheUpdaterSettingsFromTheEnvironment) {
  // The variable is set here too, so only the false flag can explain the built-in value.
  EXPECT_EQ(config::setting_from(fake_env, false, "TRELVIK_UPDATE_ENDPOINT", config::kUpdateEndpoint),
            config::kUpdateEndpoint);
  EXPECT_EQ(config::setting_from(fake_env, true, "TRELVIK_UPDATE_ENDPOINT", config::kUpdateEndpoint),
            "https://127.0.0.1:9/latest.json");
  EXPECT_EQ(config::setting_from(fake_env, true, "TRELVIK_UPDATE_PUBKEY", "key"), "key");  // unset
}

}  // namespace
