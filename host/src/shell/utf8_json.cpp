// Reading is nlohmann's parse. Kept of our own beside it, for what it lacks:
// - the UTF-8 checks: the page's texts may hold bytes that are not UTF-8 or
//   lone surrogates, which nlohmann's reader refuses and its writer throws on;
//   they are read as U+FFFD instead (as the tests and the SQL, file and
//   backup components expect);
// - a depth limit on what is read, so a deep value cannot overflow the stack
//   of the code that walks it;
// - the writer, for its pieces: a long answer goes to the page in 64 KB page
//   strings, those mostly of ASCII with their other characters as escapes, so
//   the page keeps them at a byte a character (see dump_json_pieces). Whole,
//   it runs about as fast as json::dump with replacement (bench_json_bench).
#include "shell/utf8_json.hpp"

#include <cstdint>
#include <cstring>
#include <functional>

namespace shell {

using nlohmann::json;

namespace {

// Length of a valid UTF-8 sequence starting at s (at most n bytes), or 0.
std::size_t utf8_len(const unsigned char* s, std::size_t n) {
  unsigned char c = s[0];
  std::size_t len = c < 0xC2 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 0;
  if (len == 0 || len > n) return 0;
  for (std::size_t i = 1; i < len; ++i)
    if ((s[i] & 0xC0) != 0x80) return 0;
  if (c == 0xE0 && s[1] < 0xA0) return 0;   // overlong
  if (c == 0xED && s[1] >= 0xA0) return 0;  // surrogates
  if (c == 0xF0 && s[1] < 0x90) return 0;   // overlong
  if (c == 0xF4 && s[1] >= 0x90) return 0;  // beyond U+10FFFF
  return len;
}

constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

std::uint64_t word_at(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Where the run of ASCII from p ends, read eight bytes at a time: long texts
// are mostly such runs, and a byte at a time made reading them the largest
// cost of a 10 MB text crossing.
const unsigned char* ascii_end(const unsigned char* p, const unsigned char* end) {
  while (end - p >= 8 && !(word_at(p) & kHighs)) p += 8;
  while (p < end && *p < 0x80) ++p;
  return p;
}

// Copies the UTF-8 sequence at p (U+FFFD for a byte that starts none) and
// answers where the next one starts.
template <class Out>
const unsigned char* copy_utf8_char(const unsigned char* p, const unsigned char* end, Out& out) {
  std::size_t len = utf8_len(p, static_cast<std::size_t>(end - p));
  if (len == 0) {
    out += "\xEF\xBF\xBD";
    return p + 1;
  }
  out.append(reinterpret_cast<const char*>(p), len);
  return p + len;
}

// Raw bytes of a text: what is not valid UTF-8 becomes U+FFFD.
void append_valid_utf8(std::string& s, const char* from, const char* to) {
  const auto* p = reinterpret_cast<const unsigned char*>(from);
  const auto* end = reinterpret_cast<const unsigned char*>(to);
  s.reserve(s.size() + static_cast<std::size_t>(end - p));
  while (p < end) {
    // Plain characters in runs: one byte at a time cost a 10 MB text with
    // one letter of Cyrillic ten times its run.
    const unsigned char* run = p;
    p = ascii_end(p, end);
    s.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    if (p < end) p = copy_utf8_char(p, end, s);
  }
}

// Builds the value as nlohmann's own parse does, but refuses containers
// deeper than kMaxDepth: the writers and the handlers walk a value by
// recursion, so a deep one from the page would end the host on a stack
// overflow. (A parse callback did the same a third slower on rows and at
// twice the cost on nested values.)
class DepthLimited {
 public:
  static constexpr std::size_t kMaxDepth = 512;
  json root;

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(json::number_integer_t v) { return put(v); }
  bool number_unsigned(json::number_unsigned_t v) { return put(v); }
  bool number_float(json::number_float_t v, const std::string&) { return put(v); }
  bool string(json::string_t& v) { return put(std::move(v)); }
  bool binary(json::binary_t& v) { return put(std::move(v)); }
  bool start_object(std::size_t) { return open(json::value_t::object); }
  bool start_array(std::size_t) { return open(json::value_t::array); }
  bool key(json::string_t& k) {
    slot_ = &(*open_.back())[std::move(k)];
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  template <class Error>
  bool parse_error(std::size_t, const std::string&, const Error&) {
    return false;
  }

 private:
  // A value goes to the root, the end of the open array, or the slot of the
  // key just read; answers where it went.
  template <class V>
  json* place(V&& v) {
    if (open_.empty()) return &(root = std::forward<V>(v));
    json& in = *open_.back();
    if (in.is_array()) return &in.get_ref<json::array_t&>().emplace_back(std::forward<V>(v));
    return &(*slot_ = std::forward<V>(v));
  }
  template <class V>
  bool put(V&& v) {
    place(std::forward<V>(v));
    return true;
  }
  bool open(json::value_t kind) {
    if (open_.size() >= kMaxDepth) return false;
    open_.push_back(place(json(kind)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }
  std::vector<json*> open_;
  json* slot_ = nullptr;
};

// Where `text` holds a "\uXXXX" escape of a lone surrogate, a copy with it
// written as "\ufffd" (the same length); `text` itself when it holds none.
// nlohmann refuses such an escape, yet the page's strings may hold one.
std::string_view without_lone_surrogates(std::string_view text, std::string& copy) {
  auto unit_at = [&](std::size_t at, unsigned& unit) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return false;
    unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
      char c = text[i];
      int h = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (h < 0) return false;
      unit = unit * 16 + static_cast<unsigned>(h);
    }
    return true;
  };
  for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
    unsigned unit, next;
    if (!unit_at(at, unit)) {
      at += 2;  // any other escape; a bad one is the reader's to refuse
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF && unit_at(at + 6, next) && next >= 0xDC00 && next <= 0xDFFF) {
      at += 12;
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      if (copy.empty()) copy.assign(text);
      copy.replace(at + 2, 4, "fffd");
    }
    at += 6;
  }
  return copy.empty() ? text : std::string_view(copy);
}

template <class Out>
void dump_string(std::string_view s, Out& out) {
  static const char* hex = "0123456789abcdef";
  out.push_back('"');
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    const unsigned char* run = p;
    while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\') ++p;
    out.append(reinterpret_cast<const char*>(run), p - run);
    if (p >= end) break;
    unsigned char c = *p;
    if (c >= 0x80) {
      p = copy_utf8_char(p, end, out);
      continue;
    }
    ++p;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
  }
  out.push_back('"');
}

template <class Out>
void dump_value(const json& v, Out& out) {
  switch (v.type()) {
    case json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        dump_string(it.key(), out);
        out.push_back(':');
        dump_value(it.value(), out);
      }
      out.push_back('}');
      return;
    }
    case json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const json& e : v) {
        if (!first) out.push_back(',');
        first = false;
        dump_value(e, out);
      }
      out.push_back(']');
      return;
    }
    case json::value_t::string: dump_string(v.get_ref<const std::string&>(), out); return;
    case json::value_t::binary: {
      // Bytes go out as an array of numbers, as the page reads them.
      out.push_back('[');
      bool first = true;
      for (auto b : v.get_binary()) {
        if (!first) out.push_back(',');
        first = false;
        out += std::to_string(static_cast<unsigned>(b));
      }
      out.push_back(']');
      return;
    }
    case json::value_t::discarded: out += "null"; return;
    default: out += v.dump(); return;  // null, booleans, numbers
  }
}

