// Build-time generator of the application's picture files, from the same
// drawing as the tray and the windows: the icon theme's sizes and the
// bundle icons. Usage: app_icons <output folder>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/app_config.hpp"
#include "lib/app_icon.hpp"
#include "lib/tray.hpp"

namespace fsys = std::filesystem;

namespace {

std::vector<std::uint8_t> png_of(int size) {
  std::vector<std::uint8_t> rgba = trelvik::rgba_from_network_argb(trelvik::draw_app_icon(size).argb);
  g_autoptr(GBytes) bytes = g_bytes_new(rgba.data(), rgba.size());
  g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4);
  gchar* data = nullptr;
  gsize length = 0;
  g_autoptr(GError) error = nullptr;
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &data, &length, "png", &error, nullptr)) {
    std::fprintf(stderr, "app_icons: cannot encode a %d px PNG: %s\n", size, error->message);
    std::exit(1);
  }
  std::vector<std::uint8_t> out(data, data + length);
  g_free(data);
  return out;
}

void put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));  // little-endian
}

// An icon group file whose images are PNGs (read so since Windows Vista):
// a directory of one 16-byte entry per image, then the images.
std::vector<std::uint8_t> ico_of(const std::vector<int>& sizes) {
  std::vector<std::vector<std::uint8_t>> images;
  for (int size : sizes) images.push_back(png_of(size));
  std::vector<std::uint8_t> out;
  put(out, 0, 2);  // reserved
  put(out, 1, 2);  // an icon, not a cursor
  put(out, static_cast<std::uint32_t>(sizes.size()), 2);
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    put(out, sizes[i] >= 256 ? 0 : sizes[i], 1);  // 0 stands for 256
    put(out, sizes[i] >= 256 ? 0 : sizes[i], 1);
    put(out, 0, 1);   // no palette
    put(out, 0, 1);   // reserved
    put(out, 1, 2);   // colour planes
    put(out, 32, 2);  // bits per pixel
    put(out, static_cast<std::uint32_t>(images[i].size()), 4);
    put(out, offset, 4);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

void write(const fsys::path& path, const std::vector<std::uint8_t>& data) {
  fsys::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!f) {
    std::fprintf(stderr, "app_icons: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: app_icons <output folder>\n", stderr);
    return 2;
  }
  const fsys::path out = argv[1];
  const std::string name = std::string(config::kIdentifier) + ".png";
  for (int size : trelvik::kAppIconSizes) {
    std::string box = std::to_string(size) + "x" + std::to_string(size);
    write(out / "hicolor" / box / "apps" / name, png_of(size));
  }
  write(out / "icons" / "32x32.png", png_of(32));
  write(out / "icons" / "128x128.png", png_of(128));
  write(out / "icons" / "128x128@2x.png", png_of(256));
  write(out / "icons" / "icon.ico", ico_of({16, 24, 32, 48, 64, 256}));
  return 0;
}
