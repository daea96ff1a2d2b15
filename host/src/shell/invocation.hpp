// One call from a page, as it reaches a command handler or a component.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace shell {

using json = nlohmann::json;

// A call carries either one JSON value or raw bytes (a body the page sent as
// an ArrayBuffer, used for file contents).
struct Payload {
  json value;  // null when the call carried bytes
  bool is_bytes = false;
  std::string bytes;

  static Payload of(json v) { return Payload{std::move(v), false, {}}; }
  static Payload of_bytes(std::string b) { return Payload{nullptr, true, std::move(b)}; }
};

// Answers a call once. Callable from any thread: the shell's implementation
// hands the answer to the main thread itself.
class Responder {
 public:
  using Sink = std::function<void(bool ok, json value)>;
  explicit Responder(Sink sink) : sink_(std::move(sink)) {}
  void resolve(json value) { answer(true, std::move(value)); }
  void reject(std::string message) { answer(false, json(std::move(message))); }
  bool answered() const { return done_.load(); }

 private:
  void answer(bool ok, json value) {
    if (done_.exchange(true)) return;  // a second answer would be a bug; drop it
    sink_(ok, std::move(value));
  }
  Sink sink_;
  std::atomic<bool> done_{false};
};

// The one boundary around a command handler's work: an exception rejects the
// call with its text (when it is not answered yet) and the program goes on.
template <class F>
void guarded(Responder& responder, F&& fn) noexcept {
  try {
    std::forward<F>(fn)();
  } catch (const std::exception& e) { responder.reject(e.what()); } catch (...) {
    responder.reject("the command failed");
  }
}

class LongTexts;

// A long text the page sent beside the call's JSON, at a top-level key of
// the arguments, still in the sealed file it came in.
struct FileText {
  std::shared_ptr<const LongTexts> file;
  std::size_t index = 0;
};

struct Invocation {
  std::string command;
  Payload payload;
  std::string window_label;
  std::map<std::string, std::string> headers;
  std::shared_ptr<Responder> responder;
  // The arguments' long texts still at hand in their file, by key: an
  // emitted one is handed on as it came instead of written again.
  std::map<std::string, FileText> file_texts;
};

}  // namespace shell
