/*
 * Reads call messages made of GVariant values and file descriptors, and joins arguments that
 * arrive in pieces. PipeMessage holds references on both inputs, so its readers can be called in
 * no set order; a refused memory file yields an empty result and leaves the reason in broken_. Its
 * long_texts builds a LongTexts, whose ranges place_long_texts then writes into the nulls of the
 * parsed arguments. PartTexts stands apart: add gathers pieces per window label until take joins
 * the last one and drops the entry.
 */
#include "shell/ipc_message.hpp"

#include <unistd.h>

#include <gio/gunixfdlist.h>
#include <glib.h>

#include "shell/utf8_json.hpp"

namespace shell {

namespace {

std::optional<std::string> bytestring(GVariant* v) {
  if (!v || !g_variant_is_of_type(v, G_VARIANT_TYPE_BYTESTRING)) return std::nullopt;
  gsize n = 0;
  const void* p = g_variant_get_fixed_array(v, &n, 1);
  return std::string(static_cast<const char*>(p), n);
}

// A page text the engine wrote as UTF-8, lone surrogates as three bytes
// each: those become U+FFFD (as the JSON reader reads a lone "\ud800"),
// any other bad byte too.
std::string page_utf8(std::string_view text) {
  std::string s(text);
  // A surrogate starts ED A0 to ED BF, while ED 80 to ED 9F begins ordinary characters, so the
  // second byte decides. U+D800 arrives as ED A0 80 and leaves as EF BF BD: three bytes for three,
  // so the index stays right.
  for (std::size_t i = s.find('\xED'); i != std::string::npos && i + 2 < s.size(); i = s.find('\xED', i + 1)) {
    auto b = static_cast<unsigned char>(s[i + 1]), c = static_cast<unsigned char>(s[i + 2]);
    if (b >= 0xA0 && b <= 0xBF && (c & 0xC0) == 0x80) s.replace(i, 3, "\xEF\xBF\xBD");
  }
  return is_utf8(s) ? s : valid_utf8(std::move(s));
}

}  // namespace

LongTexts::~LongTexts() {
  if (fd_ >= 0) close(fd_);
}

bool LongTexts::open(int fd, const std::vector<std::size_t>& sizes, std::size_t cap, std::string& error) {
  // Stored before mapping, so the destructor closes the descriptor even when this fails.
  fd_ = fd;
  if (!mapped_.map(fd, cap, error)) return false;
  std::size_t at = 0;
  for (std::size_t size : sizes) {
    // Subtracting keeps a huge size from overflowing a sum, as `at` never passes the file's size.
    // With 10 bytes, sizes 4 and 6 give ranges {0, 4} and {4, 6}; 4 and 7 stop here, one range
    // short; 4 and 5 end at 9. The last two are refused below.
    if (size > mapped_.size() - at) break;
    ranges_.push_back({at, size});
    at += size;
  }
  if (ranges_.size() != sizes.size() || at != mapped_.size()) {
    ranges_.clear();
    error = "the long texts' sizes do not fill their memory file";
    return false;
  }
  return true;
}

// An error at a later place leaves the earlier texts already written into `args`, so after a
// failure `args` is only partly filled.
Result<std::map<std::string, FileText>> place_long_texts(nlohmann::json& args, std::string_view at,
                                                         const std::shared_ptr<const LongTexts>& texts) {
  auto missing = [] { return err("`at` does not name a place in the arguments for each long text"); };
  nlohmann::json places = parse_json(at);
  if (!places.is_array() || places.size() != texts->count()) return missing();
  std::map<std::string, FileText> top;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const nlohmann::json& path = places[i];
    if (!path.is_array()) return missing();
    nlohmann::json* place = &args;
    // Walks down from the whole arguments. For {"body": null, "items": ["a", null]}, the places
    // [["body"], ["items", 1]] put text 0 under "body" and text 1 in the second item. Nothing is
    // created on the way: a missing key or an index past the end is refused.
    for (const nlohmann::json& step : path) {
      if (step.is_string() && place->is_object()) {
        auto it = place->find(step.get_ref<const std::string&>());
        if (it == place->end()) return missing();
        place = &*it;
      } else if (step.is_number_unsigned() && place->is_array() && step.get<std::uint64_t>() < place->size()) {
        place = &(*place)[step.get<std::size_t>()];
      } else {
        return missing();
      }
    }
    // Only a null the page left: a place named twice, or one holding a
    // value of the call, is refused rather than overwritten.
    if (!place->is_null()) return missing();
    std::string_view text = texts->text(i);
    bool valid = is_utf8(text);
    *place = valid ? std::string(text) : page_utf8(text);
    // A mended text is left out because its bytes in the file no longer match what `args` holds.
    // In the example above only "body" is listed, with index 0.
    if (valid && path.size() == 1 && path[0].is_string()) top[path[0].get<std::string>()] = FileText{texts, i};
  }
  return top;
}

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
  // Any type but a handle must be a byte string, which is copied out; a handle leads to a mapping
  // instead.
  if (!g_variant_is_of_type(v, G_VARIANT_TYPE_HANDLE)) {
    auto b = bytestring(v);
    if (!b) return std::nullopt;
    return IpcText{std::move(*b), {}};
  }
  // The handle is an index into the descriptor list, chosen by the sender, so its range is checked
  // before use. The list answers with a duplicate that belongs to this function.
  gint32 index = g_variant_get_handle(v);
  int fd =
      fds_ && index >= 0 && index < g_unix_fd_list_get_length(fds_) ? g_unix_fd_list_get(fds_, index, nullptr) : -1;
  if (fd < 0) {
    broken_ = "`" + std::string(name) + "` names a memory file the message does not hold";
    return std::nullopt;
  }
  IpcText t;
  std::string error;
  bool ok = t.mapped.map(fd, cap_, error);
  // Closed whether or not mapping worked: a mapping outlives its descriptor, and the list keeps
  // its own for another read.
  close(fd);
  if (!ok) {
    broken_ = "`" + std::string(name) + "`: " + error;
    return std::nullopt;
  }
  return t;
}

