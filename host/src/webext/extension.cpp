// Loaded into each web process: a path for long texts between the page and
// the host that skips WebKit's script message copies. A text goes as one
// sealed memory file beside a user message; the host answers the same way.
// Only the main frame of a document at the application's own origin gets
// the function, and each call checks that this still holds. The extension
// holds nothing the page could not hold: the invoke key travels in the
// page's own message and the host checks it as on the message path.
//
// Why a path of its own: the message path alone misses the bulk goals. On
// this machine (medians, loaded), a 10 MB text to the host and back took
// 215-315 ms with the extension and 580 ms without it (goal 250), a 10 MB SQL
// answer 143-188 ms against 220 ms (goal 150); the same calls as a POST to
// the asset scheme took longer still (249-414 ms for the SQL answer, 516-616
// ms for a 10 MB backup written, against 196 ms here).
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include "shell/page_text.hpp"
#include "shell/sealed_text.hpp"
#include "shell/utf8_json.hpp"
#include "webext/release.hpp"

namespace {

std::string g_origin;  // "scheme://localhost/": a document's address starts with it
std::string g_global;  // the property the page's IPC script takes the pipe from
// The host's names: of the user messages each way and of the memory files.
std::string g_call_message;
std::string g_answer_message;
std::string g_event_message;
std::string g_file_name;
std::uint64_t g_generation = 0;

struct PageState {
  std::uint64_t generation = 0;  // of the main frame's current document
  JSCValue* receiver = nullptr;  // the page's function for what the host sends
};
std::map<WebKitWebPage*, PageState> g_pages;

struct Closure {
  WebKitWebPage* page;
  std::uint64_t generation;
};

bool at_origin(const char* uri) { return uri && std::strncmp(uri, g_origin.c_str(), g_origin.size()) == 0; }

// The function still belongs to the main frame's current document, and that
// document is still at the application's origin.
PageState* live(const Closure& c) {
  auto it = g_pages.find(c.page);
  if (it == g_pages.end() || it->second.generation != c.generation) return nullptr;
  if (!at_origin(webkit_web_page_get_uri(c.page))) return nullptr;
  return &it->second;
}

void drop_receiver(PageState& s) {
  if (s.receiver) g_object_unref(s.receiver);
  s.receiver = nullptr;
}

// Bytes as a page ArrayBuffer of the page's own memory (WebKit refuses one
// over memory of ours), filled from `read`.
template <class Fill>
JSCValue* page_bytes(JSCContext* ctx, std::size_t size, Fill&& fill) {
  g_autoptr(JSCValue) array = jsc_value_new_typed_array(ctx, JSC_TYPED_ARRAY_UINT8, size);
  gsize length = 0;
  void* data = jsc_value_typed_array_get_data(array, &length);
  if (length != size || (size && !fill(data))) return nullptr;
  return jsc_value_typed_array_get_buffer(array);
}

// Bytes [from, from + size) of a file: one text of several it holds.
struct Range {
  std::size_t from = 0;
  std::size_t size = 0;
};

// A text or bytes the host sent, as a page value.
JSCValue* page_value(JSCContext* ctx, bool bytes, GVariant* value, GUnixFDList* fds, std::string& error,
                     std::optional<Range> range = std::nullopt) {
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BYTESTRING)) {
    gsize n = 0;
    const void* p = g_variant_get_fixed_array(value, &n, 1);
    if (!bytes) return shell::page_text(ctx, std::string_view(static_cast<const char*>(p), n));
    return page_bytes(ctx, n, [&](void* to) { return std::memcpy(to, p, n) != nullptr; });
  }
  if (!g_variant_is_of_type(value, G_VARIANT_TYPE_HANDLE) || !fds) {
    error = "the answer holds no text";
    return nullptr;
  }
  int fd = g_unix_fd_list_get(fds, g_variant_get_handle(value), nullptr);
  if (fd < 0) {
    error = "the answer's memory file is missing";
    return nullptr;
  }
  JSCValue* out = nullptr;
  if (bytes) {
    std::size_t size = 0;
    if (shell::SealedText::check(fd, shell::kSealedTextCap, size, error)) {
      out = page_bytes(ctx, size, [&](void* to) {
        for (std::size_t at = 0; at < size;) {
          ssize_t n = pread(fd, static_cast<char*>(to) + at, size - at, static_cast<off_t>(at));
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return false;
          at += static_cast<std::size_t>(n);
        }
        return true;
      });
      if (!out) error = "the answer's bytes cannot be read";
    }
  } else {
    shell::SealedText text;
    bool mapped = range ? text.map_range(fd, shell::kSealedTextCap, range->from, range->size, error)
                        : text.map(fd, shell::kSealedTextCap, error);
    if (mapped) out = shell::page_text(ctx, text.view());
  }
  close(fd);
  return out;
}

