// The host draws no GL of its own: every window is drawn without WebKit's
// compositing, and the web process paints each frame in shared memory.
// Still, GTK opens GLX when it opens the display and WebKit's side of the
// views asks an EGL display for the GPU's render node and buffer formats;
// either loads the GL driver, and Mesa's drags LLVM along (some 20 MiB of
// the host's memory, 12 of them its own). A few variables, set before GTK
// and WebKit start, stop both; WebKit's web process keeps its own display.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace shell {

using EnvLookup = std::function<const char*(const char*)>;

/** The lowest-numbered render node in `folder` ("/dev/dri"), or "" when there is none. */
std::string first_render_node(const std::string& folder);

/**
 * The variables to set, each with its value; one the person has set
 * already is left as it is. The web process is told `render_node` (or a
 * device no driver takes, without one), which WebKit would have asked EGL for.
 */
std::vector<std::pair<std::string, std::string>> gl_free_variables(const EnvLookup& env,
                                                                   const std::string& render_node);

/** Sets them in this process (before GTK starts); the web processes inherit them. */
void keep_gl_out_of_host();

/** What `keep_gl_out_of_host` set: programs opened for the person start without them. */
const std::vector<std::string>& variables_set_for_host();

}  // namespace shell
