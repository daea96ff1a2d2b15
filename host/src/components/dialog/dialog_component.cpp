/*
 * Shows native GTK dialogs for the page's open, save and message calls, and in place of WebKit's
 * own alert and confirm boxes. Nothing here waits for the user: a dialog is shown, the call
 * returns, and a pending object carries what the later answer needs. For a file chooser the
 * response handler owns that object and resolves the call. For message and script dialogs the
 * widget owns it, and its destructor gives the answer, so closing by any route still answers. The
 * file scope and the last used folder are shared between chooser calls.
 */
#include "components/dialog/dialog_component.hpp"

#include <filesystem>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "components/dialog/dialog_options.hpp"
#include "shell/window.hpp"

namespace dialog {

namespace fsys = std::filesystem;
using shell::json;

namespace {

// A label that names no window gives null, and the dialog then opens without a parent.
GtkWindow* parent_of(shell::App& app, const std::string& label) {
  shell::Window* w = app.window(label);
  return w ? w->gtk() : nullptr;
}

void add_filters(GtkFileChooser* chooser, const std::vector<Filter>& filters) {
  for (const Filter& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser takes it
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& e : f.extensions) gtk_file_filter_add_pattern(filter, extension_pattern(e).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// The proposed place: a folder opens there; a file is selected (open) or
// proposed by name in its folder (save); a bare name is only proposed.
void apply_default_path(GtkFileChooser* chooser, const std::string& def, bool save) {
  if (def.empty()) return;
  fsys::path p(def);
  std::error_code ec;
  // There is no folder to resolve a relative path against, so opening ignores it and saving takes
  // it as the proposed name.
  if (!p.is_absolute()) {
    if (save) gtk_file_chooser_set_current_name(chooser, def.c_str());
    return;
  }
  if (fsys::is_directory(p, ec)) {
    gtk_file_chooser_set_current_folder(chooser, p.c_str());
    return;
  }
  // When the parent folder does not exist either, the folder the caller set earlier stays. For
  // "/home/a/new.txt" in a save, the chooser opens in /home/a and proposes new.txt.
  if (fsys::is_directory(p.parent_path(), ec)) gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
  if (save) gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
  else if (fsys::exists(p, ec)) gtk_file_chooser_set_filename(chooser, p.c_str());
}

// Outlives the call that made it: the shared pointers keep the responder, the scope and the
// remembered folder alive until the user answers.
struct PendingChooser {
  std::shared_ptr<shell::Responder> responder;
  std::shared_ptr<fs_access::FileScope> scope;
  FileOptions options;
  bool save = false;
  std::shared_ptr<std::string> last_folder;
};

// Takes ownership of data and releases the chooser at the end, so it must run once per dialog.
void on_chooser_response(GtkNativeDialog* native, gint response, gpointer data) {
  std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  // Stays null when the user cancels, which the page receives as a normal result and not as an
  // error.
  json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    json paths = json::array();
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* f = files; f; f = f->next) {
      auto* name = static_cast<char*>(f->data);
      if (pending->save) {
        // Where the write lands, a link chosen there resolved now.
        paths.push_back(pending->scope->allow_saved(name).string());
        continue;
      }
      // Access is granted before the page learns the path, so its first use of it finds the
      // permission in place. Subfolders are included only for a folder pick that asked for
      // recursion.
      pending->scope->allow(name, pending->options.directory && pending->options.recursive);
      paths.push_back(name);
    }
    if (files) {
      // Remembers where the next chooser starts: picking the folder /home/a/docs stores that
      // folder, opening /home/a/x.txt stores /home/a, and a save stores the parent. The first of
      // several files decides.
      fsys::path first(static_cast<char*>(files->data));
      std::error_code ec;
      *pending->last_folder = (fsys::is_directory(first, ec) && !pending->save ? first : first.parent_path()).string();
    }
    // GTK hands over both the list and its strings, so this must come after the last use of a
    // name.
    g_slist_free_full(files, g_free);
    // Files outside the local file system have no path the page could use.
    if (!paths.empty()) answer = pending->options.multiple ? paths : paths[0];
  }
  pending->responder->resolve(std::move(answer));
  // Drops the reference taken at creation. A native chooser is not a widget that GTK keeps for its
  // toplevel, so this reference alone held it while it was open.
  g_object_unref(native);
}

void show_chooser(shell::App& app, const shell::Invocation& call, FileOptions options, bool save,
                  std::shared_ptr<fs_access::FileScope> scope, std::shared_ptr<std::string> last_folder) {
  GtkFileChooserAction action = save                ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkWindow* parent = parent_of(app, call.window_label);
  // A null label makes GTK use its own translated button text; an empty string would be shown as
  // an empty button.
  auto label = [](const std::string& l) { return l.empty() ? nullptr : l.c_str(); };
  GtkFileChooserNative* native = gtk_file_chooser_native_new(options.title.c_str(), parent, action,
                                                             label(options.accept_label), label(options.cancel_label));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // A save names one target, so multiple selection is left off there whatever the options say.
  gtk_file_chooser_set_select_multiple(chooser, !save && options.multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, options.filters);
  // Left alone, GTK opens a save chooser in the working folder and an open one
  // on its recent files; a folder in the default path still wins below.
  std::error_code ec;
  // The remembered folder may have been deleted since, so it is checked again each time; the home
  // folder stands in for it.
  const bool known = !last_folder->empty() && fsys::is_directory(*last_folder, ec);
  gtk_file_chooser_set_current_folder(chooser, known ? last_folder->c_str() : g_get_home_dir());
  apply_default_path(chooser, options.default_path, save);
  // The options are moved away here, so everything that reads them has to come before this line.
  auto pending = std::make_unique<PendingChooser>(
      PendingChooser{call.responder, std::move(scope), std::move(options), save, std::move(last_folder)});
  g_signal_connect(native, "response", G_CALLBACK(on_chooser_response), pending.release());  // the handler owns it
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

GtkMessageType message_type(MessageKind k) {
  switch (k) {
    case MessageKind::Warning: return GTK_MESSAGE_WARNING;
    case MessageKind::Error: return GTK_MESSAGE_ERROR;
    case MessageKind::Info: break;
  }
  // Info leaves the switch and ends here, as would any value without a case of its own.
  return GTK_MESSAGE_INFO;
}

// The dialog is returned unshown, so that callers can attach their pending object and response
// handler first.
GtkWidget* message_dialog(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons, const std::string& text,
                          const std::string& title) {
  // The text goes through "%s" because it comes from the page: a message such as "50% sure" would
  // otherwise be read as a format string.
  GtkWidget* d =
      gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             type, buttons, "%s", text.c_str());
  const char* parent_title = parent ? gtk_window_get_title(parent) : nullptr;
  // An empty title falls back to the parent window's title, then to an empty one.
  gtk_window_set_title(GTK_WINDOW(d), !title.empty() ? title.c_str() : parent_title ? parent_title : "");
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  return d;
}

// The call is answered when the dialog ends, however it ends (a button,
// Escape, its parent window going away): false unless OK was pressed.
struct PendingMessage {
  explicit PendingMessage(std::shared_ptr<shell::Responder> r) : responder(std::move(r)) {}
  // A copy would resolve the same call a second time when destroyed, so copying is ruled out.
  PendingMessage(const PendingMessage&) = delete;
  PendingMessage& operator=(const PendingMessage&) = delete;
  ~PendingMessage() { responder->resolve(ok); }
  std::shared_ptr<shell::Responder> responder;
  bool ok = false;
};

void on_message_response(GtkDialog* d, gint response, gpointer) {
  auto* pending = static_cast<PendingMessage*>(g_object_get_data(G_OBJECT(d), "message"));
  if (pending) pending->ok = response == GTK_RESPONSE_OK;
  // Must follow the assignment above: destroying the dialog drops its data, and the destructor
  // sends whatever ok holds by then.
  gtk_widget_destroy(GTK_WIDGET(d));
}

// The page's script dialog until the native one answers. Whatever ends the
// native dialog (a button, Escape, its parent going away) closes it once.
struct PendingScriptDialog {
  // Expects a reference already taken for it, which the destructor gives back.
  explicit PendingScriptDialog(WebKitScriptDialog* d) : dialog(d) {}
  PendingScriptDialog(const PendingScriptDialog&) = delete;
  PendingScriptDialog& operator=(const PendingScriptDialog&) = delete;
  WebKitScriptDialog* dialog;  // our reference
  bool confirmed = false;
  ~PendingScriptDialog() {
    // The order matters: the choice is set before the close that lets the page continue, and the
    // reference goes last because both calls still use the dialog. An alert has no choice to set.
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
      webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  }
};

void on_script_response(GtkDialog* d, gint response, gpointer) {
  auto* pending = static_cast<PendingScriptDialog*>(g_object_get_data(G_OBJECT(d), "script-dialog"));
  if (pending) pending->confirmed = response == GTK_RESPONSE_OK;
  gtk_widget_destroy(GTK_WIDGET(d));  // drops the data: the page gets its answer
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // Returning FALSE leaves the other kinds, such as prompts, to WebKit's own dialogs.
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // For a view that is not inside a window, GTK returns the topmost widget it finds, which need
  // not be a window, hence the check.
  GtkWindow* parent = GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
  bool alert = type == WEBKIT_SCRIPT_DIALOG_ALERT;
  GtkWidget* d = message_dialog(parent, alert ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION,
                                alert ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL,
                                shown_text(webkit_script_dialog_get_message(dialog), kMaxMessageChars), "");
  // The extra reference keeps the script dialog open after this handler returns; without it WebKit
  // could finish the dialog before the user has answered.
  auto pending = std::make_unique<PendingScriptDialog>(webkit_script_dialog_ref(dialog));
  g_object_set_data_full(G_OBJECT(d), "script-dialog", pending.release(), [](gpointer p) {
    std::unique_ptr<PendingScriptDialog>(static_cast<PendingScriptDialog*>(p));
  });
  g_signal_connect(d, "response", G_CALLBACK(on_script_response), nullptr);
  gtk_widget_show(d);
  // Tells WebKit that the dialog is handled, so it does not show its own as well.
  return TRUE;
}

}  // namespace

void DialogComponent::handle(shell::Invocation call) {
  const std::string full = "plugin:dialog|" + call.command;
  auto& r = *call.responder;
  if (call.command == "open" || call.command == "save") {
    bool save = call.command == "save";
    auto options = read_file_options(call.payload, full, !save);
    // Bad options are refused before any widget exists, so there is nothing to clean up on this
    // path.
    if (!options) return r.reject(options.error());
    return show_chooser(app_, call, std::move(*options), save, scope_, last_folder_);
  }
  if (call.command == "message") {
    auto options = read_message_options(call.payload, full);
    if (!options) return r.reject(options.error());
    GtkWidget* d = message_dialog(parent_of(app_, call.window_label), message_type(options->kind), GTK_BUTTONS_OK,
                                  options->message, options->title);
    // From here the pending object answers the call through its destructor; resolving the
    // responder in this function too would answer it twice.
    auto pending = std::make_unique<PendingMessage>(call.responder);
    g_object_set_data_full(G_OBJECT(d), "message", pending.release(),
                           [](gpointer p) { std::unique_ptr<PendingMessage>(static_cast<PendingMessage*>(p)); });
    g_signal_connect(d, "response", G_CALLBACK(on_message_response), nullptr);
    gtk_widget_show(d);
    return;
  }
  r.reject("Command " + full + " not found");
}

// Works per view: one that is not passed here keeps WebKit's default alert and confirm boxes.
void install_native_script_dialogs(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

}  // namespace dialog
