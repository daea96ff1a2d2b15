// The script injected at document start into every page the shell serves:
// the window label and the IPC entry point (under the global the application
// names) with this start's invoke key.
#include <string>

#include <nlohmann/json.hpp>

#include "shell/app.hpp"
#include "shell/fast_json.hpp"
#include "shell/sealed_text.hpp"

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
  std::string pipe_global = nlohmann::json(config_.ipc_global + "PIPE__").dump();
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
  // A long text goes in parts ahead of its call, each its own message: the
  // message path copies one long string several times, pieces far faster
  // (see kIpcPiece; this way the best part was some four times longer).
  var PIECE = )JS" + std::to_string(4 * kIpcPiece) + R"JS(;
  var uploads = 0;
  // The web process extension's path for long texts, when it is loaded:
  // taken from the global before any of the page's own scripts run.
  var PIPE_NAME = )JS" + pipe_global + R"JS(;
  var pipe = window[PIPE_NAME] || null;
  if (pipe) delete window[PIPE_NAME];
  var LONG = )JS" + std::to_string(kPipeLong) + R"JS(;
  // Long answers the host sent ahead by the pipe, by id, or the calls
  // waiting for them (whichever comes first).
  var ahead = new Map();
  function ignore() {}
  function has(o, name) { return Object.prototype.hasOwnProperty.call(o, name); }
  // Pieces joined by +, then made flat (indexOf reads the whole text): the
  // engine copies each piece in bulk, where join("") copied one-byte pieces
  // into a two-byte text (any piece beyond Latin-1 makes it one) a character
  // at a time, some twenty times slower for 10 MB.
  function joined(text) {
    if (typeof text === "string") return text;
    var whole = "";
    for (var i = 0; i < text.length; i++) whole += text[i];
    whole.indexOf("\0");
    return whole;
  }
  function deliver(id, message) { var fn = handlers.get(id); if (fn) fn(message); }
  if (pipe) pipe.listen(function (kind, id, value, event) {
    if (kind === "event") return deliver(id, JSON.parse(joined(value)));
    if (kind === "text-event") return deliver(id, { event: event, payload: joined(value) });
    var waiting = ahead.get(id);
    if (typeof waiting === "function") { ahead.delete(id); waiting(value); } else ahead.set(id, { value: value });
  });
  function aheadAnswer(id) {
    // The host sends each answer just before its reply, in order: one kept
    // under a smaller id belonged to a document before this one.
    ahead.forEach(function (v, k) { if (k < id && typeof v !== "function") ahead.delete(k); });
    var got = ahead.get(id);
    if (got) { ahead.delete(id); return Promise.resolve(got.value); }
    return new Promise(function (resolve) { ahead.set(id, resolve); });
  }
  // Pieces of at most PIECE characters, a surrogate pair never split.
  function cut(text) {
    var pieces = [];
    var at = 0;
    while (text.length - at > PIECE) {
      var end = at + PIECE;
      var c = text.charCodeAt(end - 1);
      if (c >= 0xd800 && c < 0xdc00) end--;
      pieces.push(text.slice(at, end));
      at = end;
    }
    pieces.push(text.slice(at));
    return pieces;
  }
  // Long texts inside the arguments go beside their JSON, by the pipe: the
  // JSON holds a null in each one's place and "at" names the places (keys
  // and indexes), so no 10 MB of escapes is written here or read there, and
  // the host can hand an emitted text on in the file it came in. Only plain
  // objects and arrays are looked into, down to DEEP levels and NODES values
  // (what is not looked into goes inside the JSON, as before).
  var DEEP = 16, NODES = 10000;
  var WELL_FORMED = typeof String.prototype.isWellFormed === "function";
  function lift(args) {
    var texts = [], at = [], path = [], budget = NODES;
    function plain(v) {
      if (Array.isArray(v)) return true;
      var proto = Object.getPrototypeOf(v);
      return (proto === Object.prototype || proto === null) && typeof v.toJSON !== "function";
    }
    function walk(v, depth) {
      if (typeof v === "string") {
        if (v.length < LONG) return v;
        // The engine's UTF-8 stops at a lone surrogate; JSON reads one as
        // U+FFFD, and so must this path.
        if (!v.isWellFormed()) v = v.toWellFormed();
        texts.push(cut(v));
        at.push(path.slice());
        return null;
      }
      if (v === null || typeof v !== "object" || depth >= DEEP || --budget < 0 || !plain(v)) return v;
      var list = Array.isArray(v);
      var keys = list ? null : Object.keys(v);
      var n = list ? v.length : keys.length;
      var copy = null;
      for (var i = 0; i < n; i++) {
        var k = list ? i : keys[i];
        var was = v[k];
        path.push(k);
        var now = walk(was, depth + 1);
        path.pop();
        if (now === was) continue;
        if (!copy) {
          // Defined, not assigned: a "__proto__" key stays a key.
          copy = list ? v.slice() : {};
          if (!list) for (var j = 0; j < n; j++) Object.defineProperty(copy, keys[j], { value: v[keys[j]], enumerable: true, writable: true, configurable: true });
        }
        Object.defineProperty(copy, k, { value: now, enumerable: true, writable: true, configurable: true });
      }
      return copy || v;
    }
    var out = walk(args, 0);
    return texts.length ? { args: out, texts: texts, at: at } : null;
  }
  function send(m, field, text) {
    if (pipe && (text.length >= LONG || m.texts)) {
      // Pieces here too: the extension converts one long text at once
      // several times slower than the same text a piece at a time.
      m[field] = cut(text);
      return new Promise(function (resolve, reject) {
        pipe.send(m, field, function (answer, error) { if (answer === null) reject(error); else resolve(answer); });
      });
    }
    if (pipe) m.pipe = true;
    if (text.length > PIECE) {
      var id = ++uploads;
      var pieces = cut(text);
      for (var i = 0; i < pieces.length - 1; i++) post({ key: KEY, part: id, text: pieces[i] }).then(ignore, ignore);
      text = pieces[pieces.length - 1];
      m.parts = id;
    }
    m[field] = text;
    return post(m);
  }
  function call(cmd, args, headers) {
    var m = { cmd: String(cmd), key: KEY, headers: headers };
    if (args instanceof ArrayBuffer) return send(m, "bytes", base64(new Uint8Array(args)));
    if (ArrayBuffer.isView(args)) return send(m, "bytes", base64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength)));
    if (args === undefined) args = {};
    var lifted = pipe && WELL_FORMED ? lift(args) : null;
    if (lifted) {
      m.texts = lifted.texts;
      m.at = JSON.stringify(lifted.at);
      args = lifted.args;
    }
    return send(m, "args", JSON.stringify(args));
  }
  // Bytes, and a long text, come as an object of their own, the rest as
  // JSON text; a long one of either as a list of pieces, or (by the pipe)
  // named by the answer and sent ahead of it, long JSON already read.
  function answered(answer) {
    if (typeof answer === "object" && !Array.isArray(answer)) {
      if (has(answer, "pipe")) return aheadAnswer(answer.pipe).then(answered);
      if (has(answer, "parsed")) return outcome(answer.parsed);
      if (has(answer, "bytes")) return answer.bytes instanceof ArrayBuffer ? answer.bytes : unbase64(joined(answer.bytes));
      return joined(answer.text);
    }
    return outcome(JSON.parse(joined(answer)));
  }
  function outcome(r) {
    if (has(r, "err")) throw r.err;
    return r.ok;
  }
  Object.defineProperty(window, GLOBAL, {
    value: Object.freeze({
      label: )JS" + l + R"JS(,
      invoke: function (cmd, args, options) {
        var headers = (options && options.headers) || {};
        return call(cmd, args, headers).then(answered);
      },
      register: function (fn) { var id = next++; handlers.set(id, fn); return id; },
      unregister: function (id) { handlers.delete(id); },
      dispatch: deliver,
      longTexts: pipe ? "extension" : "messages",
      // The page has left a screen or been hidden: the web process gives back what it no longer holds.
      releaseMemory: function () { if (pipe) pipe.release(); }
    }),
    configurable: false,
    writable: false
  });
})();
)JS";
}

}  // namespace shell