// A long JSON answer read by the engine's own JSON reader here, as {parsed}:
// handed to the page as pieces it would be copied into page strings, joined
// into one and only then read (twice the fresh memory, which was most of the
// time such an answer took). Null when the text cannot be read so (a NUL, at
// which the reader would stop; a text that is not JSON): the caller then
// hands it on as text, and the page's own JSON.parse says what is wrong.
JSCValue* parsed_answer(JSCContext* ctx, GVariant* value, GUnixFDList* fds) {
  int fd = fds ? g_unix_fd_list_get(fds, g_variant_get_handle(value), nullptr) : -1;
  if (fd < 0) return nullptr;
  shell::SealedText mapped;
  std::string error;
  bool ok = mapped.map(fd, shell::kSealedTextCap, error);
  close(fd);
  if (!ok || mapped.view().find('\0') != std::string_view::npos) return nullptr;
  std::string text(mapped.view());  // the reader takes a C string
  JSCValue* parsed = jsc_value_new_from_json(ctx, text.c_str());
  if (!parsed) {
    jsc_context_clear_exception(ctx);
    return nullptr;
  }
  JSCValue* o = jsc_value_new_object(ctx, nullptr, nullptr);
  jsc_value_object_set_property(o, "parsed", parsed);
  g_object_unref(parsed);
  return o;
}

// The host's answer as the page's IPC script reads it: JSON text as a
// string (a long one already read, as {parsed}), a text as {text}, bytes
// as {bytes: ArrayBuffer}.
JSCValue* answer_value(JSCContext* ctx, GVariant* params, GUnixFDList* fds, std::string& error) {
  const char* kind = nullptr;
  g_autoptr(GVariant) value = nullptr;
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE_VARDICT) ||
      !g_variant_lookup(params, "kind", "&s", &kind) || !(value = g_variant_lookup_value(params, "value", nullptr))) {
    error = "the answer is malformed";
    return nullptr;
  }
  bool bytes = std::strcmp(kind, "bytes") == 0;
  if (std::strcmp(kind, "json") == 0 && g_variant_is_of_type(value, G_VARIANT_TYPE_HANDLE)) {
    if (JSCValue* parsed = parsed_answer(ctx, value, fds)) return parsed;
  }
  JSCValue* v = page_value(ctx, bytes, value, fds, error);
  if (!v || std::strcmp(kind, "json") == 0) return v;
  JSCValue* o = jsc_value_new_object(ctx, nullptr, nullptr);
  jsc_value_object_set_property(o, bytes ? "bytes" : "text", v);
  g_object_unref(v);
  return o;
}

void call_quietly(JSCValue* fn, JSCValue* a, JSCValue* b, JSCValue* c = nullptr, JSCValue* d = nullptr) {
  JSCValue* r = d ? jsc_value_function_call(fn, JSC_TYPE_VALUE, a, JSC_TYPE_VALUE, b, JSC_TYPE_VALUE, c, JSC_TYPE_VALUE,
                                            d, G_TYPE_NONE)
                : c ? jsc_value_function_call(fn, JSC_TYPE_VALUE, a, JSC_TYPE_VALUE, b, JSC_TYPE_VALUE, c, G_TYPE_NONE)
                    : jsc_value_function_call(fn, JSC_TYPE_VALUE, a, JSC_TYPE_VALUE, b, G_TYPE_NONE);
  if (r) g_object_unref(r);
  jsc_context_clear_exception(jsc_value_get_context(fn));
}