// Writes the piece with its characters beyond ASCII as JSON escapes when that
// makes it smaller in the page: ASCII there takes a byte a character, any
// other character makes the whole string two bytes a character, and an escape
// is six (a pair of them twelve). Raw characters beyond ASCII only occur
// inside JSON strings, where an escape means the same, so any piece can be
// written either way on its own. False when the piece is best as it is.
bool narrowed(std::string_view piece, std::string& out) {
  // Most answers are ASCII alone: eight bytes at a time find that out.
  const auto* begin = reinterpret_cast<const unsigned char*>(piece.data());
  auto at = static_cast<std::size_t>(ascii_end(begin, begin + piece.size()) - begin);
  if (at == piece.size()) return false;
  std::size_t high = 0, others = 0;
  for (unsigned char c : piece.substr(at)) {
    high += c >= 0x80;
    others += c >= 0xC0;  // the lead byte of each such character
  }
  if (others == 0 || 4 * others >= piece.size() - high) return false;
  out.clear();
  static const char* hex = "0123456789abcdef";
  auto escape = [&](unsigned unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(hex[(unit >> shift) & 15]);
  };
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  const auto* end = p + piece.size();
  while (p < end) {
    const unsigned char* run = p;
    while (p < end && *p < 0x80) ++p;
    out.append(reinterpret_cast<const char*>(run), p - run);
    if (p >= end) break;
    std::size_t len = utf8_len(p, static_cast<std::size_t>(end - p));
    if (len == 0) {  // not written by this side's encoder; left as it is
      out.push_back(static_cast<char>(*p++));
      continue;
    }
    unsigned cp = len == 2   ? (p[0] & 0x1F) << 6 | (p[1] & 0x3F)
                  : len == 3 ? (p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)
                             : (p[0] & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      escape(0xD800 + (cp >> 10));
      escape(0xDC00 + (cp & 0x3FF));
    } else {
      escape(cp);
    }
    p += len;
  }
  return true;
}

