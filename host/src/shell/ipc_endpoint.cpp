// The IPC endpoint: calls from the page over the script message path and
// the extension's long-text path, checked and routed to their handlers, and
// their answers written back the way each call came.
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <unistd.h>

#include <gio/gunixfdlist.h>
#include <webkit2/webkit2.h>

#include "shell/ipc_endpoint.hpp"

#include "shell/app.hpp"
#include "shell/grants.hpp"
#include "shell/ipc_message.hpp"
#include "shell/page_text.hpp"
#include "shell/sealed_text.hpp"
#include "shell/utf8_json.hpp"
#include "shell/window.hpp"

namespace shell {

namespace {

// Holds what a reply needs until it is answered: the reply and the context
// of the message, in which the answer is made (a value of another context
// corrupts WebKit's heap when the reply releases it). WebKit objects are
// touched only on the main thread; a task command's worker may drop the last
// reference, so the release itself is handed to the main loop.
struct PendingReply {
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    struct Held {
      WebKitScriptMessageReply* reply;
      JSCContext* context;
    };
    g_main_context_invoke(
        nullptr,
        +[](gpointer p) -> gboolean {
          std::unique_ptr<Held> h(static_cast<Held*>(p));
          webkit_script_message_reply_unref(h->reply);
          g_object_unref(h->context);
          return G_SOURCE_REMOVE;
        },
        std::make_unique<Held>(Held{reply, context}).release());  // the callback takes it
  }
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

// The page's object message on the script message path.
class ScriptMessage final : public IpcMessage {
 public:
  explicit ScriptMessage(JSCValue* value) : value_(value) {}
  bool is_object() const override { return jsc_value_is_object(value_); }
  std::optional<IpcText> text(const char* name) const override {
    g_autoptr(JSCValue) v = jsc_value_object_get_property(value_, name);
    if (!v || !jsc_value_is_string(v)) return std::nullopt;
    // Whole, with any NUL inside: read as a C string, "restart\0x" would be
    // taken for the command "restart".
    g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(v);
    gsize size = 0;
    const char* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
    return IpcText{data ? std::string(data, size) : std::string(), {}};
  }
  std::optional<double> number(const char* name) const override {
    g_autoptr(JSCValue) v = jsc_value_object_get_property(value_, name);
    if (!v || !jsc_value_is_number(v)) return std::nullopt;
    return jsc_value_to_double(v);
  }
  bool flag(const char* name) const override {
    g_autoptr(JSCValue) v = jsc_value_object_get_property(value_, name);
    return v && jsc_value_is_boolean(v) && jsc_value_to_boolean(v);
  }
  std::map<std::string, std::string> texts_of(const char* name) const override {
    std::map<std::string, std::string> out;
    g_autoptr(JSCValue) o = jsc_value_object_get_property(value_, name);
    if (!o || !jsc_value_is_object(o)) return out;
    g_auto(GStrv) names = jsc_value_object_enumerate_properties(o);
    for (char** n = names; n && *n; ++n) {
      g_autoptr(JSCValue) h = jsc_value_object_get_property(o, *n);
      if (h && jsc_value_is_string(h)) {
        g_autofree char* hv = jsc_value_to_string(h);
        out[*n] = hv ? hv : "";
      }
    }
    return out;
  }

