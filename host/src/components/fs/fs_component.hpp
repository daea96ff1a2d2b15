// The page's file access: "plugin:fs|read_file" (bytes, answered as a list of
// numbers), "|read_text_file" (UTF-8 text) and "|write_text_file" (the text
// as the call's body, the path percent-encoded in the `path` header). Only
// paths in the shared scope, that is picked in a file dialog, are served,
// and each is opened below the picked folder's descriptor as it was checked.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "components/fs/file_scope.hpp"
#include "shell/component.hpp"
#include "shell/result.hpp"
#include "shell/serial_executor.hpp"

namespace fs_access {

// Bytes as the page decodes UTF-8: a leading byte-order mark dropped, bad
// sequences replaced by U+FFFD.
std::string decode_utf8(std::string bytes);
// Replaces the file `name` of the folder `dir` in one step (a temporary file
// beside it renamed over it), so a failed write leaves the old content; a
// link in the file's place is refused, never written through, an existing
// file keeps its permissions and a new one gets 0666 less the person's umask
// (shell::person_umask). `shown` names the file in errors.
shell::Status write_file_at(int dir, const std::filesystem::path& name, const std::string& bytes,
                            const std::filesystem::path& shown);

// "%2Fhome%2Fu%2Fa%20b.json" → "/home/u/a b.json"; bad escapes are an error.
shell::Result<std::string> percent_decode(const std::string& text);

class FsComponent : public shell::Component {
 public:
  explicit FsComponent(std::shared_ptr<FileScope> scope) : scope_(std::move(scope)) {}
  std::string_view name() const override { return "fs"; }
  void handle(shell::Invocation call) override;

 private:
  // Where to open the path, resolved as `access` says, when the scope holds it.
  shell::Result<Target> scoped(const std::string& raw, Access access) const;
  std::shared_ptr<FileScope> scope_;
  // One thread, in call order: a large file never stalls the windows, and two
  // writes to one file land in the order the page made them.
  shell::SerialExecutor worker_;
};

}  // namespace fs_access