// Hands the text on in pieces of at most `most` bytes, never cut inside a
// UTF-8 sequence, through one small buffer: a long answer is never written
// out whole (fresh memory for a long text is the dear part of its copies).
class PieceWriter {
 public:
  PieceWriter(std::size_t most, const std::function<void(std::string_view)>& piece) : most_(most), piece_(piece) {
    buf_.reserve(most);
  }
  void push_back(char c) {
    buf_.push_back(c);
    if (buf_.size() >= most_) flush();
  }
  void append(const char* p, std::size_t n) {
    while (n > 0) {
      std::size_t take = std::min(n, most_ - buf_.size());
      buf_.append(p, take);
      p += take;
      n -= take;
      if (buf_.size() >= most_) flush();
    }
  }
  void operator+=(std::string_view s) { append(s.data(), s.size()); }
  void finish() {
    if (!buf_.empty() || !any_) hand(buf_);
    buf_.clear();
  }

 private:
  // Hands on all but a character whose bytes are not all written yet.
  void flush() {
    std::size_t lead = buf_.size();
    while (lead > 0 && buf_.size() - lead < 4 && (static_cast<unsigned char>(buf_[lead - 1]) & 0xC0) == 0x80) --lead;
    std::size_t cut = buf_.size();
    if (lead > 0) {
      unsigned char c = static_cast<unsigned char>(buf_[lead - 1]);
      std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (lead - 1 + len > buf_.size()) cut = lead - 1;
    }
    if (cut == 0) cut = buf_.size();
    hand(std::string_view(buf_).substr(0, cut));
    any_ = true;
    buf_.erase(0, cut);
  }
  void hand(std::string_view p) { piece_(narrowed(p, narrowed_) ? std::string_view(narrowed_) : p); }
  std::size_t most_;
  const std::function<void(std::string_view)>& piece_;
  std::string buf_;
  std::string narrowed_;
  bool any_ = false;
};

}  // namespace

json parse_json(std::string_view text) {
  DepthLimited built;
  if (json::sax_parse(text, &built)) return std::move(built.root);
  // nlohmann refuses bytes that are not UTF-8 and escapes of lone
  // surrogates, which are read as U+FFFD here: a text that holds them is read
  // again mended. Mending a text nlohmann reads changes nothing, so the
  // common case pays for no scan of its own.
  std::string mended;
  if (!is_utf8(text)) text = mended = valid_utf8(std::string(text));
  std::string copy;
  std::string_view fixed = without_lone_surrogates(text, copy);
  DepthLimited again;
  if ((mended.empty() && copy.empty()) || !json::sax_parse(fixed, &again)) return json(json::value_t::discarded);
  return std::move(again.root);
}

void dump_json(const json& v, std::string& out) { dump_value(v, out); }

void dump_json_pieces(std::string_view before, const json& value, std::string_view after, std::size_t most,
                      const std::function<void(std::string_view)>& piece) {
  PieceWriter out(most, piece);
  out += before;
  dump_value(value, out);
  out += after;
  out.finish();
}

std::string dump_json(const json& value) {
  std::string out;
  dump_json(value, out);
  return out;
}

bool is_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while ((p = ascii_end(p, end)) < end) {
    std::size_t len = utf8_len(p, static_cast<std::size_t>(end - p));
    if (len == 0) return false;
    p += len;
  }
  return true;
}

std::string valid_utf8(std::string text) {
  if (is_utf8(text)) return text;
  std::string out;
  append_valid_utf8(out, text.data(), text.data() + text.size());
  return out;
}

std::vector<std::string_view> utf8_pieces(std::string_view text, std::size_t most) {
  std::vector<std::string_view> out;
  while (text.size() > most) {
    std::size_t cut = most;
    // Back up over continuation bytes to the start of the sequence the cut
    // would split; a run of them longer than a sequence is not one, cut there.
    std::size_t back = 0;
    while (back < 3 && (static_cast<unsigned char>(text[cut - back]) & 0xC0) == 0x80) ++back;
    if (back < 3 || (static_cast<unsigned char>(text[cut - back]) & 0xC0) != 0x80) cut -= back;
    if (cut == 0) cut = most;
    out.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  if (!text.empty() || out.empty()) out.push_back(text);
  return out;
}

std::size_t json_string_size(std::string_view s) {
  std::size_t size = 2;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    const unsigned char* run = p;
    while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\') ++p;
    size += static_cast<std::size_t>(p - run);
    if (p >= end) break;
    unsigned char c = *p;
    if (c >= 0x80) {
      std::size_t len = utf8_len(p, static_cast<std::size_t>(end - p));
      size += len == 0 ? 3 : len;  // a byte that starts no sequence becomes U+FFFD
      p += len == 0 ? 1 : len;
      continue;
    }
    ++p;
    bool short_escape = c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t' || c == '\b' || c == '\f';
    size += short_escape ? 2 : 6;
  }
  return size;
}

}  // namespace shell