 private:
  JSCValue* value_;
};

// An answer written for the long-text path: its kind ("json": the
// {"ok":…}/{"err":…} text; "text": a valid UTF-8 text as it is; "bytes")
// and its bytes, in hand when shorter than `long_from`, else in a sealed
// memory file (`fd`, owned by the holder).
struct PipeAnswer {
  const char* kind = "json";
  std::string bytes;
  int fd = -1;
  PipeAnswer() = default;
  PipeAnswer(PipeAnswer&& o) noexcept : kind(o.kind), bytes(std::move(o.bytes)), fd(std::exchange(o.fd, -1)) {}
  PipeAnswer(const PipeAnswer&) = delete;
  ~PipeAnswer() {
    if (fd >= 0) close(fd);
  }
};

PipeAnswer pipe_answer(bool ok, const json& v, std::size_t long_from, const char* file_name) {
  PipeAnswer a;
  auto whole = [&](const char* kind, std::string_view bytes) {
    a.kind = kind;
    if (bytes.size() >= long_from) {
      SealedWriter w(file_name);
      w.write(bytes);
      if ((a.fd = w.finish()) >= 0) return;
    }
    a.bytes.assign(bytes);
  };
  if (ok && v.is_binary()) {
    const auto& b = v.get_binary();
    whole("bytes", std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    return a;
  }
  if (ok && v.is_string() && v.get_ref<const std::string&>().size() >= long_from &&
      is_utf8(v.get_ref<const std::string&>())) {
    whole("text", v.get_ref<const std::string&>());
    return a;
  }
  // Pieces held until the text proves long, then written to the file.
  std::optional<SealedWriter> file;
  dump_json_pieces(ok ? "{\"ok\":" : "{\"err\":", v, "}", kIpcPiece, [&](std::string_view piece) {
    if (!file && a.bytes.size() + piece.size() >= long_from) {
      file.emplace(file_name);
      file->write(a.bytes);
      a.bytes.clear();
    }
    if (file) file->write(piece);
    else a.bytes.append(piece);
  });
  if (file && (a.fd = file->finish()) < 0) {
    std::string all;
    dump_json_pieces(ok ? "{\"ok\":" : "{\"err\":", v, "}", kIpcPiece, [&](std::string_view p) { all.append(p); });
    a.bytes = std::move(all);
  }
  return a;
}

// {kind, value}: the value a byte string, or a handle into `fds`.
GVariant* pipe_answer_params(PipeAnswer& a, GUnixFDList* fds, std::optional<std::int64_t> id) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
  if (id) g_variant_builder_add(&b, "{sv}", "id", g_variant_new_int64(*id));
  g_variant_builder_add(&b, "{sv}", "kind", g_variant_new_string(a.kind));
  if (a.fd >= 0) {
    int index = g_unix_fd_list_append(fds, a.fd, nullptr);
    g_variant_builder_add(&b, "{sv}", "value", g_variant_new_handle(index));
  } else {
    g_variant_builder_add(
        &b, "{sv}", "value",
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, a.bytes.empty() ? "" : a.bytes.data(), a.bytes.size(), 1));
  }
  return g_variant_builder_end(&b);
}

}  // namespace

