// A page's call message as the IPC endpoint reads it, whichever way it came:
// the script message path (a page object) or the extension's long-text path
// (a dictionary of values, long texts in sealed memory files). Both go
// through the same checks in App.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/invocation.hpp"
#include "shell/result.hpp"
#include "shell/sealed_text.hpp"

typedef struct _GVariant GVariant;
typedef struct _GUnixFDList GUnixFDList;

namespace shell {

// A text of a message: its own bytes, or a long one left in its mapped file.
struct IpcText {
  std::string owned;
  SealedText mapped;
  std::string_view view() const { return mapped.data() ? mapped.view() : std::string_view(owned); }
};

// The long texts a call carries beside its JSON: one sealed file holding
// them back to back. The file stays open while a text may still be handed
// on as it came (an emitted one, to the pages that take the same path).
class LongTexts {
 public:
  struct Range {
    std::size_t from = 0;
    std::size_t size = 0;
  };
  // Takes `fd`. False with `error` when the file is refused or the sizes
  // do not fill it exactly.
  bool open(int fd, const std::vector<std::size_t>& sizes, std::size_t cap, std::string& error);
  ~LongTexts();
  LongTexts() = default;
  LongTexts(const LongTexts&) = delete;
  LongTexts& operator=(const LongTexts&) = delete;
  std::size_t count() const { return ranges_.size(); }
  std::string_view text(std::size_t i) const { return mapped_.view().substr(ranges_[i].from, ranges_[i].size); }
  const Range& range(std::size_t i) const { return ranges_[i]; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  SealedText mapped_;
  std::vector<Range> ranges_;
};

// Puts each long text where the page left a null for it in `args`: `at` is
// the JSON list of places, one per text, each a list of object keys and
// array indexes. A text that is not valid UTF-8 (a lone surrogate on the
// page) is mended as the JSON reader mends its escapes. Answers, for each
// text placed as valid UTF-8 at a top-level key, that key and the text.
Result<std::map<std::string, FileText>> place_long_texts(nlohmann::json& args, std::string_view at,
                                                         const std::shared_ptr<const LongTexts>& texts);

class IpcMessage {
 public:
  virtual ~IpcMessage() = default;
  virtual bool is_object() const = 0;
  // A text property whole, NUL and all; nullopt when absent or of another type.
  virtual std::optional<IpcText> text(const char* name) const = 0;
  virtual std::optional<double> number(const char* name) const = 0;
  virtual bool flag(const char* name) const = 0;
  // The text properties of the object property `name`.
  virtual std::map<std::string, std::string> texts_of(const char* name) const = 0;
  // The long texts beside the JSON under `name`; null when absent (a
  // refused file leaves `broken` set).
  virtual std::shared_ptr<const LongTexts> long_texts(const char*) const { return nullptr; }
  // Why a text could not be read (a memory file refused), once one was asked for.
  virtual std::optional<std::string> broken() const { return std::nullopt; }
};

// The extension's message: a{sv} with byte strings for texts, doubles,
// booleans, a{sv} of byte strings for objects, and handles into `fds` for
// long texts (each a sealed memory file of at most kSealedTextCap bytes).
class PipeMessage final : public IpcMessage {
 public:
  PipeMessage(GVariant* params, GUnixFDList* fds, std::size_t cap = kSealedTextCap);
  ~PipeMessage() override;
  PipeMessage(const PipeMessage&) = delete;
  PipeMessage& operator=(const PipeMessage&) = delete;
  bool is_object() const override;
  std::optional<IpcText> text(const char* name) const override;
  std::optional<double> number(const char* name) const override;
  bool flag(const char* name) const override;
  std::map<std::string, std::string> texts_of(const char* name) const override;
  // (h, at): the file's handle and each text's size in bytes, in order.
  std::shared_ptr<const LongTexts> long_texts(const char* name) const override;
  std::optional<std::string> broken() const override { return broken_; }

 private:
  GVariant* params_;
  GUnixFDList* fds_;
  std::size_t cap_;
  mutable std::optional<std::string> broken_;
};

// Long arguments on the script message path: each arrives in parts, every
// part its own message, ahead of the call that carries the last piece. A
// page sends them back to back, so one window has one text in the making.
// Bounded as the long-text path's files are, so a page cannot make the host
// hold more than that in the name of one call.
class PartTexts {
 public:
  explicit PartTexts(std::size_t cap = kSealedTextCap) : cap_(cap) {}
  // A part of text `id` of window `label`; another id starts a new text.
  // Over the cap the text is refused, and stays refused until its call.
  Status add(const std::string& label, double id, std::string_view piece);
  // Text `id` whole, its parts then `last`; it is no longer held after.
  Result<std::string> take(const std::string& label, double id, std::string_view last);
  void forget(const std::string& label) { texts_.erase(label); }

 private:
  struct Text {
    double id = 0;
    bool refused = false;
    std::string text;
  };
  std::string too_long() const;
  std::size_t cap_;
  std::map<std::string, Text> texts_;
};

}  // namespace shell
