// Finding the executable to start again and the arguments it gets.
#include "components/process/executable.hpp"
#include "components/process/process_component.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

namespace fsys = std::filesystem;

TEST(Process, ExecutableFromTheKernelsName) {
  std::set<std::string> present = {"/opt/trelvik/trelvik", "/usr/bin/odd (deleted)"};
  auto exists = [&](const fsys::path& p) { return present.contains(p.string()); };
  struct Case {
    const char* link;
    const char* path;  // nullptr: an error
  } cases[] = {
      {"/opt/trelvik/trelvik", "/opt/trelvik/trelvik"},
      {"/opt/trelvik/trelvik (deleted)", "/opt/trelvik/trelvik"},  // replaced by an update
      {"/usr/bin/odd (deleted)", "/usr/bin/odd (deleted)"},       // a file really named so
      {"/usr/bin/gone (deleted)", nullptr},
      {"/usr/bin/gone", nullptr},
      {"relative/trelvik", nullptr},
  };
  for (const auto& c : cases) {
    auto r = process::executable_from_link(c.link, exists);
    if (c.path) {
      ASSERT_TRUE(r.ok()) << c.link << ": " << r.error();
      EXPECT_EQ(r->string(), c.path);
    } else {
      EXPECT_FALSE(r.ok()) << c.link;
    }
  }
  auto self = process::running_executable();
  ASSERT_TRUE(self.ok()) << self.error();
  EXPECT_EQ(self->filename(), "trelvik_tests");
}

TEST(Process, RestartKeepsTheArgumentsButTheProgramPath) {
  using V = std::vector<std::string>;
  struct Case {
    V args, argv;
  } cases[] = {
      {{"./trelvik", "--hidden"}, {"/opt/t", "--hidden"}},
      {{"trelvik"}, {"/opt/t"}},
      {{}, {"/opt/t"}},
      {{"t", "--hidden=1", "", "a b"}, {"/opt/t", "--hidden=1", "", "a b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(process::restart_argv("/opt/t", c.args), c.argv);
}

}  // namespace
