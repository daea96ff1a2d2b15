// "plugin:opener|open_url" {url}: the system's default application opens an
// allowed address (url_scope.hpp). "plugin:opener|reveal_item_in_dir"
// {paths: [one path]}: the file manager shows the item selected, or, when no
// file manager answers on the bus, its folder is opened. Only items of the
// data folder and those picked in a file dialog are shown: any other path is
// refused alike, there or not.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "components/fs/file_scope.hpp"
#include "shell/component.hpp"
#include "shell/result.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace opener {

inline constexpr int kRevealTimeoutMs = 8000;

// Any address, unchecked: callers check it first. `done` runs on the main thread.
void open_in_default_app(const std::string& uri, std::function<void(shell::Status)> done);
// An existing absolute path.
void reveal_in_file_manager(const std::string& path, std::function<void(shell::Status)> done);

// In this web view, a link click (primary button or Enter, without Alt or
// Meta, not prevented by the page) to an allowed address with target
// "_blank", or made with Ctrl or Shift held, opens in the default
// application; the view itself never leaves the app's own origin
// ("trelvik://localhost") and never opens a window of its own.
void install_link_interception(WebKitWebView* view, std::string app_origin);

class OpenerComponent : public shell::Component {
 public:
  OpenerComponent(std::shared_ptr<const fs_access::FileScope> picked, shell::Result<std::filesystem::path> data_dir)
      : picked_(std::move(picked)), data_dir_(std::move(data_dir)) {}
  std::string_view name() const override { return "opener"; }
  void handle(shell::Invocation call) override;

 private:
  bool may_reveal(const std::filesystem::path& p) const;
  std::shared_ptr<const fs_access::FileScope> picked_;
  shell::Result<std::filesystem::path> data_dir_;
};

}  // namespace opener
