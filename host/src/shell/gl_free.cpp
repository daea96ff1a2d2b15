#include "shell/gl_free.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <glib.h>

namespace shell {

namespace {

std::vector<std::string> g_set;

}  // namespace

std::string first_render_node(const std::string& folder) {
  std::error_code ec;
  std::vector<std::string> nodes;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0) nodes.push_back(entry.path().string());
  }
  // By number: renderD128 (the first GPU's) before renderD129 and renderD1000.
  std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return nodes.empty() ? std::string() : nodes.front();
}

std::vector<std::pair<std::string, std::string>> gl_free_variables(const EnvLookup& env,
                                                                   const std::string& render_node) {
  const std::pair<std::string, std::string> wanted[] = {
      // GTK's GLX set-up when it opens the display.
      {"GDK_GL", "disable"},
      // WebKit's check of the EGL display for GPU buffers between its processes.
      {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
      // WebKit's EGL display asked for the render node it tells the web process.
      {"WEBKIT_WEB_RENDER_DEVICE_FILE", render_node.empty() ? "/dev/null" : render_node},
  };
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, value] : wanted) {
    const char* set = env(name.c_str());
    if (!set || !*set) out.emplace_back(name, value);
  }
  return out;
}

void keep_gl_out_of_host() {
  for (const auto& [name, value] :
       gl_free_variables([](const char* n) { return std::getenv(n); }, first_render_node("/dev/dri"))) {
    g_setenv(name.c_str(), value.c_str(), TRUE);
    g_set.push_back(name);
  }
}

const std::vector<std::string>& variables_set_for_host() { return g_set; }

}  // namespace shell
