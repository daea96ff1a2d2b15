#include "components/fs/fs_component.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <glib.h>

#include "shell/args.hpp"
#include "shell/files.hpp"
#include "shell/person_umask.hpp"
#include "shell/utf8_json.hpp"

namespace fs_access {

namespace fsys = std::filesystem;
using shell::Fd;
using shell::json;

namespace {

std::string failed(std::string_view what, const fsys::path& p, int error) {
  return "failed to " + std::string(what) + " " + p.string() + ": " + std::strerror(error);
}

// The checked file opened for reading, through no link, a regular file only.
template <class Bytes>
shell::Status read_target(const Target& t, Bytes& out) {
  Fd f = shell::checked_regular(shell::open_beneath(t.folder->get(), t.below, O_RDONLY | O_NONBLOCK));
  if (!f) return shell::err(failed("read", t.real, errno));
  if (int e = shell::read_all(f.get(), out)) return shell::err(failed("read", t.real, e));
  return shell::ok_status();
}

int write_all(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    at += static_cast<std::size_t>(n);
  }
  return 0;
}

// A new file beside `name` that nothing else has opened: "<name>.XXXXXX".
Fd create_temp(int dir, const std::string& name, mode_t mode, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    temp = name + ".";
    for (int i = 0; i < 6; ++i) temp += kLetters[g_random_int_range(0, sizeof kLetters - 1)];
    Fd f(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (f || errno != EEXIST) return f;
  }
  return Fd();
}

}  // namespace

std::string decode_utf8(std::string bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  return shell::valid_utf8(std::move(bytes));
}

shell::Status write_file_at(int dir, const fsys::path& name, const std::string& bytes, const fsys::path& shown) {
  if (name.empty() || name == "." || name == "..") return shell::err(failed("write", shown, EISDIR));
  // A new file is the person's, made as their own programs would make it:
  // this process's umask keeps its own files private.
  mode_t mode = 0666 & ~shell::person_umask();
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) {
      return shell::err("failed to write " + shown.string() +
                        ": it is a symbolic link, and a write does not follow links");
    }
    if (S_ISDIR(st.st_mode)) return shell::err(failed("write", shown, EISDIR));
    mode = st.st_mode & 07777;
  }
  std::string temp;
  Fd f = create_temp(dir, name.string(), mode, temp);
  if (!f) return shell::err(failed("write", shown, errno));
  auto drop = [&](int error) {
    ::unlinkat(dir, temp.c_str(), 0);
    return shell::err(failed("write", shown, error));
  };
  // Exactly that mode, whatever the umask says: a replaced file keeps its own.
  if (::fchmod(f.get(), mode) != 0) return drop(errno);
  if (int e = write_all(f.get(), bytes)) return drop(e);
  // On disk before the rename: a power cut leaves the old file or the new one.
  if (::fsync(f.get()) != 0) return drop(errno);
  if (int e = f.close()) return drop(e);
  // Renamed over the name: a link put there meanwhile is replaced, not followed.
  if (::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) return drop(errno);
  Fd folder(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) ::fsync(folder.get());  // the rename itself; some file systems refuse
  return shell::ok_status();
}

shell::Result<std::string> percent_decode(const std::string& text) {
  g_autofree char* out = g_uri_unescape_string(text.c_str(), nullptr);
  if (!out) return shell::err("the `path` header is not a valid percent-encoded path: " + text);
  return std::string(out);
}

shell::Result<Target> FsComponent::scoped(const std::string& raw, Access access) const {
  if (raw.empty()) return shell::err("the path is empty");
  fsys::path p(raw);
  if (!p.is_absolute()) return shell::err("forbidden path: " + raw + " (not an absolute path)");
  auto target = scope_->resolve(p, access);
  if (!target) return shell::err("forbidden path: " + raw + " (it was not picked in a file dialog)");
  return std::move(*target);
}

void FsComponent::handle(shell::Invocation call) {
  const std::string full = "plugin:fs|" + call.command;
  auto responder = call.responder;
  if (call.command == "read_file" || call.command == "read_text_file") {
    auto raw = shell::read_string(call.payload, "path", full);
    if (!raw) return responder->reject(raw.error());
    auto t = scoped(*raw, Access::read);
    if (!t) return responder->reject(t.error());
    bool text = call.command == "read_text_file";
    // Opened below the folder's descriptor through no link: a folder on the
    // way swapped for a link since the check leads nowhere.
    return worker_.post(responder, [responder, t = std::move(*t), text] {
      if (text) {
        std::string bytes;
        if (auto s = read_target(t, bytes); !s) return responder->reject(s.error());
        return responder->resolve(decode_utf8(std::move(bytes)));
      }
      // Bytes stay bytes: the shell hands them to the page as an array buffer.
      json::binary_t::container_type bytes;
      if (auto s = read_target(t, bytes); !s) return responder->reject(s.error());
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
    auto t = scoped(raw, Access::write);
    if (!t) return responder->reject(t.error());
    std::string data;
    if (call.payload.is_bytes) {
      data = std::move(call.payload.bytes);
    } else {
      auto text = shell::read_string(call.payload, "data", full);
      if (!text) return responder->reject(text.error());
      data = std::move(*text);
    }
    return worker_.post(responder, [responder, t = std::move(*t), data = std::move(data)] {
      // The file's own folder, reached as the read's file is; the temporary
      // file, the rename and the flush all happen in it.
      Fd dir = shell::open_beneath(t.folder->get(), t.below.parent_path(), O_PATH | O_DIRECTORY);
      if (!dir) return responder->reject(failed("write", t.real, errno));
      auto s = write_file_at(dir.get(), t.below.filename(), data, t.real);
      if (!s) return responder->reject(s.error());
      responder->resolve(nullptr);
    });
  }
  responder->reject("Command " + full + " not found");
}

}  // namespace fs_access
