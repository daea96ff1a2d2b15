/*
 * Decides which process is the user's one running instance and carries later launches to it.
 * claim_in takes a file lock or, while another process holds it, sends the launch over the socket
 * and waits for a receipt. The process that gets the lock binds the socket and starts a thread,
 * which reads launches and queues them until a handler is set, then posts them to the main loop.
 * State holds the descriptors, the thread and the queue, and its release follows a fixed order
 * that gives up the lock last.
 */
#include "components/single_instance/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>
#include <tuple>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "shell/files.hpp"

namespace single_instance {

namespace fsys = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kMaxMessage = 1 << 20;  // a launch's arguments, with room to spare
constexpr int kReadTimeoutMs = 2000;          // a client that sends nothing is dropped
constexpr std::string_view kReceipt = "ok\n";

using shell::Fd;

// The socket's address. A path too long for sun_path is reached through the
// folder's descriptor, which the kernel resolves to the same place.
sockaddr_un address(const fsys::path& socket, int dir_fd, const std::string& name) {
  // sun_path holds 108 bytes on Linux: a path of 107 characters is copied whole and the zeroed
  // last byte ends it, while one of 108 takes the /proc form. That form names this process's own
  // descriptor, so dir_fd must stay open while the address is used.
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::string p = socket.string();
  if (p.size() >= sizeof a.sun_path) p = "/proc/self/fd/" + std::to_string(dir_fd) + "/" + name;
  std::memcpy(a.sun_path, p.c_str(), std::min(p.size() + 1, sizeof a.sun_path - 1));
  return a;
}

// Waits for `fd` to be readable (or `wake`, when given, to fire).
bool wait_readable(int fd, int timeout_ms, int wake = -1) {
  // A negative timeout waits without end. A timeout, a poll error and a fired wake all answer
  // false, even if fd is readable too.
  pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
  for (;;) {
    int n = ::poll(p, wake >= 0 ? 2 : 1, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 && (p[0].revents & (POLLIN | POLLHUP)) && !(wake >= 0 && p[1].revents);
  }
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // With MSG_NOSIGNAL a peer that has gone gives an error here; otherwise SIGPIPE could end the
    // process.
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads until the peer shuts its side, within the size and time limits.
std::optional<std::string> read_all(int fd, int timeout_ms, int wake = -1) {
  std::string out;
  char buf[4096];
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // One deadline covers all chunks: with 2000 ms and a chunk after 1500, the next wait has 500
    // left. A negative rest must not reach poll, which would then wait without end.
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0 || !wait_readable(fd, left, wake)) return std::nullopt;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return out;
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > kMaxMessage) return std::nullopt;
  }
}

void post_to_main(const Handler& handler, Launch launch) {
  // The job stays on the heap until GLib drops the source: the destroy callback frees it after its
  // single run, or unrun if the source is removed first.
  auto job = std::make_unique<std::function<void()>>(
      [handler, launch = std::move(launch)]() mutable { handler(std::move(launch)); });
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      job.release(),
      [](gpointer p) { std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(p)); });
}

// NoListener covers the failures worth another try, a missing receipt included; Stranger makes
// claim_in stop trying at once.
enum class HandOver { Delivered, NoListener, Stranger };

HandOver hand_over(const sockaddr_un& addr, const std::string& message, std::chrono::milliseconds timeout) {
  Fd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (s.get() < 0) return HandOver::NoListener;
  if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return HandOver::NoListener;
  // The arguments go to this user's own instance only: another user's
  // listener would read them and could keep this program from starting.
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(s.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid())
    return HandOver::Stranger;
  if (!write_all(s.get(), message)) return HandOver::NoListener;
  ::shutdown(s.get(), SHUT_WR);
  // Only a receipt counts: a process that accepted but is going away never
  // sends one, and the launch then tries again.
  auto answer = read_all(s.get(), static_cast<int>(timeout.count()));
  return answer && *answer == kReceipt ? HandOver::Delivered : HandOver::NoListener;
}

std::weak_ptr<Claim::State> g_active;
std::mutex g_active_mutex;

}  // namespace

struct Claim::State {
  fsys::path socket;
  std::string name;
  Fd dir, lock, listener;
  Fd wake_read, wake_write;
  std::thread thread;
  std::mutex mu;  // guards handler, pending, released
  Handler handler;
  std::deque<Launch> pending;
  bool released = false;

  ~State() { release(); }

  bool active() const { return listener.get() >= 0; }

  // Shares its lock with on_second_instance, so a launch cannot land in the queue after it was
  // drained, nor be posted ahead of those still queued.
  void deliver(Launch launch) {
    std::lock_guard l(mu);
    if (handler) post_to_main(handler, std::move(launch));
    else pending.push_back(std::move(launch));
  }

