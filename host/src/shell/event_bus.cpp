// The event bus: the pages' listeners, and events emitted by a page or the
// host delivered to them, long payloads over the extension.
#include "shell/event_bus.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

#include <unistd.h>

#include <gio/gunixfdlist.h>

#include "shell/app.hpp"
#include "shell/args.hpp"
#include "shell/sealed_text.hpp"
#include "shell/utf8_json.hpp"
#include "shell/window.hpp"

namespace shell {

// The empty name needs its own test, because all_of is true for an empty range. Only ASCII letters
// and digits count as alphanumeric here.
Status check_event_name(std::string_view name) {
  bool ok = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
  if (!ok) return err("only alphanumeric, '-', '/', ':', '_' permitted for event names: " + std::string(name));
  return ok_status();
}

namespace {

std::optional<FileText> as_sent(const Invocation& inv, const std::string& key) {
  auto it = inv.file_texts.find(key);
  if (it == inv.file_texts.end()) return std::nullopt;
  return it->second;
}

}  // namespace

void EventBus::listen(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

// All three values must match, so a page's call, which passes its own window label, cannot remove
// another window's listener. An id that is not registered changes nothing.
void EventBus::unlisten(std::string_view label, std::string_view event, long long id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) { return l.label == label && l.event == event && l.id == id; });
}

void EventBus::forget(std::string_view label) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) { return l.label == label; });
}

// Returns copies, so the lock is not held while the event is written and sent. A listener removed
// after this snapshot can still be sent the event.
std::vector<EventBus::Listener> EventBus::listeners_of(std::string_view event,
                                                       const std::optional<std::string>& only_label) const {
  std::vector<Listener> out;
  std::lock_guard lock(mutex_);
  for (const Listener& l : listeners_)
    if (l.event == event && (!only_label || l.label == *only_label)) out.push_back(l);
  return out;
}

// The event name is read and checked before the command is told apart, so an unknown command
// without a valid event is answered with the event's error. Each path answers the responder once.
void App::handle_event_command(Invocation& inv) {
  const std::string full = "plugin:event|" + inv.command;
  auto fail = [&](const std::string& e) { inv.responder->reject(e); };
  auto event = read_string(inv.payload, "event", full);
  if (!event) return fail(event.error());
  if (auto s = check_event_name(*event); !s) return fail(s.error());
  if (inv.command == "listen") {
    auto handler = read_int(inv.payload, "handler", full);
    if (!handler) return fail(handler.error());
    events_.listen({inv.window_label, *event, *handler});
    // The handler number doubles as the listener's id: the page gets it back here and passes it as
    // eventId to unlisten.
    inv.responder->resolve(*handler);
  } else if (inv.command == "unlisten") {
    auto id = read_int(inv.payload, "eventId", full);
    if (!id) return fail(id.error());
    events_.unlisten(inv.window_label, *event, *id);
    inv.responder->resolve(nullptr);
  } else if (inv.command == "emit") {
    // Moved out: a long text is not copied once more on its way.
    json payload = inv.payload.value.is_object() && inv.payload.value.contains("payload")
                       ? std::move(inv.payload.value["payload"])
                       : json(nullptr);
    deliver(*event, std::move(payload), std::nullopt, as_sent(inv, "payload"));
    inv.responder->resolve(nullptr);
  } else if (inv.command == "emit_to") {
    auto target = read_string(inv.payload, "target", full);
    if (!target) return fail(target.error());
    // The payload is known to be an object here, since reading "event" from it has already
    // succeeded.
    json payload = inv.payload.value.contains("payload") ? std::move(inv.payload.value["payload"]) : json(nullptr);
    deliver(*event, std::move(payload), *target, as_sent(inv, "payload"));
    inv.responder->resolve(nullptr);
  } else {
    fail("Command " + full + " not found");
  }
}

