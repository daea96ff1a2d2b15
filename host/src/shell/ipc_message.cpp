#include "shell/ipc_message.hpp"

#include <unistd.h>

#include <gio/gunixfdlist.h>
#include <glib.h>

namespace shell {

namespace {

std::optional<std::string> bytestring(GVariant* v) {
  if (!v || !g_variant_is_of_type(v, G_VARIANT_TYPE_BYTESTRING)) return std::nullopt;
  gsize n = 0;
  const void* p = g_variant_get_fixed_array(v, &n, 1);
  return std::string(static_cast<const char*>(p), n);
}

}  // namespace

PipeMessage::PipeMessage(GVariant* params, GUnixFDList* fds, std::size_t cap)
    : params_(params ? g_variant_ref(params) : nullptr),
      fds_(fds ? G_UNIX_FD_LIST(g_object_ref(fds)) : nullptr),
      cap_(cap) {}

PipeMessage::~PipeMessage() {
  if (params_) g_variant_unref(params_);
  if (fds_) g_object_unref(fds_);
}

bool PipeMessage::is_object() const { return params_ && g_variant_is_of_type(params_, G_VARIANT_TYPE_VARDICT); }

std::optional<IpcText> PipeMessage::text(const char* name) const {
  if (!is_object()) return std::nullopt;
  g_autoptr(GVariant) v = g_variant_lookup_value(params_, name, nullptr);
  if (!v) return std::nullopt;
  if (!g_variant_is_of_type(v, G_VARIANT_TYPE_HANDLE)) {
    auto b = bytestring(v);
    if (!b) return std::nullopt;
    return IpcText{std::move(*b), {}};
  }
  gint32 index = g_variant_get_handle(v);
  int fd = fds_ && index >= 0 && index < g_unix_fd_list_get_length(fds_) ? g_unix_fd_list_get(fds_, index, nullptr) : -1;
  if (fd < 0) {
    broken_ = "`" + std::string(name) + "` names a memory file the message does not hold";
    return std::nullopt;
  }
  IpcText t;
  std::string error;
  bool ok = t.mapped.map(fd, cap_, error);
  close(fd);
  if (!ok) {
    broken_ = "`" + std::string(name) + "`: " + error;
    return std::nullopt;
  }
  return t;
}

std::optional<double> PipeMessage::number(const char* name) const {
  double d = 0;
  if (!is_object() || !g_variant_lookup(params_, name, "d", &d)) return std::nullopt;
  return d;
}

bool PipeMessage::flag(const char* name) const {
  gboolean b = FALSE;
  return is_object() && g_variant_lookup(params_, name, "b", &b) && b;
}

std::map<std::string, std::string> PipeMessage::texts_of(const char* name) const {
  std::map<std::string, std::string> out;
  if (!is_object()) return out;
  g_autoptr(GVariant) o = g_variant_lookup_value(params_, name, G_VARIANT_TYPE_VARDICT);
  if (!o) return out;
  GVariantIter it;
  g_variant_iter_init(&it, o);
  const char* key = nullptr;
  GVariant* v = nullptr;
  while (g_variant_iter_next(&it, "{&sv}", &key, &v)) {
    if (auto s = bytestring(v)) out[key] = *s;
    g_variant_unref(v);
  }
  return out;
}

std::string PartTexts::too_long() const {
  return "the arguments are longer than " + std::to_string(cap_) + " bytes";
}

Status PartTexts::add(const std::string& label, double id, std::string_view piece) {
  Text& t = texts_[label];
  if (t.id != id) t = Text{id, false, {}};
  if (!t.refused && piece.size() > cap_ - t.text.size()) {
    t.refused = true;
    std::string().swap(t.text);  // given back now, not at the call
  }
  if (t.refused) return err(too_long());
  t.text += piece;
  return ok_status();
}

Result<std::string> PartTexts::take(const std::string& label, double id, std::string_view last) {
  auto it = texts_.find(label);
  if (it == texts_.end() || it->second.id != id) return err("parts of the arguments are missing");
  Text t = std::move(it->second);
  texts_.erase(it);
  if (t.refused || last.size() > cap_ - t.text.size()) return err(too_long());
  t.text += last;
  return std::move(t.text);
}

}  // namespace shell