  // Clients are served one at a time: a silent one holds up those behind it for about 2 s, less
  // than the default 3 s a launch waits for its receipt.
  void serve() {
    uid_t me = ::geteuid();
    for (;;) {
      if (!wait_readable(listener.get(), -1, wake_read.get())) return;  // released
      Fd c(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (c.get() < 0) continue;
      ucred cred{};
      socklen_t len = sizeof cred;
      // Only this user's own launches are taken.
      if (::getsockopt(c.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != me) continue;
      auto text = read_all(c.get(), kReadTimeoutMs, wake_read.get());
      if (!text) continue;
      auto launch = decode_launch(*text);
      if (!launch) continue;
      write_all(c.get(), kReceipt);
      deliver(std::move(*launch));
    }
  }

  void release() {
    {
      // mu is let go before the join below: the thread may be in deliver() waiting for it, and a
      // join under the lock would deadlock.
      std::lock_guard l(mu);
      if (released) return;
      released = true;
    }
    if (wake_write.get() >= 0) write_all_pipe();
    // Joined before the listener closes, since the thread still polls that descriptor.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
    // The socket file goes before the lock: were the lock free first, a new process could bind its
    // own socket and lose it to this unlink.
    if (listener.get() >= 0) {
      listener.reset();
      ::unlinkat(dir.get(), name.c_str(), 0);  // ours: we still hold the lock
    }
    lock.reset();  // the next process may claim from here on
  }

  void write_all_pipe() {
    // Nobody reads this byte, so the pipe stays readable and later waits in the thread, read_all's
    // included, end at once too.
    char b = 1;
    while (::write(wake_write.get(), &b, 1) < 0 && errno == EINTR) {}
  }
};

Claim::Claim(std::shared_ptr<State> state) : state_(std::move(state)) {}
Claim::Claim(Claim&&) noexcept = default;
Claim& Claim::operator=(Claim&&) noexcept = default;
Claim::~Claim() {
  if (state_) state_->release();
}

void Claim::on_second_instance(Handler handler) {
  std::lock_guard l(state_->mu);
  state_->handler = std::move(handler);
  while (!state_->pending.empty()) {
    post_to_main(state_->handler, std::move(state_->pending.front()));
    state_->pending.pop_front();
  }
}

void Claim::release() {
  if (state_) state_->release();
}
bool Claim::active() const { return state_ && state_->active(); }
const fsys::path& Claim::socket_path() const { return state_->socket; }

std::string encode_launch(const Launch& launch) {
  // Arguments need not be UTF-8, and a strict dump would throw on them. Bad bytes become the
  // replacement character, so such a name arrives altered.
  return json{{"args", launch.args}, {"cwd", launch.cwd}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<Launch> decode_launch(std::string_view text) {
  // Malformed text gives a discarded value, not an exception, and fails the object test. One
  // argument that is not a string refuses the whole launch.
  json j = json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto args = j.find("args");
  auto cwd = j.find("cwd");
  if (args == j.end() || !args->is_array() || cwd == j.end() || !cwd->is_string()) return std::nullopt;
  Launch out;
  for (const json& a : *args) {
    if (!a.is_string()) return std::nullopt;
    out.args.push_back(a.get<std::string>());
  }
  out.cwd = cwd->get<std::string>();
  return out;
}

namespace {

// Whoever else may write to the folder may take the lock and the socket name.
bool private_folder(const struct stat& st) {
  // Group and others may have no bits at all: 0700 passes, 0750 leaves 050 and fails.
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

fsys::path claim_folder(const std::optional<std::string>& xdg_runtime_dir, const shell::Result<fsys::path>& data_dir) {
  struct stat st {};
  if (xdg_runtime_dir && fsys::path(*xdg_runtime_dir).is_absolute() && ::lstat(xdg_runtime_dir->c_str(), &st) == 0 &&
      private_folder(st))
    return *xdg_runtime_dir;
  if (data_dir) return *data_dir;
  std::error_code ec;
  return fsys::temp_directory_path(ec) / ("trelvik-" + std::to_string(::geteuid()));
}

namespace {

std::optional<Claim> unguarded(std::shared_ptr<Claim::State> state, const std::string& why) {
  // The caller gets an inactive Claim and goes on, unlike with nullopt, which tells it to exit.
  std::fprintf(stderr, "single instance: %s; running without the single-instance claim\n", why.c_str());
  return Claim(std::move(state));
}

std::string os_error(std::string_view what, const fsys::path& p) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

}  // namespace

std::optional<Claim> claim_in(const fsys::path& folder, std::string_view identifier, const Launch& self,
                              const ClaimOptions& options) {
  auto st = std::make_shared<Claim::State>();
  st->name = std::string(identifier) + ".sock";
  st->socket = folder / st->name;
  std::error_code ec;
  if (!fsys::is_directory(folder, ec)) {
    fsys::create_directories(folder, ec);
    if (ec) return unguarded(st, "cannot create " + folder.string() + ": " + ec.message());
    fsys::permissions(folder, fsys::perms::owner_all, ec);
  }
  st->dir = Fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (st->dir.get() < 0) return unguarded(st, os_error("cannot open", folder));
  struct stat dir_st {};
  // Looks at the opened descriptor, not the path, so the folder checked is the one the later
  // openat and unlinkat calls work in.
  if (::fstat(st->dir.get(), &dir_st) != 0) return unguarded(st, os_error("cannot read", folder));
  if (!private_folder(dir_st))
    return unguarded(st, folder.string() + " is not a folder of this user's own that only this user may open");
  std::string lock_name = std::string(identifier) + ".lock";
  // Release leaves this file in place: if it were deleted, two processes could each lock a
  // different file of the same name. A flock also lasts while an inherited descriptor is open,
  // hence close-on-exec.
  st->lock = Fd(::openat(st->dir.get(), lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (st->lock.get() < 0) return unguarded(st, os_error("cannot open", folder / lock_name));

  sockaddr_un addr = address(st->socket, st->dir.get(), st->name);
  std::string message = encode_launch(self);
  auto deadline = Clock::now() + options.retry_for;
  for (;;) {
    if (::flock(st->lock.get(), LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) return unguarded(st, os_error("cannot lock", folder / lock_name));
    HandOver handed = hand_over(addr, message, options.answer_timeout);
    if (handed == HandOver::Delivered) return std::nullopt;
    if (handed == HandOver::Stranger) return unguarded(st, st->socket.string() + " is held by another user");
    // Tested after the attempt, so at least one is made. With the defaults, an attempt begun at
    // 4.9 s can wait 3 s more for its receipt, so giving up may take nearly 8 s.
    if (Clock::now() >= deadline) {
      std::fprintf(stderr, "single instance: the running instance holds %s but does not take the launch\n",
                   st->socket.c_str());
      return std::nullopt;
    }
    std::this_thread::sleep_for(options.retry_step);
  }

  // Ours now: a socket file still there belongs to a process that is gone.
  ::unlinkat(st->dir.get(), st->name.c_str(), 0);
  Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.get() < 0) return unguarded(st, os_error("cannot create a socket for", st->socket));
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
    return unguarded(st, os_error("cannot bind", st->socket));
  // A refused mode is let be: the folder is this user's alone and every
  // peer's user is checked, so the mode only narrows what is closed already.
  std::ignore = ::fchmodat(st->dir.get(), st->name.c_str(), 0600, 0);
  if (::listen(listener.get(), 16) != 0) return unguarded(st, os_error("cannot listen on", st->socket));
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) return unguarded(st, os_error("cannot create a pipe for", st->socket));
  st->wake_read = Fd(wake[0]);
  st->wake_write = Fd(wake[1]);
  st->listener = std::move(listener);
  // serve() reads the listener and the wake pipe without a lock, so both are set before the thread
  // starts. A raw pointer is enough because release() joins the thread before the state goes.
  st->thread = std::thread([raw = st.get()] { raw->serve(); });
  {
    std::lock_guard l(g_active_mutex);
    g_active = st;
  }
  return Claim(std::move(st));
}

namespace {

std::vector<std::string> own_args() {
  // The kernel ends each argument with a NUL, so an empty argument is kept as an empty entry.
  std::vector<std::string> out;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  while (std::getline(in, arg, '\0')) out.push_back(arg);
  return out;
}

}  // namespace

std::optional<Claim> claim_single_instance(std::string_view identifier, const shell::Result<fsys::path>& data_dir) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::optional<std::string> runtime_dir = runtime ? std::optional<std::string>(runtime) : std::nullopt;
  g_autofree char* cwd = g_get_current_dir();
  return claim_in(claim_folder(runtime_dir, data_dir), identifier, Launch{own_args(), cwd});
}

void release_active_claim() {
  std::shared_ptr<Claim::State> st;
  {
    // Held only to copy the pointer, not during the release, which may wait for the thread.
    std::lock_guard l(g_active_mutex);
    st = g_active.lock();
  }
  if (st) st->release();
}

}  // namespace single_instance
