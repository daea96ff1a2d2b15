#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/utf8_json.hpp"

using nlohmann::json;

namespace {

// The reader must agree with the reference reader on every valid text and
// refuse what it refuses.
TEST(Utf8Json, ParsesLikeTheReferenceReader) {
  const char* texts[] = {
      "null",
      "true",
      "false",
      "0",
      "-0",
      "12",
      "-12",
      "1.5",
      "-1.5e3",
      "1E-2",
      "18446744073709551615",
      "-9223372036854775808",
      "123456789012345678901234567890",
      "\"\"",
      "\"a\\\"b\\\\c\\/d\\n\\t\\r\\b\\f\"",
      "\"\\u0041\\u00e9\\u4e2d\"",
      "\"\\ud83d\\ude00\"",
      "\"Обучение — тест\"",
      "[]",
      "{}",
      " [ 1 , [2, {\"a\": []}] ] ",
      "{\"a\":1,\"b\":{\"c\":[true,false,null]},\"a\":2}",
      "{\"values\":[\"x\",1,2.5,null]}",
  };
  for (const char* t : texts) {
    json ours = shell::parse_json(t);
    ASSERT_FALSE(ours.is_discarded()) << t;
    EXPECT_EQ(ours, json::parse(t)) << t;
  }
}

TEST(Utf8Json, RefusesMalformedText) {
  const char* bad[] = {"",      " ",     "nul",      "tru",      "01",        "1.",       ".5",
                       "-",     "1e",    "+1",       "[1,]",     "[1 2]",     "{\"a\"1}", "{\"a\":1,}",
                       "{a:1}", "\"abc", "\"a\nb\"", "\"\\x\"",  "\"\\u12\"", "[",        "]",
                       "{}x",   "1 2",   "NaN",      "Infinity", "1e999"};
  for (const char* t : bad) EXPECT_TRUE(shell::parse_json(t).is_discarded()) << t;
}

TEST(Utf8Json, DeepNestingIsRefusedNotACrash) {
  std::string deep(100000, '[');
  EXPECT_TRUE(shell::parse_json(deep).is_discarded());
  // Well formed too: what is read is walked by recursion (the writers, the
  // handlers), so a value deeper than the limit is refused as a whole.
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(shell::parse_json(nested(100000)).is_discarded());
  EXPECT_TRUE(shell::parse_json("{\"a\":" + nested(512) + "}").is_discarded());
  json at_limit = shell::parse_json(nested(512));
  ASSERT_FALSE(at_limit.is_discarded());
  EXPECT_EQ(shell::dump_json(at_limit), nested(512));
}

TEST(Utf8Json, EveryParsedTextIsValidUtf8) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    const char* text;
    std::string want;
  } cases[] = {
      {"\"\\ud800x\"", r + "x"},
      {"\"\\udc00\"", r},
      {"\"\\ud800\\ud800\"", r + r},                          // the second is checked too
      {"\"\\ud800\\ud800\\udc00\"", r + "\xF0\x90\x80\x80"},  // then a valid pair
      {"\"\\ud800\\u0041\"", r + "A"},
      {"\"\\udc00\\ud800\"", r + r},
      {"\"a\xFF\xC3\"", "a" + r + r},   // raw bytes that are not UTF-8
      {"\"\xED\xA0\x80\"", r + r + r},  // a surrogate written out raw
      {"\"\\\\ud800\"", "\\ud800"},     // an escaped backslash, then letters
      {"\"\\\\\\ud800\"", "\\" + r},    // an escaped backslash, then a lone surrogate
      {"\"Быстро\"", "Быстро"},
  };
  for (const Case& c : cases) {
    json v = shell::parse_json(c.text);
    ASSERT_TRUE(v.is_string()) << c.text;
    EXPECT_EQ(v.get<std::string>(), c.want) << c.text;
    EXPECT_NO_THROW((void)v.dump()) << c.text;  // the strict writer accepts it
  }
}

// Long runs are read eight bytes at a time: whatever ends a run or needs a
// look of its own is found at every place in a word.
TEST(Utf8Json, RunsEndWhereverTheirEndFalls) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string raw, read;  // as written inside the string, and as read
  } cases[] = {{"\\\"", "\""}, {"\\n", "\n"}, {"\\\\", "\\"}, {"ж", "ж"}, {"\xFF", r}, {" ~\x7F", " ~\x7F"}, {"", ""}};
  for (std::size_t at = 0; at < 18; ++at) {
    const std::string before(at, 'a'), after(23 - at % 8, 'b');
    for (const Case& c : cases) {
      json v = shell::parse_json("\"" + before + c.raw + after + "\"");
      ASSERT_TRUE(v.is_string()) << at << " " << c.raw;
      EXPECT_EQ(v.get<std::string>(), before + c.read + after) << at << " " << c.raw;
    }
    EXPECT_TRUE(shell::parse_json("\"" + before + "\x01" + after + "\"").is_discarded())
        << at;                                                           // a raw control character
    EXPECT_TRUE(shell::parse_json("\"" + before).is_discarded()) << at;  // no closing quote
    EXPECT_FALSE(shell::is_utf8(before + "\xC3" + after)) << at;
    EXPECT_TRUE(shell::is_utf8(before + "\xC3\xA9" + after)) << at;
  }
}

