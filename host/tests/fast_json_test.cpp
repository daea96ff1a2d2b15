#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/fast_json.hpp"

using nlohmann::json;

namespace {

// The reader must agree with the reference reader on every valid text and
// refuse what it refuses.
TEST(FastJson, ParsesLikeTheReferenceReader) {
  const char* texts[] = {
      "null", "true", "false", "0", "-0", "12", "-12", "1.5", "-1.5e3", "1E-2", "18446744073709551615",
      "-9223372036854775808", "123456789012345678901234567890", "\"\"", "\"a\\\"b\\\\c\\/d\\n\\t\\r\\b\\f\"",
      "\"\\u0041\\u00e9\\u4e2d\"", "\"\\ud83d\\ude00\"", "\"Обучение — тест\"", "[]", "{}", " [ 1 , [2, {\"a\": []}] ] ",
      "{\"a\":1,\"b\":{\"c\":[true,false,null]},\"a\":2}", "{\"values\":[\"x\",1,2.5,null]}",
  };
  for (const char* t : texts) {
    json ours = shell::parse_json(t);
    ASSERT_FALSE(ours.is_discarded()) << t;
    EXPECT_EQ(ours, json::parse(t)) << t;
  }
}

TEST(FastJson, RefusesMalformedText) {
  const char* bad[] = {"", " ", "nul", "tru", "01", "1.", ".5", "-", "1e", "+1", "[1,]", "[1 2]", "{\"a\"1}",
                       "{\"a\":1,}", "{a:1}", "\"abc", "\"a\nb\"", "\"\\x\"", "\"\\u12\"", "[", "]", "{}x",
                       "1 2", "NaN", "Infinity", "1e999"};
  for (const char* t : bad) EXPECT_TRUE(shell::parse_json(t).is_discarded()) << t;
}

TEST(FastJson, DeepNestingIsRefusedNotACrash) {
  std::string deep(100000, '[');
  EXPECT_TRUE(shell::parse_json(deep).is_discarded());
}

TEST(FastJson, EveryParsedTextIsValidUtf8) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    const char* text;
    std::string want;
  } cases[] = {
      {"\"\\ud800x\"", r + "x"},
      {"\"\\udc00\"", r},
      {"\"\\ud800\\ud800\"", r + r},                       // the second is checked too
      {"\"\\ud800\\ud800\\udc00\"", r + "\xF0\x90\x80\x80"},  // then a valid pair
      {"\"\\ud800\\u0041\"", r + "A"},
      {"\"\\udc00\\ud800\"", r + r},
      {"\"a\xFF\xC3\"", "a" + r + r},                       // raw bytes that are not UTF-8
      {"\"\xED\xA0\x80\"", r + r + r},                       // a surrogate written out raw
      {"\"Быстро\"", "Быстро"},
  };
  for (const Case& c : cases) {
    json v = shell::parse_json(c.text);
    ASSERT_TRUE(v.is_string()) << c.text;
    EXPECT_EQ(v.get<std::string>(), c.want) << c.text;
    EXPECT_NO_THROW((void)v.dump()) << c.text;  // the strict writer accepts it
  }
}

TEST(FastJson, WritesWhatTheReferenceReaderReadsBack) {
  json values[] = {
      json::parse(R"({"a":[1,-2,3.25,true,false,null],"b":"x\"y\\z\n\u0001","c":{},"d":[],"e":"Обучение 😀"})"),
      json(std::string(100000, 'x')),
      json(18446744073709551615ULL),
      json(-9223372036854775807LL - 1),
  };
  for (const json& v : values) EXPECT_EQ(json::parse(shell::dump_json(v)), v);
}