struct Call {
  Closure closure;
  JSCValue* done;
};

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* gerror = nullptr;
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &gerror);
  JSCContext* ctx = jsc_value_get_context(call->done);
  if (live(call->closure)) {
    std::string error;
    JSCValue* answer = nullptr;
    if (reply)
      answer =
          answer_value(ctx, webkit_user_message_get_parameters(reply), webkit_user_message_get_fd_list(reply), error);
    else error = gerror ? gerror->message : "no answer";
    JSCValue* none = jsc_value_new_null(ctx);
    JSCValue* why = answer ? jsc_value_new_undefined(ctx) : jsc_value_new_string(ctx, error.c_str());
    call_quietly(call->done, answer ? answer : none, why);
    g_object_unref(why);
    g_object_unref(none);
    if (answer) g_object_unref(answer);
  }
  if (reply) g_object_unref(reply);
  if (gerror) g_error_free(gerror);
  g_object_unref(call->done);
}

// A message value: texts as byte strings (whole, NUL and all, as the host
// reads them on the message path), numbers, flags, and objects of texts.
GVariant* message_value(JSCValue* v) {
  if (jsc_value_is_string(v)) {
    g_autoptr(GBytes) b = jsc_value_to_string_as_bytes(v);
    gsize n = 0;
    const void* p = b ? g_bytes_get_data(b, &n) : nullptr;
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, n ? p : "", n, 1);
  }
  if (jsc_value_is_number(v)) return g_variant_new_double(jsc_value_to_double(v));
  if (jsc_value_is_boolean(v)) return g_variant_new_boolean(jsc_value_to_boolean(v));
  if (jsc_value_is_object(v) && !jsc_value_is_array(v) && !jsc_value_is_function(v)) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
    g_auto(GStrv) names = jsc_value_object_enumerate_properties(v);
    for (char** n = names; n && *n; ++n) {
      g_autoptr(JSCValue) p = jsc_value_object_get_property(v, *n);
      if (p && jsc_value_is_string(p)) g_variant_builder_add(&b, "{sv}", *n, message_value(p));
    }
    return g_variant_builder_end(&b);
  }
  return nullptr;
}

// A page text, whole or as a list of its pieces, converted a piece at a time
// straight into the file (one long text at once converts several times
// slower); answers the bytes written.
std::size_t write_text(shell::SealedWriter& writer, JSCValue* text) {
  std::size_t written = 0;
  auto write = [&](JSCValue* piece) {
    if (!jsc_value_is_string(piece)) return;
    g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(piece);
    gsize size = 0;
    const char* p = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : "";
    writer.write(std::string_view(p, size));
    written += size;
  };
  if (jsc_value_is_string(text)) {
    write(text);
  } else if (jsc_value_is_array(text)) {
    g_autoptr(JSCValue) length = jsc_value_object_get_property(text, "length");
    auto count = static_cast<guint>(jsc_value_to_int32(length));
    for (guint i = 0; i < count; ++i) {
      g_autoptr(JSCValue) piece = jsc_value_object_get_property_at_index(text, i);
      write(piece);
    }
  }
  return written;
}

