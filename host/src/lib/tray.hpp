// The tray icon: a StatusNotifierItem on the session bus with a dbusmenu
// menu of three items ("open", "widget", a separator, "quit"). A left click
// (Activate) and a menu item reach the callbacks on the main thread; the
// menu opens on a right click only. The icon is offered to the desktop's
// tray host whenever one is on the bus, also one that starts later; without
// a tray host (or without a session bus) the program runs on, iconless.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/result.hpp"

namespace trelvik {

// One size of the icon: ARGB32 with straight alpha, bytes in network order
// (A, R, G, B per pixel), as tray hosts read it.
struct TrayIconImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> argb;
};

// The application icon drawn in the sizes tray hosts pick from.
std::vector<TrayIconImage> drawn_app_icons();

// The same drawing at one size: what the windows, the desktop entry's icons
// and the bundle icons are made of.
TrayIconImage draw_app_icon(int size);

// Network-order ARGB → R, G, B, A bytes (as PNG and GdkPixbuf take them).
std::vector<std::uint8_t> rgba_from_network_argb(const std::vector<std::uint8_t>& argb);

// Cairo's native-endian premultiplied pixels → straight-alpha network-order ARGB.
std::vector<std::uint8_t> network_argb_from_premultiplied(const std::uint32_t* pixels, std::size_t count);

struct TrayLabels {
  std::string open, widget, quit;
};

struct TrayOptions {
  std::string id = "tray";
  std::string title;    // the product name
  std::string tooltip;  // shown as is, line breaks included
  TrayLabels labels;
  std::vector<TrayIconImage> icons;                              // empty: drawn_app_icons()
  std::function<void()> on_activate;                             // left click
  std::function<void(const std::string& item_id)> on_menu_item;  // "open", "widget" or "quit"
  // A tray host has taken the icon (true), or the icon is no longer shown
  // (false: the host left, refused it, or the bus name was lost). Called on
  // each change only.
  std::function<void(bool shown)> on_shown;
};

class Tray {
 public:
  // Fails only when the icon cannot be put on a bus that is there; no bus
  // at all gives a tray that shows nothing.
  static shell::Result<std::unique_ptr<Tray>> create(TrayOptions options);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  // A new menu with these labels replaces the current one.
  void set_labels(const TrayLabels& labels);
  void set_tooltip(const std::string& text);

  const std::string& bus_name() const;  // empty without a bus
  bool registered() const;              // a tray host has accepted the icon

  struct Impl;
  explicit Tray(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}  // made by create()

 private:
  std::shared_ptr<Impl> impl_;
};

// A dbusmenu label shows "_" as a mnemonic mark; a plain text keeps its own.
std::string menu_label(const std::string& text);

}  // namespace trelvik
