// The application's fixed configuration: identity, the one configured window,
// the content security policy and the updater settings.
#pragma once

#include <cstdint>
#include <string_view>

namespace config {

inline constexpr std::string_view kProductName = "Trelvik";
inline constexpr std::string_view kVersion = "1.0.1";
inline constexpr std::string_view kIdentifier = "ru.qorv.trelvik";
inline constexpr std::string_view kDescription = "Trelvik — трекер любых расписаний";
inline constexpr std::string_view kPackageName = "trelvik";
inline constexpr std::string_view kCompanyName = "Qorv";

// The earlier identifier whose data folder is copied from once.
inline constexpr std::string_view kLegacyIdentifier = "ru.qorv.kobu";

struct Rgba {
  std::uint8_t r, g, b, a;
};

struct WindowDef {
  std::string_view label;
  std::string_view page;  // path of the embedded page, with an optional fragment
  std::string_view title;
  int width, height;
  int min_width, min_height;
  bool centered;
  bool visible;
  bool decorations;
  Rgba background;
  bool resizable = true;
  bool keep_above = false;
  bool skip_taskbar = false;  // also kept off the pager
  // false: the window never takes the focus when shown (a toast, a widget).
  bool focus_on_show = true;
  bool transparent = false;
  // A window whose web process this one's page shares, to save a process.
  std::string_view share_process_with = {};
  bool accelerated = true;  // false: drawn without WebKit's compositing
};

inline constexpr WindowDef kMainWindow{
    .label = "main",
    .page = "index.html",
    .title = kProductName,
    .width = 1240,
    .height = 800,
    .min_width = 980,
    .min_height = 620,
    .centered = true,
    .visible = false,
    .decorations = false,
    .background = {10, 10, 10, 255},
    // Measured with 10,000 events and every screen visited: WebKit's
    // compositing roughly doubled the web process's memory (some 500 MiB
    // more), and the screens look the same without it.
    .accelerated = false,
};

// The mini widget: a card over every other window, off the task bar and the
// pager; the page sets its real height and shows it. It never takes the
// focus: it has nothing to type into, and a show from the tray or the page
// must leave the person in the window they are using.
inline constexpr WindowDef kWidgetWindow{
    .label = "widget",
    .page = "index.html#widget",
    .title = "Мини-виджет",
    .width = 320,
    .height = 148,
    .min_width = 0,
    .min_height = 0,
    .centered = false,
    .visible = false,
    .decorations = false,
    .background = {0, 0, 0, 0},
    .resizable = false,
    .keep_above = true,
    .skip_taskbar = true,
    .focus_on_show = false,
    .transparent = true,
    // Measured: its own web process would add some 125 MB, WebKit's
    // compositing buffers some 80 MB more; the card is small and drawn fine without.
    .share_process_with = "main",
    .accelerated = false,
};

// The embedded page is served under this scheme.
inline constexpr std::string_view kScheme = "trelvik";

// The page's entry point to the host, injected at document start.
inline constexpr std::string_view kIpcGlobal = "__TRELVIK_IPC__";

// The IPC endpoint is reached as a script message handler; the origin named
// here is what connect-src must allow for it.
inline constexpr std::string_view kIpcOrigin = "ipc://localhost";
inline constexpr std::string_view kCspBase =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
    "connect-src ipc: ";

// Updater settings. In a test or debug build an environment variable may
// replace each (TRELVIK_UPDATE_ENDPOINT, TRELVIK_UPDATE_PUBKEY, TRELVIK_UPDATE_CA), so tests
// reach a server and key of their own; a release build (CMake's Release
// type) always uses the configured values.
#ifdef TRELVIK_ENV_OVERRIDES
inline constexpr bool kEnvOverrides = true;
#else
inline constexpr bool kEnvOverrides = false;
#endif
// The variable `name` when overrides are allowed and it is set, else `fallback`.
std::string_view setting_from(const char* (*env)(const char*), bool overrides, const char* name,
                              std::string_view fallback);
inline constexpr std::string_view kUpdateEndpoint = "https://updates.qorv.ru/trelvik/download/latest.json";
std::string_view update_public_key();
std::string_view update_endpoint();
// Certificate authorities the update server's certificate is checked
// against: "" for the system's (TRELVIK_UPDATE_CA names a PEM file instead).
std::string_view update_ca_file();
inline constexpr std::string_view kInstallMode = "passive";

}  // namespace config