void App::handle_ipc(Window& window, JSCValue* value, WebKitScriptMessageReply* reply) {
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  ScriptMessage message(value);
  // A page that holds the long-text path takes a long answer there: the
  // answer itself goes ahead as a user message and the reply names it.
  bool by_pipe = message.is_object() && message.flag("pipe");
  std::string label = window.label();
  auto answer_now = [this, pending, by_pipe, label](bool ok, const json& v) {
    JSCContext* context = pending->context;
    g_autoptr(JSCValue) answer = nullptr;
    if (by_pipe) {
      PipeAnswer a = pipe_answer(ok, v, kPipeLong, config_.pipe.file_name.c_str());
      if (a.fd >= 0) {
        Window* w = this->window(label);
        if (!w) return;  // nobody left to answer
        std::int64_t id = ipc_.next_answer_id();
        g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
        w->send_to_page(config_.pipe.answer_message.c_str(), pipe_answer_params(a, fds, id), fds);
        answer = jsc_value_new_object(context, nullptr, nullptr);
        g_autoptr(JSCValue) n = jsc_value_new_number(context, static_cast<double>(id));
        jsc_value_object_set_property(answer, "pipe", n);
        webkit_script_message_reply_return_value(pending->reply, answer);
        return;
      }
      if (std::strcmp(a.kind, "json") == 0) {
        // Already written: answered from those pieces, not dumped again.
        answer = page_text(context, a.bytes);
        webkit_script_message_reply_return_value(pending->reply, answer);
        return;
      }
      // Bytes or a text held in hand are answered as on the message path.
    }
    if (ok && v.is_binary()) {
      // Bytes as base64, a third larger, instead of a list of numbers, some
      // three and a half times larger; the page turns them into an ArrayBuffer.
      const auto& b = v.get_binary();
      g_autofree gchar* encoded = g_base64_encode(b.data(), b.size());
      answer = jsc_value_new_object(context, nullptr, nullptr);
      g_autoptr(JSCValue) text = page_text(context, encoded);
      jsc_value_object_set_property(answer, "bytes", text);
    } else if (ok && v.is_string() && v.get_ref<const std::string&>().size() > kIpcPiece &&
               is_utf8(v.get_ref<const std::string&>())) {
      // A long text as it is: no escapes to write here, no JSON to read there.
      answer = jsc_value_new_object(context, nullptr, nullptr);
      g_autoptr(JSCValue) text = page_text(context, v.get_ref<const std::string&>());
      jsc_value_object_set_property(answer, "text", text);
    } else {
      // Written straight into page strings, piece by piece.
      JSCValue* list = nullptr;
      guint count = 0;
      dump_json_pieces(ok ? "{\"ok\":" : "{\"err\":", v, "}", kIpcPiece, [&](std::string_view piece) {
        g_autoptr(GBytes) bytes = g_bytes_new_static(piece.data(), piece.size());
        JSCValue* s = jsc_value_new_string_from_bytes(context, bytes);
        if (count == 0) {
          answer = s;
        } else {
          if (count == 1) {
            list = jsc_value_new_array(context, G_TYPE_NONE);
            jsc_value_object_set_property_at_index(list, 0, answer);
            g_object_unref(answer);
            answer = list;
          }
          jsc_value_object_set_property_at_index(list, count, s);
          g_object_unref(s);
        }
        ++count;
      });
    }
    webkit_script_message_reply_return_value(pending->reply, answer);
  };
  handle_call(window, message, answer_now);
}

void App::handle_pipe_call(Window& window, WebKitUserMessage* message) {
  g_object_ref(message);
  // WebKit objects only on the main thread: the last reference may go on a
  // task command's worker, so the release is handed to the main loop.
  std::shared_ptr<WebKitUserMessage> held(message, [](WebKitUserMessage* m) {
    g_main_context_invoke(
        nullptr,
        +[](gpointer p) -> gboolean {
          g_object_unref(p);
          return G_SOURCE_REMOVE;
        },
        m);
  });
  PipeMessage call(webkit_user_message_get_parameters(message), webkit_user_message_get_fd_list(message));
  auto answer_now = [this, held](bool ok, const json& v) {
    PipeAnswer a = pipe_answer(ok, v, kPipeLong, config_.pipe.file_name.c_str());
    g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
    GVariant* params = pipe_answer_params(a, fds, std::nullopt);
    webkit_user_message_send_reply(
        held.get(), webkit_user_message_new_with_fd_list(config_.pipe.answer_message.c_str(), params, fds));
  };
  handle_call(window, call, answer_now);
}

