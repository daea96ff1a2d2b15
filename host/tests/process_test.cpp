// Finding the executable to start again and the arguments it gets.
#include "components/process/executable.hpp"
#include "components/process/process_component.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

#include "components/process/handover.hpp"

namespace {

namespace fsys = std::filesystem;

TEST(Process, ExecutableFromTheKernelsName) {
  // Stands in for the file system, so the paths in the table need not exist on the machine that
  // runs the test.
  std::set<std::string> present = {"/opt/trelvik/trelvik", "/usr/bin/odd (deleted)"};
  auto exists = [&](const fsys::path& p) { return present.contains(p.string()); };
  struct Case {
    const char* link;
    const char* path;  // nullptr: an error
  } cases[] = {
      {"/opt/trelvik/trelvik", "/opt/trelvik/trelvik"},
      {"/opt/trelvik/trelvik (deleted)", "/opt/trelvik/trelvik"},  // replaced by an update
      {"/usr/bin/odd (deleted)", "/usr/bin/odd (deleted)"},        // a file really named so
      {"/usr/bin/gone (deleted)", nullptr},
      {"/usr/bin/gone", nullptr},
      {"relative/trelvik", nullptr},
  };
  // A link that exists as it stands is kept whole; otherwise the " (deleted)" ending is dropped
  // and the rest must exist. "/opt/trelvik/trelvik (deleted)" thus gives "/opt/trelvik/trelvik",
  // while "/usr/bin/gone" fails with and without the ending.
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
  // Asks the running system, so the expected name has to change together with the test binary's.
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
  // The first element gives way to the path, which is there even for empty arguments; "" and "a b"
  // stay single elements.
  for (const auto& c : cases) EXPECT_EQ(process::restart_argv("/opt/t", c.args), c.argv);
}

}  // namespace

namespace {

TEST(ProcessHandover, TheNewProcessWaitsForTheNamedProcessesToEnd) {
  // "x" and the empty entry are skipped, and so is 1, although it is a number.
  EXPECT_EQ(process::parse_pid_list("12,x,,1,345"), (std::vector<pid_t>{12, 345}));
  EXPECT_EQ(process::parse_pid_list(process::pid_list({7, 8})), (std::vector<pid_t>{7, 8}));
  EXPECT_TRUE(process::parse_pid_list("").empty());

  // A child that ends when its input closes, so the test decides when.
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With its own copy of the write end open, the child would never see the end of its input.
    close(in[1]);
    char c;
    while (read(in[0], &c, 1) > 0) {}
    // Leaves without running the exit handlers and flushing the buffers copied from the test
    // process.
    _exit(0);
  }
  close(in[0]);
  auto children = process::live_children();
  EXPECT_NE(std::find(children.begin(), children.end(), child), children.end());
  EXPECT_FALSE(process::await_processes({child}, std::chrono::milliseconds(50))) << "still running";
  close(in[1]);
  // It has ended once it is a zombie, before anyone reaps it.
  EXPECT_TRUE(process::await_processes({child}, std::chrono::seconds(30)));
  // Reaping removes the process entry, so the last check covers a pid that no longer exists.
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(process::await_processes({child}, std::chrono::milliseconds(0))) << "gone";
}

}  // namespace