// The message is prepared on the calling thread and sent in a task given to run_on_main. Having no
// listener is not an error: the call returns before any JSON is written.
void App::deliver(std::string_view event, json payload, const std::optional<std::string>& only_label,
                  std::optional<FileText> sent) {
  std::vector<EventBus::Listener> targets = events_.listeners_of(event, only_label);
  if (targets.empty()) return;
  // The opening half of the message, to which pieces_of adds the payload and the closing brace:
  // the event tick with payload 5 becomes {"event":"tick","payload":5}.
  std::string before = "{\"event\":";
  dump_json(json(std::string(event)), before);
  before += ",\"payload\":";
  // Written straight into pieces, as the page gets it.
  auto pieces_of = [before](const json& p) {
    std::vector<std::string> pieces;
    dump_json_pieces(before, p, "}", kIpcPiece, [&](std::string_view piece) { pieces.emplace_back(piece); });
    return pieces;
  };
  // A long text as the payload is kept as it is for the pages that take it
  // over the extension, with no JSON on either side; the message for the
  // others is written only when there are any.
  const bool raw = payload.is_string() && payload.get_ref<const std::string&>().size() >= kPipeLong &&
                   is_utf8(payload.get_ref<const std::string&>());
  // raw is worked out before the text is moved out of payload, and payload is written as JSON only
  // when nothing was moved.
  std::string text = raw ? std::move(payload.get_ref<std::string&>()) : std::string();
  std::vector<std::string> pieces = raw ? std::vector<std::string>() : pieces_of(payload);
  // The payload as the page sent it, still in its sealed file: handed on
  // as that file's range, not written into a new one.
  if (!raw || (sent && sent->file->range(sent->index).size != text.size())) sent.reset();
  // The task owns all it needs, because the caller's event and payload may be gone when it runs.
  // It is mutable since pieces may be filled in there.
  run_on_main([this, targets = std::move(targets), name = std::string(event), raw, sent = std::move(sent),
               text = std::move(text), pieces = std::move(pieces), pieces_of]() mutable {
    std::size_t size = text.size();
    for (const std::string& p : pieces) size += p.size();
    // One sealed file, shared by every window that takes it.
    int fd = sent ? sent->file->fd() : -2;
    for (const EventBus::Listener& l : targets) {
      Window* w = window(l.label);
      // The window may have closed between the snapshot and this task; its listener is skipped.
      if (!w) continue;
      if (size >= kPipeLong && ipc_.takes_pipe(l.label)) {
        // -2 means that no file has been tried yet. A failed attempt leaves another negative
        // value, so it is not repeated for each listener, and the event goes out through dispatch
        // instead.
        if (fd == -2) {
          SealedWriter writer(config_.pipe.file_name.c_str());
          if (raw) writer.write(text);
          for (const std::string& p : pieces) writer.write(p);
          fd = writer.finish();
        }
        if (fd >= 0) {
          g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
          GVariantBuilder b;
          g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
          g_variant_builder_add(&b, "{sv}", "id", g_variant_new_int64(l.id));
          // A raw text has no JSON around it that could name the event, so the name travels beside
          // it.
          if (raw) g_variant_builder_add(&b, "{sv}", "event", g_variant_new_string(name.c_str()));
          // Appending duplicates the descriptor and returns its index in the list, which is what
          // the handle carries. The original stays open for the next listener.
          g_variant_builder_add(&b, "{sv}", "value", g_variant_new_handle(g_unix_fd_list_append(fds, fd, nullptr)));
          if (sent) {
            // The page's own file can hold more than this text, so the receiver is told where the
            // range starts and how long it is.
            const LongTexts::Range& r = sent->file->range(sent->index);
            g_variant_builder_add(&b, "{sv}", "from", g_variant_new_uint64(r.from));
            g_variant_builder_add(&b, "{sv}", "size", g_variant_new_uint64(r.size));
          }
          w->send_to_page(config_.pipe.event_message.c_str(), g_variant_builder_end(&b), fds);
          continue;
        }
      }
      if (raw && pieces.empty()) pieces = pieces_of(json(text));
      std::vector<std::string_view> views(pieces.begin(), pieces.end());
      w->dispatch(l.id, views);
    }
    // A descriptor taken from sent belongs to that file and is left open; only one made in this
    // task is closed, after the last listener.
    if (fd >= 0 && !sent) close(fd);
  });
}

// Success means that the name was accepted, not that a page received the event. The payload is
// copied into deliver, so the caller keeps its own.
Status App::emit(std::string_view event, const json& payload) {
  if (auto s = check_event_name(event); !s) return s;
  deliver(event, payload, std::nullopt);
  return ok_status();
}

// A label with no listener for the event, or with no window at all, still gives success.
Status App::emit_to(std::string_view label, std::string_view event, const json& payload) {
  if (auto s = check_event_name(event); !s) return s;
  deliver(event, payload, std::string(label));
  return ok_status();
}

}  // namespace shell
