// The variables that keep the GL driver out of the host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "shell/gl_free.hpp"

namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

shell::EnvLookup lookup(const std::map<std::string, std::string>& env) {
  return [env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
}

TEST(GlFree, SetsWhatThePersonHasNotChosen) {
  const struct {
    std::map<std::string, std::string> env;
    std::string node;
    Vars expected;
  } cases[] = {
      {{},
       "/dev/dri/renderD128",
       {{"GDK_GL", "disable"},
        {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
        {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/renderD128"}}},
      // No GPU: a device no driver takes, so WebKit does not ask EGL for one.
      {{},
       "",
       {{"GDK_GL", "disable"},
        {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
        {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null"}}},
      // The person's own choices stay; an empty one counts as unset.
      {{{"GDK_GL", "always"}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/renderD129"}},
       "/dev/dri/renderD128",
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
      {{{"GDK_GL", ""}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}},
       "",
       {{"GDK_GL", "disable"}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::gl_free_variables(lookup(c.env), c.node), c.expected) << c.node;
}

TEST(GlFree, TakesTheFirstRenderNode) {
  auto dir = std::filesystem::temp_directory_path() / ("gl-free-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  EXPECT_EQ(shell::first_render_node(dir.string()), "");
  for (const char* name : {"card0", "renderD129", "renderD1000", "renderD128"}) std::ofstream(dir / name).put('x');
  EXPECT_EQ(shell::first_render_node(dir.string()), (dir / "renderD128").string());
  EXPECT_EQ(shell::first_render_node((dir / "missing").string()), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
