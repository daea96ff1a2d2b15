// The script injected at document start into every page the shell serves:
// the page's IPC client (built with the page) under the global the
// application names, given the window label and this start's invoke key.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/app.hpp"
#include "shell/sealed_text.hpp"
#include "shell/utf8_json.hpp"

namespace shell {

namespace {

// Date() and Date.now() answer the given moment, always: a page's pictures
// are then the same on every run, to the second a countdown shows. Dates
// made from values are left alone, and Date's prototype is the real one, so
// instanceof holds for every date.
std::string clock_script(const std::string& moment) {
  std::string m = nlohmann::json(moment).dump();
  return R"JS((function () {
  var Real = Date;
  var moment = Real.parse()JS" +
         m + R"JS();
  if (isNaN(moment)) return;
  function now() { return moment; }
  function FixedDate() {
    if (!new.target) return new Real(moment).toString();
    if (arguments.length === 0) return new Real(moment);
    return new (Function.prototype.bind.apply(Real, [null].concat(Array.prototype.slice.call(arguments))))();
  }
  FixedDate.prototype = Real.prototype;
  FixedDate.now = now;
  FixedDate.parse = Real.parse;
  FixedDate.UTC = Real.UTC;
  Object.defineProperty(Real.prototype, "constructor", { value: FixedDate, writable: true, configurable: true });
  window.Date = FixedDate;
})();
)JS";
}

// The client's text, or nothing when the table has no such entry.
std::string ipc_client(const AssetTable& assets) {
  std::string resolved;
  const AssetEntry* e = find_asset(assets, kIpcClientAsset, &resolved);
  if (!e || e->key != kIpcClientAsset) return {};
  auto text = brotli_decompress(e->data, e->size);
  return text ? std::move(text.value()) : std::string();
}

}  // namespace

std::string App::user_script(std::string_view label) const {
  return (config_.fixed_clock.empty() ? std::string() : clock_script(config_.fixed_clock)) + ipc_script(label);
}

std::string App::ipc_script(std::string_view label) const {
  std::string client = config_.assets ? ipc_client(*config_.assets) : std::string();
  if (client.empty()) {
    std::fprintf(stderr, "the page cannot reach the host: %s is not in the embedded page\n",
                 std::string(kIpcClientAsset).c_str());
    return {};
  }
  nlohmann::json values = {
      {"global", config_.ipc_global},
      {"pipeGlobal", config_.ipc_global + "PIPE__"},
      {"label", std::string(label)},
      {"key", invoke_key_},
      // Longer texts go in parts of this many characters (see kIpcPiece;
      // this way the best part was some four times longer).
      {"piece", 4 * kIpcPiece},
      {"long", kPipeLong},
  };
  // Declared inside the function, the values stay out of the page's global.
  return "(function () {\nvar __ipcConfig = " + values.dump() + ";\n" + client + "\n})();\n";
}

}  // namespace shell
