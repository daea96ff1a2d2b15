#include "components/opener/opener_component.hpp"

#include <filesystem>
#include <memory>

#include <gdk/gdk.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "components/opener/url_scope.hpp"
#include "shell/args.hpp"
#include "shell/gl_free.hpp"
#include "shell/person_umask.hpp"

namespace opener {

namespace {

using Done = std::function<void(shell::Status)>;

std::string error_text(GError* e) {
  if (!e) return "unknown error";
  if (g_dbus_error_is_remote_error(e)) g_dbus_error_strip_remote_error(e);
  return e->message;
}

void launch_done(GObject*, GAsyncResult* res, gpointer data) {
  std::unique_ptr<Done> done(static_cast<Done*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(res, &error)) {
    (*done)(shell::ok_status());
  } else {
    std::string text = error_text(error);
    g_error_free(error);
    (*done)(shell::err(text));
  }
}

// The default application for `uri`, looked up as GIO's launch of the
// default does: by the address's scheme, then by what the address names.
GAppInfo* default_handler(const std::string& uri) {
  GAppInfo* app = nullptr;
  g_autofree char* scheme = g_uri_parse_scheme(uri.c_str());
  if (scheme && *scheme) app = g_app_info_get_default_for_uri_scheme(scheme);
  if (!app) {
    g_autoptr(GFile) file = g_file_new_for_uri(uri.c_str());
    app = g_file_query_default_handler(file, nullptr, nullptr);
  }
  return app;
}

// A sandbox hands every address to the desktop portal, which starts the program.
bool opens_through_portal() {
  g_autofree char* info = g_build_filename(g_get_user_runtime_dir(), "flatpak-info", nullptr);
  return g_file_test(info, G_FILE_TEST_EXISTS) || g_strcmp0(g_getenv("GTK_USE_PORTAL"), "1") == 0;
}

void with_person_umask(gpointer) { shell::give_person_umask_back(); }

struct RevealContext {
  std::string folder_uri;
  Done done;
};

void show_items_done(GObject* source, GAsyncResult* res, gpointer data) {
  std::unique_ptr<RevealContext> ctx(static_cast<RevealContext*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &error);
  if (reply) {
    g_variant_unref(reply);
    return ctx->done(shell::ok_status());
  }
  g_error_free(error);
  // No file manager on the bus: the folder itself, without the selection.
  open_in_default_app(ctx->folder_uri, std::move(ctx->done));
}

shell::Result<std::string> read_one_path(const shell::Payload& p, const std::string& command) {
  auto v = shell::find_arg(p, "paths", command);
  if (!v) return shell::err(v.error());
  const shell::json& list = **v;
  if (!list.is_array())
    return shell::err(shell::invalid_args("paths", command, shell::invalid_type_message(list, "a sequence")));
  if (list.empty()) return shell::err(shell::invalid_args("paths", command, "no path given"));
  if (list.size() > 1) return shell::err(shell::invalid_args("paths", command, "only one path can be revealed"));
  if (!list[0].is_string())
    return shell::err(shell::invalid_args("paths", command, shell::invalid_type_message(list[0], "a string")));
  return list[0].get<std::string>();
}

}  // namespace

void open_in_default_app(const std::string& uri, Done done) {
  g_autoptr(GAppLaunchContext) launch = nullptr;
  if (GdkDisplay* d = gdk_display_get_default()) launch = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(d));
  if (!launch) launch = g_app_launch_context_new();
  // The browser or viewer opened keeps its own GL.
  for (const std::string& name : shell::variables_set_for_host()) g_app_launch_context_unsetenv(launch, name.c_str());
  // A program this process starts itself gets the person's umask, not this
  // process's private one: what it saves (a download, a mail's attachment)
  // is theirs to share. One the bus or the portal starts never had ours.
  g_autoptr(GAppInfo) app = opens_through_portal() ? nullptr : default_handler(uri);
  if (app && G_IS_DESKTOP_APP_INFO(app) &&
      !g_desktop_app_info_get_boolean(G_DESKTOP_APP_INFO(app), "DBusActivatable")) {
    GList uris{const_cast<char*>(uri.c_str()), nullptr, nullptr};
    GError* error = nullptr;
    if (g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(app), &uris, launch, G_SPAWN_SEARCH_PATH,
                                                  with_person_umask, nullptr, nullptr, nullptr, &error)) {
      return done(shell::ok_status());
    }
    std::string text = error_text(error);
    g_error_free(error);
    return done(shell::err(text));
  }
  // No handler (GIO says so in its own words), or one GIO starts otherwise.
  auto boxed = std::make_unique<Done>(std::move(done));
  g_app_info_launch_default_for_uri_async(uri.c_str(), launch, nullptr, launch_done, boxed.release());
}

void reveal_in_file_manager(const std::string& path, Done done) {
  std::filesystem::path p(path);
  g_autofree char* item_uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  g_autofree char* folder_uri = g_filename_to_uri(p.parent_path().c_str(), nullptr, nullptr);
  if (!item_uri || !folder_uri) return done(shell::err("the path `" + path + "` cannot be shown"));
  auto ctx = std::make_unique<RevealContext>(RevealContext{folder_uri, std::move(done)});

  GError* error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_error_free(error);
    return open_in_default_app(ctx->folder_uri, std::move(ctx->done));
  }
  const char* uris[] = {item_uri, nullptr};
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, kRevealTimeoutMs, nullptr, show_items_done, ctx.release());
}

bool OpenerComponent::may_reveal(const std::filesystem::path& p) const {
  if (picked_ && picked_->resolve(p)) return true;
  if (!data_dir_) return false;
  std::error_code ec;
  std::filesystem::path root = std::filesystem::canonical(*data_dir_, ec);
  if (ec) return false;
  // Links resolved, the last one too: a link in the data folder shows nothing outside it.
  std::filesystem::path real = std::filesystem::weakly_canonical(p, ec);
  return !ec && shell::path_within(real, root);
}

void OpenerComponent::handle(shell::Invocation call) {
  const std::string full = "plugin:opener|" + call.command;
  std::shared_ptr<shell::Responder> r = call.responder;
  auto answer = [r](shell::Status s) { s ? r->resolve(nullptr) : r->reject(s.error()); };

  if (call.command == "open_url") {
    auto url = shell::read_string(call.payload, "url", full);
    if (!url) return r->reject(url.error());
    auto outgoing = outgoing_url(*url);
    if (!outgoing) return r->reject(outgoing.error());
    return open_in_default_app(*outgoing, answer);
  }
  if (call.command == "reveal_item_in_dir") {
    auto path = read_one_path(call.payload, full);
    if (!path) return r->reject(path.error());
    std::filesystem::path p(*path);
    if (!p.is_absolute()) return r->reject("the path `" + *path + "` is not absolute");
    // Asked before the disk is: a path elsewhere tells nothing of whether it exists.
    if (!may_reveal(p)) {
      return r->reject("the path `" + *path + "` is neither in the data folder nor picked in a file dialog");
    }
    std::error_code ec;
    if (!std::filesystem::exists(p, ec)) return r->reject("the path `" + *path + "` does not exist");
    return reveal_in_file_manager(p.lexically_normal().string(), answer);
  }
  r->reject("Command " + full + " not found");
}

}  // namespace opener
