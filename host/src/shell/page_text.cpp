/*
 * Turns UTF-8 text into a page value the caller must release: one string up to kIpcPiece bytes,
 * otherwise an array in text order. GBytes borrows the bytes, so `text` must stay alive during the
 * call.
 */
#include "shell/page_text.hpp"

#include "shell/utf8_json.hpp"

namespace shell {

JSCValue* page_text(JSCContext* context, std::string_view text) {
  if (text.size() <= kIpcPiece) {
    g_autoptr(GBytes) bytes = g_bytes_new_static(text.data(), text.size());
    return jsc_value_new_string_from_bytes(context, bytes);
  }
  JSCValue* list = jsc_value_new_array(context, G_TYPE_NONE);
  guint i = 0;
  for (std::string_view piece : utf8_pieces(text)) {
    g_autoptr(GBytes) bytes = g_bytes_new_static(piece.data(), piece.size());
    g_autoptr(JSCValue) s = jsc_value_new_string_from_bytes(context, bytes);
    jsc_value_object_set_property_at_index(list, i++, s);
  }
  return list;
}

}  // namespace shell
