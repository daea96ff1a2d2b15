// The application's fixed configuration: identity, the content security
// policy and the updater settings (the windows are in windows.hpp).
#pragma once

#include <string_view>

namespace config {

inline constexpr std::string_view kProductName = "Trelvik";
inline constexpr std::string_view kIdentifier = "ru.qorv.trelvik";
inline constexpr std::string_view kDescription = "Trelvik — трекер любых расписаний";
inline constexpr std::string_view kPackageName = "trelvik";
inline constexpr std::string_view kCompanyName = "Qorv";

// The earlier identifier whose data folder is copied from once.
inline constexpr std::string_view kLegacyIdentifier = "ru.qorv.kobu";

// Set by the package build (TRELVIK_PACKAGE_MANAGED): the package manager
// owns the installed files, so the program never replaces itself.
#ifdef TRELVIK_PACKAGE_MANAGED
inline constexpr bool kPackageManaged = true;
#else
inline constexpr bool kPackageManaged = false;
#endif

// The embedded page is served under this scheme.
inline constexpr std::string_view kScheme = "trelvik";

// The page's entry point to the host, injected at document start.
inline constexpr std::string_view kIpcGlobal = "__TRELVIK_IPC__";

// Heard by every page before a quit or a restart: each writes what it still
// holds, then calls the command "flushed".
inline constexpr std::string_view kFlushEvent = "trelvik://flush";

// The long-text path between the views and the web process extension: the
// extension's library (the build's trelvik-pipe target), its folder in the
// installed layout, the user messages each way and its memory files' name.
inline constexpr std::string_view kPipeLibrary = "libtrelvik-pipe.so";
inline constexpr std::string_view kPipeInstalledFolder = "lib/trelvik/webext";
inline constexpr std::string_view kPipeCallMessage = "trelvik.call";
inline constexpr std::string_view kPipeAnswerMessage = "trelvik.answer";
inline constexpr std::string_view kPipeEventMessage = "trelvik.event";
inline constexpr std::string_view kPipeFileName = "trelvik-ipc";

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
// The kind of build, as --version names it after the version: the package's
// or one that replaces itself on an update, and first "test build" where the
// test switches are compiled in. What is compiled in, not the environment.
inline constexpr std::string_view kBuildKind =
    kEnvOverrides ? (kPackageManaged ? "test build, package" : "test build, self-updating")
                  : (kPackageManaged ? "package" : "self-updating");
// The variable `name` when overrides are allowed and it is set, else `fallback`.
std::string_view setting_from(const char* (*env)(const char*), bool overrides, const char* name,
                              std::string_view fallback);
inline constexpr std::string_view kUpdateEndpoint = "https://updates.qorv.ru/trelvik/download/latest.json";
std::string_view update_public_key();
std::string_view update_endpoint();
// Certificate authorities the update server's certificate is checked
// against: "" for the system's (TRELVIK_UPDATE_CA names a PEM file instead).
std::string_view update_ca_file();
// kPackageManaged, or in a test build TRELVIK_PACKAGE_MANAGED=1.
bool package_managed();
inline constexpr std::string_view kInstallMode = "passive";

// How long a hidden start waits for a tray host to show the icon before it
// shows the main window minimised: long enough for a panel that starts after
// the program at login. A test build takes TRELVIK_TRAY_WAIT_MS instead.
inline constexpr int kTrayWaitMs = 10000;
int tray_wait_ms();

}  // namespace config