std::shared_ptr<const LongTexts> PipeMessage::long_texts(const char* name) const {
  if (!is_object()) return nullptr;
  g_autoptr(GVariant) v = g_variant_lookup_value(params_, name, nullptr);
  if (!v) return nullptr;
  auto refuse = [&](const std::string& why) {
    broken_ = "`" + std::string(name) + "`: " + why;
    return nullptr;
  };
  // Checked first because g_variant_get requires the format to match the value's type.
  if (!g_variant_is_of_type(v, G_VARIANT_TYPE("(hat)"))) return refuse("expected a memory file and its texts' sizes");
  gint32 index = 0;
  g_autoptr(GVariant) list = nullptr;
  g_variant_get(v, "(h@at)", &index, &list);
  gsize n = 0;
  const auto* sizes = static_cast<const guint64*>(g_variant_get_fixed_array(list, &n, sizeof(guint64)));
  int fd =
      fds_ && index >= 0 && index < g_unix_fd_list_get_length(fds_) ? g_unix_fd_list_get(fds_, index, nullptr) : -1;
  if (fd < 0) return refuse("names a memory file the message does not hold");
  auto texts = std::make_shared<LongTexts>();
  std::string error;
  // open owns the descriptor from here on, even on failure, so closing it here too would close it
  // twice.
  if (!texts->open(fd, std::vector<std::size_t>(sizes, sizes + n), cap_, error)) return refuse(error);
  return texts;
}

std::optional<double> PipeMessage::number(const char* name) const {
  double d = 0;
  // Only a double matches "d"; an integer value counts as absent.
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
  // The key is borrowed from the dictionary, but each value comes with a reference that the loop
  // must release. Values that are not byte strings are skipped.
  while (g_variant_iter_next(&it, "{&sv}", &key, &v)) {
    if (auto s = bytestring(v)) out[key] = *s;
    g_variant_unref(v);
  }
  return out;
}

std::string PartTexts::too_long() const { return "the arguments are longer than " + std::to_string(cap_) + " bytes"; }

Status PartTexts::add(const std::string& label, double id, std::string_view piece) {
  Text& t = texts_[label];
  // Another id drops what was held, a refusal included.
  if (t.id != id) t = Text{id, false, {}};
  // Held text never exceeds the cap, so the subtraction cannot wrap. With a cap of 10 and 8 bytes
  // held, a piece of 3 is refused and one of 2 still fits.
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
  // A wrong id leaves the held text where it is; a call with no earlier part also fails here.
  if (it == texts_.end() || it->second.id != id) return err("parts of the arguments are missing");
  Text t = std::move(it->second);
  // Removed before the length check, so a refused text does not linger after its call.
  texts_.erase(it);
  if (t.refused || last.size() > cap_ - t.text.size()) return err(too_long());
  t.text += last;
  return std::move(t.text);
}

}  // namespace shell
