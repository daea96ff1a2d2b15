// The script injected at document start into every page the shell serves:
// the window label and the IPC entry point (under the global the application
// names) with this start's invoke key.
#include <string>

#include <nlohmann/json.hpp>

#include "shell/app.hpp"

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
  var moment = Real.parse()JS" + m + R"JS();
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

}  // namespace

std::string App::user_script(std::string_view label) const {
  return (config_.fixed_clock.empty() ? std::string() : clock_script(config_.fixed_clock)) + ipc_script(label);
}

std::string App::ipc_script(std::string_view label) const {
  std::string l = nlohmann::json(std::string(label)).dump();
  std::string k = nlohmann::json(invoke_key_).dump();
  std::string g = nlohmann::json(config_.ipc_global).dump();
  return R"JS((function () {
  var GLOBAL = )JS" + g + R"JS(;
  if (window[GLOBAL]) return;
  var KEY = )JS" + k + R"JS(;
  var handlers = new Map();
  var next = 1;
  function post(message) { return window.webkit.messageHandlers.ipc.postMessage(message); }
  function base64(bytes) {
    var parts = [];
    for (var i = 0; i < bytes.length; i += 0x8000) parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
    return btoa(parts.join(""));
  }
  function unbase64(text) {
    if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(text).buffer;
    var s = atob(text);
    var out = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
    return out.buffer;
  }
  function message(cmd, args, headers) {
    var m = { cmd: String(cmd), key: KEY, headers: headers };
    if (args instanceof ArrayBuffer) m.bytes = base64(new Uint8Array(args));
    else if (ArrayBuffer.isView(args)) m.bytes = base64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
    else m.args = JSON.stringify(args === undefined ? {} : args);
    return m;
  }
  Object.defineProperty(window, GLOBAL, {
    value: Object.freeze({
      label: )JS" + l + R"JS(,
      invoke: function (cmd, args, options) {
        var headers = (options && options.headers) || {};
        return post(message(cmd, args, headers)).then(function (text) {
          var r = JSON.parse(text);
          if (Object.prototype.hasOwnProperty.call(r, "err")) throw r.err;
          if (Object.prototype.hasOwnProperty.call(r, "bytes")) return unbase64(r.bytes);
          return r.ok;
        });
      },
      register: function (fn) { var id = next++; handlers.set(id, fn); return id; },
      unregister: function (id) { handlers.delete(id); },
      dispatch: function (id, message) { var fn = handlers.get(id); if (fn) fn(message); }
    }),
    configurable: false,
    writable: false
  });
})();
)JS";
}

}  // namespace shell