// pipe.send(message, field, done): the message as the script message path
// takes it, with message[field] (a long text, or a list of its pieces) in a
// sealed memory file, and any other list property (texts, each whole or
// in pieces) in one file of its own beside each text's size in bytes;
// done(answer) or done(null, error).
void on_send(GPtrArray* args, gpointer data) {
  auto* closure = static_cast<Closure*>(data);
  if (args->len < 3) return;
  auto* message = static_cast<JSCValue*>(args->pdata[0]);
  auto* field_value = static_cast<JSCValue*>(args->pdata[1]);
  auto* done = static_cast<JSCValue*>(args->pdata[2]);
  JSCContext* ctx = jsc_value_get_context(message);
  if (!live(*closure)) {
    jsc_context_throw(ctx, "the long-text path is not open to this document");
    return;
  }
  if (!jsc_value_is_object(message) || !jsc_value_is_string(field_value) || !jsc_value_is_function(done)) {
    jsc_context_throw(ctx, "pipe.send(message, field, done)");
    return;
  }
  g_autofree char* field = jsc_value_to_string(field_value);
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
  g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
  g_auto(GStrv) names = jsc_value_object_enumerate_properties(message);
  for (char** n = names; n && *n; ++n) {
    g_autoptr(JSCValue) p = jsc_value_object_get_property(message, *n);
    if (!p) continue;
    bool whole = std::strcmp(*n, field) == 0 && (jsc_value_is_string(p) || jsc_value_is_array(p));
    if (whole || jsc_value_is_array(p)) {
      shell::SealedWriter writer(g_file_name.c_str());
      GVariantBuilder sizes;
      g_variant_builder_init(&sizes, G_VARIANT_TYPE("at"));
      if (whole) {
        write_text(writer, p);
      } else {
        g_autoptr(JSCValue) length = jsc_value_object_get_property(p, "length");
        auto count = static_cast<guint>(jsc_value_to_int32(length));
        for (guint i = 0; i < count; ++i) {
          g_autoptr(JSCValue) text = jsc_value_object_get_property_at_index(p, i);
          g_variant_builder_add(&sizes, "t", static_cast<guint64>(write_text(writer, text)));
        }
      }
      int fd = writer.finish();
      if (fd < 0) {
        g_variant_builder_clear(&sizes);
        g_variant_builder_clear(&b);
        jsc_context_throw(ctx, writer.error().c_str());
        return;
      }
      int index = g_unix_fd_list_append(fds, fd, nullptr);
      close(fd);
      GVariant* handle = g_variant_new_handle(index);
      if (whole) {
        g_variant_builder_clear(&sizes);
        g_variant_builder_add(&b, "{sv}", *n, handle);
      } else {
        GVariant* pair[] = {handle, g_variant_builder_end(&sizes)};
        g_variant_builder_add(&b, "{sv}", *n, g_variant_new_tuple(pair, 2));
      }
      continue;
    }
    if (GVariant* v = message_value(p)) g_variant_builder_add(&b, "{sv}", *n, v);
  }
  WebKitUserMessage* m = webkit_user_message_new_with_fd_list(g_call_message.c_str(), g_variant_builder_end(&b), fds);
  auto* call = new Call{*closure, JSC_VALUE(g_object_ref(done))};
  webkit_web_page_send_message_to_view(closure->page, m, nullptr, on_reply, call);
}

// pipe.listen(receiver): receiver(kind, id, value, event) for what the host
// sends on its own: "event" (a handler's id and the message's JSON text),
// "text-event" (a handler's id, the payload text as it is and the event's
// name) and "answer" (a call's answer too long for the message path).
void on_listen(GPtrArray* args, gpointer data) {
  auto* closure = static_cast<Closure*>(data);
  PageState* s = live(*closure);
  if (!s || args->len < 1 || !jsc_value_is_function(static_cast<JSCValue*>(args->pdata[0]))) return;
  drop_receiver(*s);
  s->receiver = JSC_VALUE(g_object_ref(args->pdata[0]));
}

// pipe.release(): the page has left a screen or been hidden.
void on_release(GPtrArray*, gpointer data) {
  if (live(*static_cast<Closure*>(data))) webext::release_memory_soon();
}

gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  bool event = name == g_event_message;
  if (!event && name != g_answer_message) return FALSE;
  auto it = g_pages.find(page);
  if (it == g_pages.end() || !it->second.receiver) return TRUE;
  Closure c{page, it->second.generation};
  if (!live(c)) return TRUE;
  JSCValue* receiver = it->second.receiver;
  JSCContext* ctx = jsc_value_get_context(receiver);
  GVariant* params = webkit_user_message_get_parameters(message);
  gint64 id = 0;
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE_VARDICT) || !g_variant_lookup(params, "id", "x", &id))
    return TRUE;
  std::string error;
  JSCValue* value = event ? nullptr : answer_value(ctx, params, webkit_user_message_get_fd_list(message), error);
  if (event) {
    g_autoptr(GVariant) v = g_variant_lookup_value(params, "value", nullptr);
    // A text handed on in the file the page sent it in: its range there.
    std::optional<Range> range;
    guint64 from = 0, size = 0;
    if (g_variant_lookup(params, "from", "t", &from) && g_variant_lookup(params, "size", "t", &size))
      range = Range{static_cast<std::size_t>(from), static_cast<std::size_t>(size)};
    if (v) value = page_value(ctx, false, v, webkit_user_message_get_fd_list(message), error, range);
  }
  if (!value) {
    g_warning("a long text from the host was dropped: %s", error.c_str());
    return TRUE;
  }
  const char* event_name = nullptr;
  bool raw = event && g_variant_lookup(params, "event", "&s", &event_name);
  JSCValue* kind = jsc_value_new_string(ctx, raw ? "text-event" : event ? "event" : "answer");
  JSCValue* number = jsc_value_new_number(ctx, static_cast<double>(id));
  JSCValue* event_value = raw ? jsc_value_new_string(ctx, event_name) : nullptr;
  g_object_ref(receiver);  // the call may replace it
  call_quietly(receiver, kind, number, value, event_value);
  if (event_value) g_object_unref(event_value);
  g_object_unref(receiver);
  g_object_unref(number);
  g_object_unref(kind);
  g_object_unref(value);
  return TRUE;
}

void forget_page(gpointer, GObject* gone) {
  auto it = g_pages.find(reinterpret_cast<WebKitWebPage*>(gone));
  if (it == g_pages.end()) return;
  drop_receiver(it->second);
  g_pages.erase(it);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_pages.emplace(page, PageState{});
  g_object_weak_ref(G_OBJECT(page), forget_page, nullptr);
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
}

JSCValue* pipe_function(JSCContext* ctx, const char* name, GCallback fn, const Closure& c) {
  return jsc_value_new_function_variadic(
      ctx, name, fn, new Closure(c), +[](gpointer p) { delete static_cast<Closure*>(p); }, G_TYPE_NONE);
}

// Each new document of a page's main frame: a function object for a
// document at the origin, nothing for any other document or any sub-frame.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  auto it = g_pages.find(page);
  if (it == g_pages.end()) return;
  PageState& s = it->second;
  s.generation = ++g_generation;
  drop_receiver(s);
  if (!at_origin(webkit_frame_get_uri(frame))) return;
  g_autoptr(JSCContext) ctx = webkit_frame_get_js_context_for_script_world(frame, world);
  Closure c{page, s.generation};
  g_autoptr(JSCValue) pipe = jsc_value_new_object(ctx, nullptr, nullptr);
  g_autoptr(JSCValue) send = pipe_function(ctx, "send", G_CALLBACK(on_send), c);
  g_autoptr(JSCValue) listen = pipe_function(ctx, "listen", G_CALLBACK(on_listen), c);
  jsc_value_object_set_property(pipe, "send", send);
  jsc_value_object_set_property(pipe, "listen", listen);
  g_autoptr(JSCValue) release = pipe_function(ctx, "release", G_CALLBACK(on_release), c);
  jsc_value_object_set_property(pipe, "release", release);
  g_autoptr(JSCValue) global = jsc_context_get_global_object(ctx);
  // Configurable, so the page's IPC script takes it away from the global.
  jsc_value_object_define_property_data(global, g_global.c_str(), JSC_VALUE_PROPERTY_CONFIGURABLE, pipe);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
  const char* origin = nullptr;
  const char* global = nullptr;
  const char* call = nullptr;
  const char* answer = nullptr;
  const char* event = nullptr;
  const char* file_name = nullptr;
  auto* v = const_cast<GVariant*>(data);
  if (!v || !g_variant_is_of_type(v, G_VARIANT_TYPE("(ssssss)"))) return;
  g_variant_get(v, "(&s&s&s&s&s&s)", &origin, &global, &call, &answer, &event, &file_name);
  if (!*origin || !*global || !*call || !*answer || !*event) return;
  g_origin = origin;
  g_global = global;
  g_call_message = call;
  g_answer_message = answer;
  g_event_message = event;
  g_file_name = file_name;
  webext::report_memory_release();
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
