// The person's umask, remembered before the process makes its own files
// private, and given back to what the process starts.
#include "shell/person_umask.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <glib.h>

#include "components/process/process_component.hpp"

namespace {

namespace fsys = std::filesystem;

mode_t current_umask() {
  mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// What `umask` says in a shell started with `setup` between fork and exec.
std::string child_umask(GSpawnChildSetupFunc setup) {
  g_autofree char* dir = g_dir_make_tmp("umask-XXXXXX", nullptr);
  fsys::path out = fsys::path(dir) / "umask";
  std::string script = "umask > '" + out.string() + "'";
  const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
  gint status = 0;
  g_autoptr(GError) error = nullptr;
  EXPECT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, setup, nullptr, nullptr,
                           nullptr, &status, &error))
      << (error ? error->message : "");
  std::ifstream in(out);
  std::string said;
  std::getline(in, said);
  fsys::remove_all(dir);
  return said;
}

TEST(PersonUmask, RememberedBeforeTheProcessGoesPrivateAndGivenBackToARestart) {
  mode_t before = ::umask(022);
  shell::make_own_files_private();
  EXPECT_EQ(current_umask(), 077u);
  EXPECT_EQ(shell::person_umask(), 022u);
  // A second call does not take the private mask for the person's.
  shell::make_own_files_private();
  EXPECT_EQ(shell::person_umask(), 022u);

  EXPECT_EQ(child_umask(nullptr), "0077") << "a child inherits the private mask by itself";
  EXPECT_EQ(child_umask(process::restart_child_setup), "0022");
  EXPECT_EQ(current_umask(), 077u) << "the setup changes the child's umask only";
  ::umask(before);
}

}  // namespace
