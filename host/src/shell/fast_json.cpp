#include "shell/fast_json.hpp"

#include <charconv>
#include <cmath>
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
  if (c == 0xE0 && s[1] < 0xA0) return 0;               // overlong
  if (c == 0xED && s[1] >= 0xA0) return 0;              // surrogates
  if (c == 0xF0 && s[1] < 0x90) return 0;               // overlong
  if (c == 0xF4 && s[1] >= 0x90) return 0;              // beyond U+10FFFF
  return len;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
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

// True when one of w's bytes is below 0x20, a quote or a backslash: what
// ends a run of a JSON string's own characters (bytes from 0x80 do not).
bool ends_string_run(std::uint64_t w) {
  auto zero_in = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  return ((w - 0x20 * kOnes) & ~w & kHighs) | zero_in(w ^ ('"' * kOnes)) | zero_in(w ^ ('\\' * kOnes));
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

class Parser {
 public:
  explicit Parser(std::string_view t) : p_(t.data()), end_(t.data() + t.size()) {}

  bool parse(json& out) {
    skip_ws();
    if (!value(out, 0)) return false;
    skip_ws();
    return p_ == end_;
  }

 private:
  static constexpr int kMaxDepth = 512;

  void skip_ws() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0)
      return false;
    p_ += word.size();
    return true;
  }

  bool value(json& out, int depth) {
    if (p_ >= end_ || depth > kMaxDepth) return false;
    switch (*p_) {
      case '{': return object(out, depth);
      case '[': return array(out, depth);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't': out = true; return literal("true");
      case 'f': out = false; return literal("false");
      case 'n': out = nullptr; return literal("null");
      default: return number(out);
    }
  }

  bool object(json& out, int depth) {
    ++p_;
    out = json::object();
    skip_ws();
    if (p_ < end_ && *p_ == '}') return ++p_, true;
    while (true) {
      skip_ws();
      std::string key;
      if (p_ >= end_ || *p_ != '"' || !string(key)) return false;
      skip_ws();
      if (p_ >= end_ || *p_ != ':') return false;
      ++p_;
      skip_ws();
      json v;
      if (!value(v, depth + 1)) return false;
      out[std::move(key)] = std::move(v);
      skip_ws();
      if (p_ >= end_) return false;
      if (*p_ == ',') { ++p_; continue; }
      if (*p_ == '}') return ++p_, true;
      return false;
    }
  }

  bool array(json& out, int depth) {
    ++p_;
    out = json::array();
    skip_ws();
    if (p_ < end_ && *p_ == ']') return ++p_, true;
    while (true) {
      skip_ws();
      json v;
      if (!value(v, depth + 1)) return false;
      out.push_back(std::move(v));
      skip_ws();
      if (p_ >= end_) return false;
      if (*p_ == ',') { ++p_; continue; }
      if (*p_ == ']') return ++p_, true;
      return false;
    }
  }

  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool hex4(unsigned& cp) {
    if (end_ - p_ < 4) return false;
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      int h = hex(p_[i]);
      if (h < 0) return false;
      cp = cp * 16 + static_cast<unsigned>(h);
    }
    p_ += 4;
    return true;
  }

  static void utf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  bool string(std::string& s) {
    ++p_;  // opening quote
    while (true) {
      const char* run = p_;
      bool wide = false;
      while (true) {
        const auto* u = reinterpret_cast<const unsigned char*>(p_);
        for (std::uint64_t w; end_ - p_ >= 8 && !ends_string_run(w = word_at(u)); p_ += 8, u += 8)
          wide |= (w & kHighs) != 0;
        if (p_ >= end_ || *p_ == '"' || *p_ == '\\' || *u < 0x20) break;
        wide |= *u >= 0x80;
        ++p_;
      }
      if (wide) append_valid_utf8(s, run, p_);
      else s.append(run, p_);
      if (p_ >= end_) return false;
      char c = *p_;
      if (c == '"') return ++p_, true;
      if (c != '\\') return false;  // a raw control character
      if (++p_ >= end_) return false;
      switch (*p_++) {
        case '"': s.push_back('"'); break;
        case '\\': s.push_back('\\'); break;
        case '/': s.push_back('/'); break;
        case 'b': s.push_back('\b'); break;
        case 'f': s.push_back('\f'); break;
        case 'n': s.push_back('\n'); break;
        case 'r': s.push_back('\r'); break;
        case 't': s.push_back('\t'); break;
        case 'u': {
          unsigned cp;
          if (!hex4(cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
            const char* next = p_;
            p_ += 2;
            unsigned lo;
            if (!hex4(lo)) return false;
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            } else {
              cp = 0xFFFD;
              p_ = next;  // the next escape is read on its own (it may be a lone surrogate too)
            }
          } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate
          }
          utf8(s, cp);
          break;
        }
        default: return false;
      }
    }
  }

  bool number(json& out) {
    const char* start = p_;
    if (p_ < end_ && *p_ == '-') ++p_;
    if (p_ >= end_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    } else {
      return false;
    }
    bool is_float = false;
    if (p_ < end_ && *p_ == '.') {
      is_float = true;
      ++p_;
      if (p_ >= end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      is_float = true;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ >= end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (!is_float) {
      if (*start == '-') {
        long long v;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) return out = v, true;
      } else {
        unsigned long long v;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) return out = v, true;
      }
    }
    // Floats, and integers too large for 64 bits, as doubles.
    std::string text(start, p_);
    char* endp = nullptr;
    double d = std::strtod(text.c_str(), &endp);
    if (!std::isfinite(d)) return false;
    out = d;
    return true;
  }

  const char* p_;
  const char* end_;
};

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
    unsigned cp = len == 2 ? (p[0] & 0x1F) << 6 | (p[1] & 0x3F)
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
  json out;
  Parser parser(text);
  if (!parser.parse(out)) return json(json::value_t::discarded);
  return out;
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

}  // namespace shell
