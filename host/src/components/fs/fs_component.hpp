// The page's file access: "plugin:fs|read_file" (bytes, answered as a list of
// numbers), "|read_text_file" (UTF-8 text) and "|write_text_file" (the text
// as the call's body, the path percent-encoded in the `path` header). Only
// paths in the shared scope, that is picked in a file dialog, are served.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "components/fs/file_scope.hpp"
#include "shell/component.hpp"
#include "shell/result.hpp"
#include "shell/serial_executor.hpp"

namespace fs_access {

// Whether a read goes through a link in the file's place: `refuse` fails
// with ELOOP's text there, for folders whose files must be their own.
enum class Links { follow, refuse };

// The bodies, usable without a component (and so testable on real files).
shell::Result<std::string> read_bytes(const std::filesystem::path& p, Links links = Links::follow);

// `p` opened for reading when it is a regular file: a FIFO or device fails
// with EINVAL (its open never waits for a writer), a folder with EISDIR, a
// link with ELOOP when links are refused. The descriptor is blocking, as
// readers expect; -1 with errno on failure.
int open_regular_file(const std::filesystem::path& p, Links links);
// Bytes as the page decodes UTF-8: a leading byte-order mark dropped, bad
// sequences replaced by U+FFFD.
std::string decode_utf8(std::string bytes);
// Replaces the file in one step (a temporary file renamed over it), so a
// failed write leaves the old content; a link in the file's place is
// refused, never written through, and an existing file keeps its
// permissions.
shell::Status write_bytes(const std::filesystem::path& p, const std::string& bytes);

// "%2Fhome%2Fu%2Fa%20b.json" → "/home/u/a b.json"; bad escapes are an error.
shell::Result<std::string> percent_decode(const std::string& text);

class FsComponent : public shell::Component {
 public:
  explicit FsComponent(std::shared_ptr<FileScope> scope) : scope_(std::move(scope)) {}
  std::string_view name() const override { return "fs"; }
  void handle(shell::Invocation call) override;

 private:
  // The real path to open, resolved as `access` says, when the scope holds it.
  shell::Result<std::filesystem::path> scoped_path(const std::string& raw, Access access) const;
  std::shared_ptr<FileScope> scope_;
  // One thread, in call order: a large file never stalls the windows, and two
  // writes to one file land in the order the page made them.
  shell::SerialExecutor worker_;
};

}  // namespace fs_access
