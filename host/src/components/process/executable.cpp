/*
 * Finds the file to start when this program is to be run again. running_executable reads the
 * kernel's link and passes its text on with a test for regular files; executable_from_link picks
 * the path by that test alone.
 */
#include "components/process/executable.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace process {

namespace fsys = std::filesystem;

shell::Result<fsys::path> executable_from_link(const std::string& link_text,
                                               const std::function<bool(const fsys::path&)>& exists) {
  constexpr std::string_view kDeleted = " (deleted)";
  fsys::path p(link_text);
  if (!p.is_absolute()) return shell::err("the executable's path is not absolute: " + link_text);
  // The text is tried as it stands first, so a file really named "app (deleted)" is found before
  // the ending is cut: "/opt/app (deleted)" then becomes "/opt/app".
  if (exists(p)) return p;
  if (link_text.ends_with(kDeleted)) {
    fsys::path replaced(link_text.substr(0, link_text.size() - kDeleted.size()));
    if (exists(replaced)) return replaced;
    return shell::err("the executable was removed: " + replaced.string());
  }
  return shell::err("the executable was removed: " + link_text);
}

shell::Result<fsys::path> running_executable() {
  std::string buf(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n < 0) return shell::err(std::string("cannot find the running executable: ") + std::strerror(errno));
  // readlink adds no terminator; its count is the length.
  buf.resize(static_cast<std::size_t>(n));
  return executable_from_link(buf, [](const fsys::path& p) {
    std::error_code ec;
    return fsys::is_regular_file(p, ec);
  });
}

}  // namespace process