TEST(FastJson, InvalidUtf8IsReplacedOnOutput) {
  std::string s = "a\xFF" "b\xC3";  // a stray byte and a cut sequence
  EXPECT_EQ(shell::dump_json(json(s)), "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"");
}

// Long texts cross to the page in pieces, each converted on its own: a cut
// inside a UTF-8 sequence would turn both halves into replacement characters.
TEST(FastJson, PiecesNeverCutACharacter) {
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

// An answer is written straight into pieces: together they are the text
// written whole, and none is longer than asked or starts inside a character.
TEST(FastJson, WritesInPiecesWhatItWritesWhole) {
  json rows = json::array();
  for (int i = 0; i < 300; ++i) rows.push_back(json{{"id", i}, {"t", "жx€😀\"\n" + std::string(i % 7, 'a')}});
  json values[] = {json(nullptr), json(""), json(std::string(1000, 'y') + "ёжик"), rows};
  for (const json& v : values) {
    for (std::size_t most : {4u, 5u, 7u, 64u}) {
      std::string joined;
      std::size_t count = 0;
      shell::dump_json_pieces("{\"ok\":", v, "}", most, [&](std::string_view p) {
        EXPECT_LE(p.size(), most);
        if (!p.empty()) EXPECT_NE(static_cast<unsigned char>(p[0]) & 0xC0, 0x80) << "a piece starts inside a character";
        joined += p;
        ++count;
      });
      EXPECT_EQ(joined, "{\"ok\":" + shell::dump_json(v) + "}") << most;
      EXPECT_GE(count, joined.size() / most) << most;
    }
  }
}

// Rows written as JSON text reach the page in pieces; a piece that is mostly
// ASCII carries its other characters as escapes, one mostly of others as it is.
TEST(FastJson, JsonTextPiecesReadBackAsTheTextAndStayNarrowWhereThatIsSmaller) {
  std::string latin, cyrillic;
  for (int i = 0; i < 200; ++i) latin += "[\"bench-e" + std::to_string(i) + "\",\"Событие 😀\",\"2026-12-01T09:00\"],";
  for (int i = 0; i < 200; ++i) cyrillic += "\"Купить хлеб и молоко, позвонить маме\",";
  struct Case {
    std::string text;
    bool narrow;  // every piece without a byte beyond ASCII
  } cases[] = {
      {"[" + latin + "1]", true},
      {"[" + cyrillic + "1]", false},
      {"[\"ж\",\"abcdefgh\"]", true},
      {"[\"жжжж\"]", false},
      {"[\"a\\u0436\\\"\\n\",2]", true},  // escapes written before stay as they are
      {"[]", true},
  };
  for (const Case& c : cases) {
    for (std::size_t most : {5u, 64u, 4096u}) {
      std::string joined;
      bool narrow = true;
      // Parts of any length, as rows end wherever they end (never inside a character).
      std::vector<std::string> parts;
      for (std::string_view p : shell::utf8_pieces(c.text, 37)) parts.emplace_back(p);
      shell::json_text_pieces("{\"ok\":", shell::json_text(parts), "}", most, [&](std::string_view p) {
        for (unsigned char b : p) narrow = narrow && b < 0x80;
        joined += p;
      });
      json want = json::parse("{\"ok\":" + c.text + "}");
      EXPECT_EQ(json::parse(joined), want) << most << " " << c.text.substr(0, 40);
      if (most == 4096) EXPECT_EQ(narrow, c.narrow) << most << " " << c.text.substr(0, 40);
      if (!c.narrow) EXPECT_EQ(joined, "{\"ok\":" + c.text + "}");
    }
  }
}

// A long text answer goes to the page as it is only when it is UTF-8.
TEST(FastJson, TellsUtf8FromOtherBytes) {
  for (const char* t : {"", "plain", "ж€😀", "a\xF4\x8F\xBF\xBF"}) EXPECT_TRUE(shell::is_utf8(t)) << t;
  for (const char* t : {"a\xFF", "\xC3", "\xE2\x82", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80", "\x80"})
    EXPECT_FALSE(shell::is_utf8(t)) << t;
}

}  // namespace
