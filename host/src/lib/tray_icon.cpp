// The application icon, drawn: a violet tile with a calendar page and a
// check mark, the same shapes at every size.
#include <cairo.h>
#include <glib.h>

#include <memory>

#include "lib/tray.hpp"

namespace trelvik {

namespace {

// Cairo's y axis points down, so the four arcs run clockwise from the top right corner, and
// cairo_arc itself draws the straight edge from the end of one arc to the start of the next. The
// new sub-path keeps a line from being drawn from an earlier current point.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, G_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, G_PI / 2, G_PI);
  cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
}

void draw(cairo_t* cr, int size) {
  // Shapes are laid out on a 32-unit grid.
  cairo_scale(cr, size / 32.0, size / 32.0);
  // The gradient's ends are in grid units too, so it spans the icon from top to bottom at every
  // size.
  cairo_pattern_t* tile = cairo_pattern_create_linear(0, 0, 0, 32);
  cairo_pattern_add_color_stop_rgb(tile, 0, 0x8b / 255.0, 0x5c / 255.0, 0xf6 / 255.0);
  cairo_pattern_add_color_stop_rgb(tile, 1, 0x6d / 255.0, 0x28 / 255.0, 0xd9 / 255.0);
  rounded_rect(cr, 1, 1, 30, 30, 7);
  cairo_set_source(cr, tile);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this releases only ours.
  cairo_pattern_destroy(tile);

  rounded_rect(cr, 7, 8, 18, 17, 2.5);  // the page
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  cairo_rectangle(cr, 7, 10, 18, 3);  // its header band
  cairo_set_source_rgb(cr, 0xc4 / 255.0, 0xb5 / 255.0, 0xfd / 255.0);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0x4c / 255.0, 0x1d / 255.0, 0x95 / 255.0);  // the two rings
  // Both rings gather in one path, and the single fill below paints them together.
  rounded_rect(cr, 11, 6, 2, 5, 1);
  rounded_rect(cr, 19, 6, 2, 5, 1);
  cairo_fill(cr);

  cairo_move_to(cr, 11.5, 18.5);  // the check mark
  cairo_line_to(cr, 14.5, 21.5);
  cairo_line_to(cr, 20.5, 15.5);
  cairo_set_source_rgb(cr, 0x6d / 255.0, 0x28 / 255.0, 0xd9 / 255.0);
  // The width scales with the grid: 2.4 units are 1.2 pixels at size 16 and 4.8 at size 64.
  cairo_set_line_width(cr, 2.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

}  // namespace

std::vector<std::uint8_t> network_argb_from_premultiplied(const std::uint32_t* pixels, std::size_t count) {
  std::vector<std::uint8_t> out;
  out.reserve(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t p = pixels[i];
    unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    // Alpha 0 would divide by zero, and at 255 the channels are already straight. In between,
    // alpha 128 with a red of 64 gives (64 * 255 + 64) / 128 = 128.
    if (a != 0 && a != 255) {
      // Rounded to nearest; premultiplied channels never exceed alpha.
      r = (r * 255 + a / 2) / a;
      g = (g * 255 + a / 2) / a;
      b = (b * 255 + a / 2) / a;
    }
    out.push_back(static_cast<std::uint8_t>(a));
    out.push_back(static_cast<std::uint8_t>(r));
    out.push_back(static_cast<std::uint8_t>(g));
    out.push_back(static_cast<std::uint8_t>(b));
  }
  return out;
}

TrayIconImage draw_app_icon(int size) {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), cairo_surface_destroy);
  {
    // The inner scope ends the context before the pixels are read.
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    draw(cr.get(), size);
  }
  // Cairo may still hold back drawing; the flush completes it before the memory is read directly.
  cairo_surface_flush(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  TrayIconImage image{size, size, {}};
  image.argb.reserve(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    // The stride counts bytes and may be wider than the pixels, so each row is converted by itself
    // and padding never reaches the packed result.
    auto row = network_argb_from_premultiplied(reinterpret_cast<const std::uint32_t*>(data + y * stride),
                                               static_cast<std::size_t>(size));
    image.argb.insert(image.argb.end(), row.begin(), row.end());
  }
  return image;
}

std::vector<std::uint8_t> rgba_from_network_argb(const std::vector<std::uint8_t>& argb) {
  std::vector<std::uint8_t> out(argb.size());
  // Alpha moves from first to last: 80 ff 00 10 becomes ff 00 10 80. Bytes after the last whole
  // pixel are not converted and stay zero in the output.
  for (std::size_t i = 0; i + 3 < argb.size(); i += 4) {
    out[i] = argb[i + 1];
    out[i + 1] = argb[i + 2];
    out[i + 2] = argb[i + 3];
    out[i + 3] = argb[i];
  }
  return out;
}

std::vector<TrayIconImage> drawn_app_icons() {
  std::vector<TrayIconImage> out;
  for (int size : {16, 22, 24, 32, 48, 64}) out.push_back(draw_app_icon(size));
  return out;
}

}  // namespace trelvik