void App::handle_call(Window& window, const IpcMessage& message, const Answer& answer_now) {
  if (!message.is_object()) {
    answer_now(false, "invalid IPC message: expected an object");
    return;
  }
  auto key = message.text("key");
  if (!key || key->view() != invoke_key_) {
    std::fprintf(stderr, "refused an IPC call from window `%s` without this start's invoke key\n",
                 window.label().c_str());
    return;  // reaches nothing, gets no result
  }
  if (message.flag("pipe")) ipc_.take_pipe(window.label());
  // A long text argument comes first in parts, then the call with the last
  // piece and the parts' number (see kIpcPiece and PartTexts).
  if (auto part = message.number("part")) {
    auto piece = message.text("text");
    if (!piece) {
      answer_now(false, "invalid IPC message: `text` must be a text");
      return;
    }
    Status added = ipc_.parts().add(window.label(), *part, piece->view());
    if (!added) answer_now(false, "invalid IPC message: " + added.error());
    else answer_now(true, nullptr);
    return;
  }
  auto cmd = message.text("cmd");
  if (!cmd) {
    answer_now(false, "invalid IPC message: `cmd` must be a text");
    return;
  }
  std::optional<double> parts_id = message.number("parts");
  Invocation inv;
  inv.command = std::string(cmd->view());
  inv.window_label = window.label();
  {
    // Byte bodies travel as base64: the message serialisation does not carry
    // array buffers to this side.
    auto bytes = message.text("bytes");
    auto args = bytes ? std::nullopt : message.text("args");
    // Long texts the page sent beside the JSON, and their places in it.
    auto texts = bytes ? nullptr : message.long_texts("texts");
    if (auto why = message.broken()) {
      answer_now(false, "invalid IPC message: " + *why);
      return;
    }
    if (texts && (!args || parts_id)) {
      answer_now(false, "invalid IPC message: long texts came without their arguments");
      return;
    }
    if (parts_id && !bytes && !args) {
      answer_now(false, "invalid IPC message: `args` must be a text");
      return;
    }
    if (parts_id) {
      // The whole text of the argument: its parts, then its own last piece.
      auto& last = bytes ? bytes : args;
      auto text = ipc_.parts().take(window.label(), *parts_id, last->view());
      if (!text) {
        answer_now(false, "invalid IPC message: " + text.error());
        return;
      }
      last = IpcText{std::move(*text), {}};
    }
    if (bytes) {
      std::string_view b64 = bytes->view();
      std::string data(b64.size() / 4 * 3 + 3, '\0');
      gint state = 0;
      guint save = 0;
      gsize size = g_base64_decode_step(b64.data(), b64.size(), reinterpret_cast<guchar*>(data.data()), &state, &save);
      data.resize(size);
      inv.payload = Payload::of_bytes(std::move(data));
    } else if (args) {
      json parsed = parse_json(args->view());
      if (parsed.is_discarded()) {
        answer_now(false, "invalid IPC message: the arguments are not JSON");
        return;
      }
      if (texts) {
        auto at = message.text("at");
        auto placed = at ? place_long_texts(parsed, at->view(), texts) : err("`at` must be a text");
        if (!placed) {
          answer_now(false, "invalid IPC message: " + placed.error());
          return;
        }
        inv.file_texts = std::move(*placed);
      }
      inv.payload = Payload::of(std::move(parsed));
    } else {
      inv.payload = Payload::of(json::object());
    }
    for (auto& [name, value] : message.texts_of("headers")) inv.headers[name] = value;
  }
  inv.responder = std::make_shared<Responder>(
      [this, answer_now](bool ok, json v) { run_on_main([answer_now, ok, v = std::move(v)] { answer_now(ok, v); }); });
  route(std::move(inv), window.is_local_page());
}

void App::route(Invocation inv, bool local_page) {
  // Every handler (app, window and component commands) runs inside this
  // boundary; an exception rejects the one call.
  auto responder = inv.responder;
  guarded(*responder, [&] { route_to_handler(std::move(inv), local_page); });
}

void App::route_to_handler(Invocation inv, bool local_page) {
  constexpr std::string_view prefix = "plugin:";
  if (inv.command.starts_with(prefix)) {
    if (!config_.grants || !config_.grants->allows(inv.command, inv.window_label, local_page)) {
      inv.responder->reject(not_allowed_text(inv.command));
      return;
    }
    std::string full = inv.command;
    std::string_view rest = std::string_view(full).substr(prefix.size());
    std::size_t bar = rest.find('|');
    std::string component(rest.substr(0, bar));
    inv.command = std::string(rest.substr(bar + 1));
    if (component == "event") {
      handle_event_command(inv);
      return;
    }
    Component* target = components_.find(component);
    if (!target) {
      inv.responder->reject("Command " + full + " not found");
      return;
    }
    target->handle(std::move(inv));
    return;
  }
  if (!handlers_.command || !handlers_.command(inv)) inv.responder->reject("Command " + inv.command + " not found");
}

}  // namespace shell
