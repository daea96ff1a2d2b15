/*
 * Gives GTK the drawn application icon, in each size of kAppIconSizes, as the default for windows.
 */
#include <gtk/gtk.h>

#include "lib/app_icon.hpp"
#include "lib/tray.hpp"

namespace trelvik {

void set_default_window_icon() {
  GList* list = nullptr;
  for (int size : kAppIconSizes) {
    TrayIconImage image = draw_app_icon(size);
    std::vector<std::uint8_t> rgba = rgba_from_network_argb(image.argb);
    // g_bytes_new copies the pixels and the pixbuf refers to that copy, so rgba may go.
    g_autoptr(GBytes) bytes = g_bytes_new(rgba.data(), rgba.size());
    list = g_list_append(list, gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4));
  }
  // GTK keeps its own references to the pixbufs.
  gtk_window_set_default_icon_list(list);
  g_list_free_full(list, g_object_unref);
}

}  // namespace trelvik
