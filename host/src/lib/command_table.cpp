// The command table: names, threads and arguments are fixed; each body
// belongs to the module of its concern.
#include <algorithm>

#include "lib/backups.hpp"
#include "lib/commands.hpp"
#include "lib/data_dir.hpp"
#include "lib/main_window.hpp"
#include "lib/notify_actions.hpp"
#include "lib/toast_queue.hpp"
#include "lib/toast_window.hpp"
#include "lib/tray.hpp"
#include "lib/widget_window.hpp"

namespace trelvik {

using nlohmann::json;
using shell::Result;

namespace {

// Matches a whole argument exactly: "--hidden" anywhere in the list counts, "--hidden=1" does not,
// and an empty list gives false.
bool has_hidden_flag(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--hidden"; });
}

constexpr const char* kNoToastWindows = "the toast window is not available";

// Each row gives the name, the task flag, the argument list, the body and, for two rows, a
// deferred body with nullptr in the body's place. Bodies read their arguments by position: a[0] is
// the first entry of the row's own list. Reordering a list without changing the indexes would
// therefore hand over the wrong value, and two Text entries swapped this way would raise no error.
std::vector<CommandDef> build() {
  using enum ArgType;
  std::vector<CommandDef> t;
  t.push_back({"launched_hidden", false, {}, [](CommandContext& c, const ArgValues&) -> Result<json> {
                 return json(has_hidden_flag(c.host.args()));
               }});
  // Never answered: the page's promise stays pending until this process ends.
  t.push_back({"restart", false, {}, nullptr, [](CommandContext& c, const ArgValues&, Answer answer) {
                 // The host takes a shared_ptr<void>, so the answer is moved into a shared Answer
                 // whose type it need not know. Holding it keeps the call's responder alive
                 // without calling it.
                 c.host.restart(std::make_shared<Answer>(std::move(answer)));
               }});
  t.push_back({"db_path", false, {}, [](CommandContext&, const ArgValues&) -> Result<json> {
                 // The body gives text and the table needs json, so the result is unwrapped and
                 // wrapped again, with the error passed on unchanged.
                 auto r = db_path();
                 if (!r) return shell::err(r.error());
                 return json(std::move(r.value()));
               }});
  t.push_back({"quarantine_db", false, {}, [](CommandContext&, const ArgValues&) -> Result<json> {
                 auto r = quarantine_db();
                 if (!r) return shell::err(r.error());
                 return json(std::move(r.value()));
               }});
  t.push_back({"open_main", false, {}, [](CommandContext& c, const ArgValues&) -> Result<json> {
                 show_main(c.host);
                 return json(nullptr);
               }});
  t.push_back({"toggle_main", false, {}, [](CommandContext& c, const ArgValues&) -> Result<json> {
                 toggle_main(c.host);
                 return json(nullptr);
               }});
  t.push_back({"show_toast", true, {{"toast", Any}}, [](CommandContext& c, const ArgValues& a) -> Result<json> {
                 // The pointer is null when the context has no toast window. The check turns that
                 // into a rejected call, and it must come before the dereference below.
                 if (!c.toasts) return shell::err(kNoToastWindows);
                 return show_toast(c.host, *c.toasts, c.state, a[0]);
               }});
  t.push_back({"take_toasts", false, {}, [](CommandContext& c, const ArgValues&) -> Result<json> {
                 // Needs only the shared state, so unlike the other toast commands it also answers
                 // when there is no toast window.
                 return json(take_toasts(c.state));
               }});
  t.push_back({"toast_visible", false, {{"visible", Bool}}, [](CommandContext& c, const ArgValues& a) -> Result<json> {
                 if (!c.toasts) return shell::err(kNoToastWindows);
                 return toast_visible(*c.toasts, a[0].get<bool>());
               }});
  t.push_back({"toast_shape", false, {{"boxes", Any}}, [](CommandContext& c, const ArgValues& a) -> Result<json> {
                 if (!c.toasts) return shell::err(kNoToastWindows);
                 return toast_shape(*c.toasts, a[0]);
               }});
  t.push_back(
      {"notify_actions",
       false,
       {{"title", Text}, {"body", Text}, {"eventId", Text}, {"date", Text}, {"doneLabel", Text}, {"snoozeLabel", Text}},
       nullptr,
       [](CommandContext& c, const ArgValues& a, Answer answer) {
         // Filled by position, so the fields of ReminderNotification must stay in the order of the
         // argument list above. The texts are copied out of the argument vector, which lives only
         // for this call, while the answer may come later.
         ReminderNotification n{a[0].get<std::string>(), a[1].get<std::string>(), a[2].get<std::string>(),
                                a[3].get<std::string>(), a[4].get<std::string>(), a[5].get<std::string>()};
         notify_actions(c.host, n, notification::notify_with_actions, std::move(answer));
       }});
  t.push_back({"toggle_widget", true, {}, [](CommandContext& c, const ArgValues&) -> Result<json> {
                 // A failure rejects the call with the window's own error; success carries no
                 // value, so the page gets null.
                 if (auto r = toggle_widget_window(c.host, c.state); !r) return shell::err(r.error());
                 return json(nullptr);
               }});
  t.push_back({"close_widget", true, {}, [](CommandContext& c, const ArgValues&) -> Result<json> {
                 close_widget_window(c.host, c.state);
                 return json(nullptr);
               }});
  t.push_back({"prepare_widget", true, {}, [](CommandContext& c, const ArgValues&) -> Result<json> {
                 if (auto r = prepare_widget_window(c.host, c.state); !r) return shell::err(r.error());
                 return json(nullptr);
               }});
  t.push_back({"widget_ready", false, {}, [](CommandContext& c, const ArgValues&) -> Result<json> {
                 // Read with load() because the state is shared between threads: this row runs on
                 // the dispatching thread, while the three widget rows above run as tasks on
                 // workers.
                 return json(c.state.widget_wanted.load());
               }});
  t.push_back({"set_tray_labels",
               false,
               {{"open", Text}, {"widget", Text}, {"quit", Text}},
               [](CommandContext& c, const ArgValues& a) -> Result<json> {
                 // Before setup has made the tray icon the labels are skipped, not kept for later.
                 // The window title below is outside this condition, so it is set either way and
                 // the call still answers null.
                 if (c.tray)
                   c.tray->set_labels({a[0].get<std::string>(), a[1].get<std::string>(), a[2].get<std::string>()});
                 // The tray's widget item names the widget's window too.
                 set_widget_title(c.host, c.state, a[1].get<std::string>());
                 return json(nullptr);
               }});
  t.push_back({"set_tray_tooltip", false, {{"text", Text}}, [](CommandContext& c, const ArgValues& a) -> Result<json> {
                 if (c.tray) c.tray->set_tooltip(a[0].get<std::string>());
                 return json(nullptr);
               }});
  t.push_back({"tray_shown", false, {}, [](CommandContext& c, const ArgValues&) -> Result<json> {
                 return json(c.state.tray_shown.load());
               }});
  // The page's answer to "trelvik://flush": it has written what it held.
  t.push_back({"flushed", false, {}, [](CommandContext& c, const ArgValues&) -> Result<json> {
                 // The label comes from the dispatcher, not from an argument, so a page can report
                 // only for its own window.
                 c.host.page_flushed(c.caller);
                 return json(nullptr);
               }});
  t.push_back(
      {"set_close_to_tray", false, {{"value", Bool}}, [](CommandContext& c, const ArgValues& a) -> Result<json> {
         c.state.close_to_tray = a[0].get<bool>();
         return json(nullptr);
       }});
  t.push_back({"write_backup",
               false,
               {{"date", Text}, {"content", Text}},
               [](CommandContext&, const ArgValues& a) -> Result<json> {
                 // get_ref lends the strings inside the argument vector instead of copying a whole
                 // backup. The views stay valid because the write finishes before this body
                 // returns; work that outlived the call would need its own copies.
                 return write_backup(a[0].get_ref<const std::string&>(), a[1].get_ref<const std::string&>());
               }});
  // The function already gives Result<json>, so the lambda needs neither unwrapping nor a declared
  // return type. Bodies that return both shell::err(...) and json must declare it, since those
  // types differ.
  t.push_back({"list_backups", false, {}, [](CommandContext&, const ArgValues&) { return list_backups(); }});
  t.push_back({"read_backup", false, {{"name", Text}}, [](CommandContext&, const ArgValues& a) {
                 return read_backup(a[0].get_ref<const std::string&>());
               }});
  t.push_back({"last_backup", false, {}, [](CommandContext&, const ArgValues&) { return last_backup(); }});
  return t;
}

}  // namespace

// Built on the first call, which the language makes thread-safe, and constant afterwards. Running
// tasks hold references to single rows, so the table must stay one object that never moves or
// changes.
const std::vector<CommandDef>& command_table() {
  static const std::vector<CommandDef> table = build();
  return table;
}

}  // namespace trelvik
