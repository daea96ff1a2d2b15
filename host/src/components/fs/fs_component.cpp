#include "components/fs/fs_component.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <glib.h>

#include "shell/args.hpp"
#include "shell/utf8_json.hpp"

namespace fs_access {

namespace fsys = std::filesystem;
using shell::json;

namespace {

std::string failed(std::string_view what, const fsys::path& p, int error) {
  return "failed to " + std::string(what) + " " + p.string() + ": " + std::strerror(error);
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

int open_regular_file(const fsys::path& p, Links links) {
  // Non-blocking, so the open of a FIFO does not wait for a writer (it is
  // refused below).
  Fd f{::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::refuse ? O_NOFOLLOW : 0))};
  if (f.fd < 0) return -1;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
  return std::exchange(f.fd, -1);
}

namespace {

// Read straight into `out`, sized from the file's own size first: a 10 MB
// file then costs the kernel's one copy, not a buffer's and a container's.
template <class Bytes>
shell::Status read_into(const fsys::path& p, Bytes& out, Links links = Links::follow) {
  Fd f{open_regular_file(p, links)};
  if (f.fd < 0) return shell::err(failed("read", p, errno));
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return shell::err(failed("read", p, errno));
  // One byte more than the size, so a file that grew meanwhile is seen.
  out.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t at = 0;
  for (;;) {
    if (at == out.size()) out.resize(out.size() * 2);
    ssize_t n = ::read(f.fd, out.data() + at, out.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return shell::err(failed("read", p, errno));
    if (n == 0) break;
    at += static_cast<std::size_t>(n);
  }
  out.resize(at);
  return shell::ok_status();
}

}  // namespace

shell::Result<std::string> read_bytes(const fsys::path& p, Links links) {
  std::string out;
  if (auto s = read_into(p, out, links); !s) return shell::err(s.error());
  return out;
}

std::string decode_utf8(std::string bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  return shell::valid_utf8(std::move(bytes));
}

shell::Status write_bytes(const fsys::path& p, const std::string& bytes) {
  int mode = 0666;  // narrowed by the umask, as for any new file
  struct stat st {};
  if (::lstat(p.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      return shell::err("failed to write " + p.string() + ": it is a symbolic link, and a write does not follow links");
    }
    if (S_ISDIR(st.st_mode)) return shell::err(failed("write", p, EISDIR));
    mode = static_cast<int>(st.st_mode & 07777);
  }
  g_autoptr(GError) error = nullptr;
  auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE);
  // Renamed over the name: a link put there meanwhile is replaced, not followed.
  if (!g_file_set_contents_full(p.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), flags, mode, &error))
    return shell::err(error->message);
  return shell::ok_status();
}

shell::Result<std::string> percent_decode(const std::string& text) {
  g_autofree char* out = g_uri_unescape_string(text.c_str(), nullptr);
  if (!out) return shell::err("the `path` header is not a valid percent-encoded path: " + text);
  return std::string(out);
}

shell::Result<fsys::path> FsComponent::scoped_path(const std::string& raw, Access access) const {
  if (raw.empty()) return shell::err("the path is empty");
  fsys::path p(raw);
  if (!p.is_absolute()) return shell::err("forbidden path: " + raw + " (not an absolute path)");
  auto real = scope_->resolve(p, access);
  if (!real) return shell::err("forbidden path: " + raw + " (it was not picked in a file dialog)");
  return *real;
}

void FsComponent::handle(shell::Invocation call) {
  const std::string full = "plugin:fs|" + call.command;
  auto responder = call.responder;
  if (call.command == "read_file" || call.command == "read_text_file") {
    auto raw = shell::read_string(call.payload, "path", full);
    if (!raw) return responder->reject(raw.error());
    auto p = scoped_path(*raw, Access::read);
    if (!p) return responder->reject(p.error());
    bool text = call.command == "read_text_file";
    // `p` is the real path: a link in its place now came after the check.
    return worker_.post(responder, [responder, p = *p, text] {
      if (text) {
        auto bytes = read_bytes(p, Links::refuse);
        if (!bytes) return responder->reject(bytes.error());
        return responder->resolve(decode_utf8(std::move(*bytes)));
      }
      // Bytes stay bytes: the shell hands them to the page as an array buffer.
      json::binary_t::container_type bytes;
      if (auto s = read_into(p, bytes, Links::refuse); !s) return responder->reject(s.error());
      responder->resolve(json::binary(std::move(bytes)));
    });
  }
  if (call.command == "write_text_file") {
    std::string raw;
    if (auto h = call.headers.find("path"); h != call.headers.end()) {
      auto decoded = percent_decode(h->second);
      if (!decoded) return responder->reject(decoded.error());
      raw = std::move(*decoded);
    } else if (!call.payload.is_bytes && call.payload.value.is_object() && call.payload.value.contains("path")) {
      // A JSON call may carry the path itself, as plain text.
      auto given = shell::read_string(call.payload, "path", full);
      if (!given) return responder->reject(given.error());
      raw = std::move(*given);
    } else {
      return responder->reject("missing the `path` header (the percent-encoded path to write) for command " + full);
    }
    auto p = scoped_path(raw, Access::write);
    if (!p) return responder->reject(p.error());
    std::string data;
    if (call.payload.is_bytes) {
      data = std::move(call.payload.bytes);
    } else {
      auto text = shell::read_string(call.payload, "data", full);
      if (!text) return responder->reject(text.error());
      data = std::move(*text);
    }
    return worker_.post(responder, [responder, p = *p, data = std::move(data)] {
      auto s = write_bytes(p, data);
      if (!s) return responder->reject(s.error());
      responder->resolve(nullptr);
    });
  }
  responder->reject("Command " + full + " not found");
}

}  // namespace fs_access
