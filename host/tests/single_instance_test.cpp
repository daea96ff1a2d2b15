// The single-instance claim in a temporary folder, as several processes of
// one user would meet there: the hand-over of a second launch, a socket left
// behind by a process that died, and a restart that starts while the ending
// process still holds the claim.
#include "components/single_instance/single_instance.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <thread>

#include <glib.h>

#include "sql_test_support.hpp"

namespace {

namespace fsys = std::filesystem;
using namespace single_instance;
using namespace std::chrono_literals;
using testing_support::TempDir;

// The lock and socket files are this name plus ".lock" and ".sock"; the tests below spell those
// names out, so they change together.
constexpr const char* kId = "ru.qorv.trelvik";

// Runs the default main context until `done` or five seconds.
template <class F>
bool spin_until(F done) {
  auto end = std::chrono::steady_clock::now() + 5s;
  while (!done() && std::chrono::steady_clock::now() < end) {
    // FALSE keeps the iteration from blocking when no event is pending, so the loop gets back to
    // its deadline.
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(2ms);
  }
  // Asks once more, so a condition met by the last iteration still counts.
  return done();
}

// Short limits for launches that meet another holder: up to 1500 ms of retries, 20 ms apart, with
// 500 ms for an answer.
ClaimOptions quick() { return {.retry_for = 1500ms, .retry_step = 20ms, .answer_timeout = 500ms}; }

TEST(SingleInstance, SecondLaunchHandsOverItsArgumentsAndFolder) {
  TempDir dir;
  auto first = claim_in(dir.path(), kId, {{"/usr/bin/trelvik"}, "/"});
  ASSERT_TRUE(first && first->active());
  EXPECT_EQ(first->socket_path(), dir.path() / "ru.qorv.trelvik.sock");
  EXPECT_TRUE(fsys::is_socket(first->socket_path()));

  // Launches that come before the callback is attached wait for it.
  Launch early{{"/usr/bin/trelvik", "--hidden"}, "/home/u"};
  // An empty argument, spaces, Cyrillic, a line break and quotes have to arrive unchanged, so the
  // arguments cannot simply be joined with a separator.
  Launch odd{{"trelvik", "", "a b", "нет", "x\n\"y\""}, "/tmp/с пробелом"};
  // An empty result means the launch was handed over. The main thread is busy inside this call, so
  // the first instance has to answer without its main loop running.
  EXPECT_FALSE(claim_in(dir.path(), kId, early, quick()));
  std::vector<Launch> got;
  std::thread::id main = std::this_thread::get_id();
  bool on_main = true;
  first->on_second_instance([&](Launch l) {
    // Once false it stays false, so a single call on another thread is enough to fail the test.
    on_main = on_main && std::this_thread::get_id() == main;
    got.push_back(std::move(l));
  });
  EXPECT_FALSE(claim_in(dir.path(), kId, odd, quick()));
  // Callbacks run while spin_until turns the main context. The assertion stops the test before
  // got[0] and got[1] are read from a shorter vector.
  ASSERT_TRUE(spin_until([&] { return got.size() == 2; }));
  EXPECT_TRUE(on_main);
  EXPECT_EQ(got[0].args, early.args);
  EXPECT_EQ(got[0].cwd, early.cwd);
  EXPECT_EQ(got[1].args, odd.args);
  EXPECT_EQ(got[1].cwd, odd.cwd);
}

TEST(SingleInstance, TakesOverASocketLeftBehind) {
  TempDir dir;
  {
    // What a killed process leaves: the socket file, with nobody listening.
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::string p = (dir.path() / "ru.qorv.trelvik.sock").string();
    std::strcpy(a.sun_path, p.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(s);
  }
  auto start = std::chrono::steady_clock::now();
  auto claim = claim_in(dir.path(), kId, {{"t"}, "/"}, quick());
  ASSERT_TRUE(claim && claim->active());
  // Well under the 1500 ms of retries: a refused connection with the lock free must lead straight
  // to a claim.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);  // no waiting for a listener that is gone
  bool called = false;
  claim->on_second_instance([&](Launch) { called = true; });
  // Shows that the new claim really listens on the path the dead socket occupied.
  EXPECT_FALSE(claim_in(dir.path(), kId, {{"t"}, "/"}, quick()));
  EXPECT_TRUE(spin_until([&] { return called; }));
}

// Holds the claim's lock as an ending process does: no longer listening
// (its socket file is still there), not yet gone.
struct EndingProcess {
  explicit EndingProcess(const fsys::path& dir) {
    lock = ::open((dir / "ru.qorv.trelvik.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // An flock lock belongs to the open file description, so it also shuts out claim_in, which
    // opens the file anew, within this same process.
    EXPECT_EQ(::flock(lock, LOCK_EX), 0);
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, (dir / "ru.qorv.trelvik.sock").c_str());
    EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(s);
  }
  ~EndingProcess() { end(); }
  void end() {
    // Closing the only descriptor drops the lock. The -1 afterwards lets the destructor call end()
    // again without closing a number that may have been reused.
    if (lock >= 0) ::close(lock);
    lock = -1;
  }
  int lock = -1;
};

TEST(SingleInstance, ARestartedProcessWaitsForTheEndingOne) {
  TempDir dir;
  EndingProcess old(dir.path());
  auto start = std::chrono::steady_clock::now();
  // Runs on its own thread because claim_in blocks while it retries, and this thread has to
  // release the lock meanwhile.
  auto next = std::async(std::launch::async, [&] {
    return claim_in(dir.path(), kId, {{"t", "--hidden"}, "/"}, quick());
  });
  std::this_thread::sleep_for(200ms);
  old.end();
  auto claim = next.get();
  // The lock is held for about 200 ms of the 1500 ms allowed, so the retries outlast it and end in
  // a claim instead of a hand-over.
  ASSERT_TRUE(claim && claim->active());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
  EXPECT_FALSE(claim_in(dir.path(), kId, {{"t"}, "/"}, quick()));  // and it answers the next launch
}

TEST(SingleInstance, AReleasedClaimIsFreeAtOnce) {
  TempDir dir;
  auto old = claim_in(dir.path(), kId, {{"t"}, "/"});
  ASSERT_TRUE(old);
  old->release();  // what a restart does before it starts the new process
  // The socket file goes with the release, so the next process finds neither a lock nor a stale
  // socket.
  EXPECT_FALSE(fsys::exists(old->socket_path()));
  auto start = std::chrono::steady_clock::now();
  auto claim = claim_in(dir.path(), kId, {{"t"}, "/"}, quick());
  ASSERT_TRUE(claim && claim->active());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  // Both objects name the same socket path, so a repeated release must not delete the file that
  // now belongs to the new claim.
  old->release();  // a second release changes nothing
  EXPECT_TRUE(fsys::is_socket(claim->socket_path()));
}

TEST(SingleInstance, AProcessThatDiesLetsTheNextOneClaim) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    auto c = claim_in(dir.path(), kId, {{"t"}, "/"});
    char b = c && c->active() ? 1 : 0;
    (void)!::write(ready[1], &b, 1);
    ::pause();
    ::_exit(0);
  }
  char b = 0;
  // Blocks until the child has tried to claim; without this the parent could get there first and
  // become the instance itself.
  ASSERT_EQ(::read(ready[0], &b, 1), 1);
  ASSERT_EQ(b, 1);
  EXPECT_FALSE(claim_in(dir.path(), kId, {{"t"}, "/"}, quick()));  // the child is the instance
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // SIGKILL leaves no chance to clean up, so the socket file stays while the kernel drops the
  // lock. Waiting for the child first makes sure its descriptors are closed.
  auto claim = claim_in(dir.path(), kId, {{"t"}, "/"}, quick());
  EXPECT_TRUE(claim && claim->active());
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(SingleInstance, AnInstanceThatNeverAnswersIsNotTakenForOne) {
  TempDir dir;
  // Holds the lock and accepts, but never sends a receipt.
  int lock = ::open((dir.path() / "ru.qorv.trelvik.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strcpy(a.sun_path, (dir.path() / "ru.qorv.trelvik.sock").c_str());
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::listen(s, 4);
  auto start = std::chrono::steady_clock::now();
  // The kernel completes connections into the listen queue, so connecting succeeds and only the
  // receipt is missing. Each wait for it may take 100 ms, within 300 ms of retries in all.
  auto claim =
      claim_in(dir.path(), kId, {{"t"}, "/"}, {.retry_for = 300ms, .retry_step = 20ms, .answer_timeout = 100ms});
  // Empty here means giving up, not a confirmed hand-over; the caller sees the same result for
  // both.
  EXPECT_FALSE(claim);  // gives up without starting a second instance
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  ::close(s);
  ::close(lock);
}

TEST(SingleInstance, IgnoresGarbageAndKeepsServing) {
  TempDir dir;
  auto first = claim_in(dir.path(), kId, {{"t"}, "/"});
  ASSERT_TRUE(first);
  int delivered = 0;
  first->on_second_instance([&](Launch) { ++delivered; });
  // Text that is no JSON, JSON whose args is a string instead of a list, and a connection that
  // sends nothing at all.
  for (std::string junk : {std::string("not json"), std::string(R"({"args": "x", "cwd": "/"})"), std::string()}) {
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, first->socket_path().c_str());
    ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    (void)!::write(s, junk.data(), junk.size());
    ::shutdown(s, SHUT_WR);
    char buf[8];
    EXPECT_EQ(::read(s, buf, sizeof buf), 0) << junk;  // closed without a receipt
    ::close(s);
  }
  EXPECT_FALSE(claim_in(dir.path(), kId, {{"t", "real"}, "/"}, quick()));
  // A count of one shows that the valid launch arrived and none of the three junk messages was
  // passed on before it.
  EXPECT_TRUE(spin_until([&] { return delivered == 1; }));
}

TEST(SingleInstance, WorksInAFolderWithAPathTooLongForASocketAddress) {
  TempDir dir;
  // The two folder names alone take 120 characters, more than the 108 bytes Linux gives sun_path,
  // so the full path cannot be put into the address directly.
  fsys::path deep = dir.path() / std::string(60, 'a') / std::string(60, 'b');
  fsys::create_directories(deep);
  // Sets the mode whatever the umask is, since claim_in does not use a folder that others may
  // write.
  fsys::permissions(deep, fsys::perms::owner_all);
  auto first = claim_in(deep, kId, {{"t"}, "/"});
  ASSERT_TRUE(first && first->active());
  EXPECT_TRUE(fsys::is_socket(deep / "ru.qorv.trelvik.sock"));
  bool called = false;
  first->on_second_instance([&](Launch) { called = true; });
  EXPECT_FALSE(claim_in(deep, kId, {{"t"}, "/"}, quick()));
  EXPECT_TRUE(spin_until([&] { return called; }));
  first->release();
  // Removing the socket has to work for the long path too, not just creating it.
  EXPECT_FALSE(fsys::exists(deep / "ru.qorv.trelvik.sock"));
}

TEST(SingleInstance, AnUnusableFolderRunsUnguarded) {
  TempDir dir;
  testing_support::write_file(dir.path() / "file", "x");
  // "file" is a regular file, so no folder "sub" can exist or be created below it.
  auto claim = claim_in(dir.path() / "file" / "sub", kId, {{"t"}, "/"}, quick());
  // A claim that is present but not active tells the caller to run without the guard; an empty one
  // tells it not to start.
  ASSERT_TRUE(claim);
  EXPECT_FALSE(claim->active());
}

TEST(SingleInstance, Folder) {
  TempDir dir;
  // The fallback expected whenever the runtime folder is missing from the call, relative,
  // nonexistent or not private.
  shell::Result<fsys::path> data = fsys::path("/data/ru.qorv.trelvik");
  EXPECT_EQ(claim_folder(dir.path().string(), data), dir.path());
  EXPECT_EQ(claim_folder(std::nullopt, data), "/data/ru.qorv.trelvik");
  EXPECT_EQ(claim_folder("relative", data), "/data/ru.qorv.trelvik");
  EXPECT_EQ(claim_folder((dir.path() / "missing").string(), data), "/data/ru.qorv.trelvik");
  // A runtime folder others may enter or write is not this user's own.
  for (mode_t mode : {0777, 01777, 0755, 0710}) {
    // 0755 and 0710 let nobody else write, yet are refused as well: entering is enough. The sticky
    // bit in 01777 does not help either.
    ASSERT_EQ(::chmod(dir.path().c_str(), mode), 0);
    EXPECT_EQ(claim_folder(dir.path().string(), data), "/data/ru.qorv.trelvik") << std::oct << mode;
  }
  ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
  fsys::create_directory_symlink(dir.path(), dir.path() / "link");
  // The target is back at 0700 and would pass by itself, so it is the link that gets refused.
  EXPECT_EQ(claim_folder((dir.path() / "link").string(), data), "/data/ru.qorv.trelvik");
  // Giving a folder to another user takes root, so the ownership check is exercised only then.
  if (::geteuid() == 0) {
    TempDir other;
    ASSERT_EQ(::chown(other.path().c_str(), 65534, 65534), 0);
    EXPECT_EQ(claim_folder(other.path().string(), data), "/data/ru.qorv.trelvik");
  }
}

// Another user who can write the folder could take the lock and listen first.
TEST(SingleInstance, AFolderOthersMayWriteIsNotUsed) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  auto claim = claim_in(dir.path(), kId, {{"t"}, "/"}, quick());
  ASSERT_TRUE(claim);
  EXPECT_FALSE(claim->active());
  // The folder is turned down before anything is created in it, so not even the lock file appears.
  EXPECT_FALSE(fsys::exists(dir.path() / "ru.qorv.trelvik.lock"));
}

// A listener of another user that holds the claim gets neither the arguments
// nor the launch: the program starts, unguarded.
TEST(SingleInstance, NeverHandsOverToAnotherUsersListener) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  TempDir dir;
  int ready[2], heard[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(heard), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int lock = ::open((dir.path() / "ru.qorv.trelvik.lock").c_str(), O_RDWR | O_CREAT, 0600);
    // Each failing step has its own exit code, which the status printed by the parent then shows.
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) ::_exit(2);
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::string p = (dir.path() / "ru.qorv.trelvik.sock").string();
    std::strcpy(a.sun_path, p.c_str());
    // Binding comes before the change of user because the temporary folder belongs to root and the
    // other user could not create the socket there.
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ::_exit(3);
    // The listener's credentials are the ones in force at listen().
    if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(s, 4) != 0) ::_exit(4);
    (void)!::write(ready[1], "r", 1);
    int c = ::accept(s, nullptr, nullptr);
    char buf[4096];
    // Counts what arrives until the other side closes; the parent expects this to be zero.
    ssize_t total = 0, n;
    while ((n = ::read(c, buf, sizeof buf)) > 0) total += n;
    (void)!::write(heard[1], &total, sizeof total);
    (void)!::send(c, "ok\n", 3, MSG_NOSIGNAL);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(heard[1]);
  char r;
  // The parent has closed its write ends, so if the child fails early this read returns 0 instead
  // of hanging.
  ASSERT_EQ(::read(ready[0], &r, 1), 1);
  auto claim = claim_in(dir.path(), kId, {{"/usr/bin/trelvik", "--secret-argument"}, "/home/u"}, quick());
  ssize_t total = -1;
  EXPECT_EQ(::read(heard[0], &total, sizeof total), static_cast<ssize_t>(sizeof total));
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(claim) << "the launch was handed to another user's process";
  EXPECT_FALSE(claim->active());
  // Zero bytes means the listener's user was checked before anything was written, not after the
  // arguments had gone out.
  EXPECT_EQ(total, 0) << "another user's listener read the arguments";
  ::close(ready[0]);
  ::close(heard[0]);
}

}  // namespace