TEST(Utf8Json, WritesWhatTheReferenceReaderReadsBack) {
  json values[] = {
      json::parse(R"({"a":[1,-2,3.25,true,false,null],"b":"x\"y\\z\n\u0001","c":{},"d":[],"e":"Обучение 😀"})"),
      json(std::string(100000, 'x')),
      json(18446744073709551615ULL),
      json(-9223372036854775807LL - 1),
  };
  for (const json& v : values) EXPECT_EQ(json::parse(shell::dump_json(v)), v);
}

TEST(Utf8Json, InvalidUtf8IsReplacedOnOutput) {
  std::string s =
      "a\xFF"
      "b\xC3";  // a stray byte and a cut sequence
  EXPECT_EQ(shell::dump_json(json(s)),
            "\"a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\"");
}

// Long texts cross to the page in pieces, each converted on its own: a cut
// inside a UTF-8 sequence would turn both halves into replacement characters.
TEST(Utf8Json, PiecesNeverCutACharacter) {
  struct Case {
    std::string text;
    std::size_t most;
    std::vector<std::string> want;
  } cases[] = {
      {"", 4, {""}},
      {"abcd", 4, {"abcd"}},
      {"abcde", 4, {"abcd", "e"}},
      {"abcж", 4, {"abc", "ж"}},
      {"a€", 4, {"a€"}},
      {"ab€", 4, {"ab", "€"}},
      {"a😀", 4, {"a", "😀"}},
      {"😀😀x", 4, {"😀", "😀", "x"}},
      // Not UTF-8: a run of continuation bytes is cut where it stands.
      {"\x80\x80\x80\x80\x80\x80", 4, {"\x80\x80\x80\x80", "\x80\x80"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (std::string_view p : shell::utf8_pieces(c.text, c.most)) got.emplace_back(p);
    EXPECT_EQ(got, c.want) << c.text;
  }
  // A long mixed text: every piece within the bound, together the text again.
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "жx€😀";
  std::string joined;
  for (std::string_view p : shell::utf8_pieces(text, 1000)) {
    EXPECT_LE(p.size(), 1000u);
    EXPECT_NE(static_cast<unsigned char>(p[0]) & 0xC0, 0x80) << "a piece starts inside a character";
    joined += p;
  }
  EXPECT_EQ(joined, text);
}

// An answer is written straight into pieces: together they read back as the
// value, and none starts inside a character. A piece mostly of ASCII carries
// its other characters as escapes (a little longer then); one mostly of other
// characters, or of ASCII alone, is the text written whole as it is.
TEST(Utf8Json, WritesInPiecesWhatItWritesWhole) {
  json rows = json::array();
  for (int i = 0; i < 300; ++i) rows.push_back(json{{"id", i}, {"t", "жx€😀\"\n" + std::string(i % 7, 'a')}});
  json titles = json::array();  // rows as the store loads them: ASCII but for a Cyrillic title
  for (int i = 0; i < 300; ++i)
    titles.push_back(json::array({"bench-e" + std::to_string(i), "Событие 😀", "2026-12-01T09:00"}));
  json cyrillic = json::array();
  for (int i = 0; i < 100; ++i) cyrillic.push_back("Купить хлеб и молоко, позвонить маме");
  struct Case {
    json value;
    bool narrow;  // no piece (of 4096 bytes) with a byte beyond ASCII
  } cases[] = {{json(nullptr), true}, {json(""), true}, {json(std::string(1000, 'y') + "ёжик"), true},
               {rows, true},          {titles, true},   {cyrillic, false}};
  for (const Case& c : cases) {
    for (std::size_t most : {4u, 5u, 7u, 64u, 4096u}) {
      std::string joined;
      std::size_t count = 0;
      bool narrow = true;
      shell::dump_json_pieces("{\"ok\":", c.value, "}", most, [&](std::string_view p) {
        EXPECT_LE(p.size(), most * 5 / 2);
        if (!p.empty()) {
          EXPECT_NE(static_cast<unsigned char>(p[0]) & 0xC0, 0x80) << "a piece starts inside a character";
        }
        for (unsigned char b : p) narrow = narrow && b < 0x80;
        joined += p;
        ++count;
      });
      std::string whole = "{\"ok\":" + shell::dump_json(c.value) + "}";
      EXPECT_TRUE(json::parse(joined) == json::parse(whole)) << most;
      if (most == 4096) {
        EXPECT_EQ(narrow, c.narrow) << c.value.dump().substr(0, 40);
        if (!c.narrow) { EXPECT_TRUE(joined == whole) << c.value.dump().substr(0, 40); }
      }
      EXPECT_GE(count, whole.size() / most) << most;
    }
  }
}

// A long text answer goes to the page as it is only when it is UTF-8.
TEST(Utf8Json, TellsUtf8FromOtherBytes) {
  for (const char* t : {"", "plain", "ж€😀", "a\xF4\x8F\xBF\xBF"}) EXPECT_TRUE(shell::is_utf8(t)) << t;
  for (const char* t : {"a\xFF", "\xC3", "\xE2\x82", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80", "\x80"})
    EXPECT_FALSE(shell::is_utf8(t)) << t;
}

}  // namespace
