// The dialog commands' arguments: what is accepted, the texts of what is
// refused (before any dialog opens) and the patterns the filters become.
#include "components/dialog/dialog_options.hpp"

#include <fnmatch.h>
#include <gtest/gtest.h>

namespace {

using shell::json;
using shell::Payload;

// Every reader call gets the command name, because the refusal texts quote it back; the prefixes
// expected below contain this same string.
constexpr const char* kOpen = "plugin:dialog|open";

// The last argument of `read_file_options` tells an open dialog (true) from a save dialog (false).
// Accepted options come back in a result that must be tested with `ok()` before its fields are
// read.
TEST(DialogOptions, ReadsTheOpenAndSaveOptions) {
  auto o = dialog::read_file_options(
      Payload::of({{"options",
                    {{"multiple", true},
                     {"title", "Импорт"},
                     {"defaultPath", "/home/u"},
                     {"filters", {{{"name", "Таблицы"}, {"extensions", {"xlsx", ".CSV", "*"}}}}}}}}),
      kOpen, true);
  // ASSERT rather than EXPECT: the lines below read through `o->`, which needs a value to be
  // there.
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_TRUE(o->multiple);
  EXPECT_FALSE(o->directory);
  EXPECT_EQ(o->title, "Импорт");
  EXPECT_EQ(o->default_path, "/home/u");
  ASSERT_EQ(o->filters.size(), 1u);
  EXPECT_EQ(o->filters[0].name, "Таблицы");
  // One leading dot is dropped and the letter case is kept, so ".CSV" becomes "CSV"; a lone "*"
  // passes unchanged as the pattern for every file.
  EXPECT_EQ(o->filters[0].extensions, (std::vector<std::string>{"xlsx", "CSV", "*"}));

  // A missing `options` key, a null one and an empty map all mean the defaults: no filters and a
  // single choice.
  for (json args : {json::object(), json{{"options", nullptr}}, json{{"options", json::object()}}}) {
    auto d = dialog::read_file_options(Payload::of(args), kOpen, true);
    ASSERT_TRUE(d.ok()) << args;
    EXPECT_TRUE(d->filters.empty());
    EXPECT_FALSE(d->multiple);
  }
  // Open-only switches mean nothing to a save dialog.
  auto s = dialog::read_file_options(Payload::of({{"options", {{"multiple", "yes"}}}}), "plugin:dialog|save", false);
  // The string "yes" is no boolean, yet it passes here because the save form does not check
  // `multiple`; the open form refuses a wrong type there, as the `"multiple": 1` case below shows.
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->accept_label, "");  // the toolkit's own buttons

  auto labelled =
      dialog::read_file_options(Payload::of({{"options", {{"acceptLabel", "Сохранить"}, {"cancelLabel", "Отмена"}}}}),
                                "plugin:dialog|save", false);
  ASSERT_TRUE(labelled.ok()) << labelled.error();
  EXPECT_EQ(labelled->accept_label, "Сохранить");
  EXPECT_EQ(labelled->cancel_label, "Отмена");
}

// Each refusal is compared as a whole text, so a change of wording in the reader has to be made
// here too. Filters are numbered from zero: when the second of two is at fault, the text says
// `filter 1 "B"`. The filter's name is quoted once it has been read, which is why the case without
// a name has only the number.
TEST(DialogOptions, RefusesBadOptionsWithTheirReason) {
  const std::string pre = "invalid args `options` for command `plugin:dialog|open`: ";
  struct Case {
    const char* args;
    std::string error;
  } cases[] = {
      {R"({"options": "x"})", pre + "invalid type: string \"x\", expected a map"},
      {R"({"options": {"filters": "json"}})",
       pre + "`filters`: invalid type: string \"json\", expected a sequence of {name, extensions}"},
      {R"({"options": {"filters": [{"name": "JSON", "extensions": []}]}})",
       pre + "filter 0 \"JSON\" has no extensions: it would match no file"},
      {R"({"options": {"filters": [{"extensions": ["json"]}]}})", pre + "filter 0: `name` must be a string"},
      {R"({"options": {"filters": [{"name": "A", "extensions": "json"}]}})",
       pre + "filter 0 \"A\": `extensions` must be a sequence of strings"},
      {R"({"options": {"filters": [{"name": "A", "extensions": ["json"]}, {"name": "B", "extensions": [""]}]}})",
       pre + "filter 1 \"B\": not a file extension: \"\""},
      {R"({"options": {"filters": [{"name": "A", "extensions": ["../x"]}]}})",
       pre + "filter 0 \"A\": not a file extension: \"../x\""},
      {R"({"options": {"filters": [{"name": "A", "extensions": ["j*"]}]}})",
       pre + "filter 0 \"A\": not a file extension: \"j*\""},
      {R"({"options": {"filters": [{"name": "A", "extensions": [3]}]}})",
       pre + "filter 0 \"A\": invalid type: integer `3`, expected an extension string"},
      {R"({"options": {"filters": [7]}})",
       pre + "filter 0: invalid type: integer `7`, expected a map with `name` and `extensions`"},
      {R"({"options": {"multiple": 1}})", pre + "`multiple`: invalid type: integer `1`, expected a boolean"},
      {R"({"options": {"title": false}})", pre + "`title`: invalid type: boolean `false`, expected a string"},
      {R"({"options": {"acceptLabel": 1}})", pre + "`acceptLabel`: invalid type: integer `1`, expected a string"},
  };
  // The arguments are kept as JSON text and parsed here, so a failing case prints exactly what was
  // sent.
  for (const auto& c : cases) {
    auto r = dialog::read_file_options(Payload::of(json::parse(c.args)), kOpen, true);
    ASSERT_FALSE(r.ok()) << c.args;
    EXPECT_EQ(r.error(), c.error) << c.args;
  }
  // A payload of raw bytes has no `options` key to look up, so it is refused as a whole; only a
  // part of the text is checked.
  auto bytes = dialog::read_file_options(Payload::of_bytes("x"), kOpen, true);
  ASSERT_FALSE(bytes.ok());
  EXPECT_NE(bytes.error().find("bytes payload"), std::string::npos);
}

// Message arguments sit at the top level of the payload, not under `options`, so each refusal
// names the key at fault: `message` in the first two cases and `kind` in the last.
TEST(DialogOptions, MessageArguments) {
  const std::string cmd = "plugin:dialog|message";
  auto m = dialog::read_message_options(Payload::of({{"message", "Готово"}, {"title", "T"}, {"kind", "warning"}}), cmd);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->message, "Готово");
  EXPECT_EQ(m->title, "T");
  EXPECT_EQ(m->kind, dialog::MessageKind::Warning);
  // Without a `kind` the message counts as Info; an unknown one is refused instead of falling back
  // to it.
  EXPECT_EQ(dialog::read_message_options(Payload::of({{"message", "x"}}), cmd)->kind, dialog::MessageKind::Info);
  struct Case {
    json args;
    std::string error;
  } cases[] = {
      {json::object(),
       "invalid args `message` for command `plugin:dialog|message`: command plugin:dialog|message missing required key message"},
      {{{"message", 1}},
       "invalid args `message` for command `plugin:dialog|message`: invalid type: integer `1`, expected a string"},
      {{{"message", "x"}, {"kind", "fatal"}},
       "invalid args `kind` for command `plugin:dialog|message`: unknown variant `fatal`, expected one of `info`, `warning`, `error`"},
  };
  for (const auto& c : cases) EXPECT_EQ(dialog::read_message_options(Payload::of(c.args), cmd).error(), c.error);
}

// The pattern is tried with `fnmatch` and no flags, which compares letters exactly, so the pattern
// itself has to accept both cases. "json" must not match a file named "json", since the dot is
// required, nor "backup.jsonl", since the extension has to end the name. "*" matches names without
// a dot as well.
TEST(DialogOptions, ExtensionPatternsIgnoreLetterCase) {
  struct Case {
    const char* extension;
    const char* name;
    bool matches;
  } cases[] = {
      {"json", "backup.json", true},   {"json", "BACKUP.JSON", true}, {"json", "backup.Json", true},
      {"json", "backup.jsonl", false}, {"json", "json", false},       {"ics", "a.b.ics", true},
      {"tar.gz", "x.TAR.GZ", true},    {"7z", "x.7Z", true},          {"*", "anything", true},
  };
  for (const auto& c : cases) {
    std::string pattern = dialog::extension_pattern(c.extension);
    // `fnmatch` returns 0 for a match, hence the comparison before it is held against `matches`.
    EXPECT_EQ(fnmatch(pattern.c_str(), c.name, 0) == 0, c.matches) << pattern << " " << c.name;
  }
}

}  // namespace

// Texts up to what a dialog shows pass, counted in characters (Cyrillic is
// two bytes each); one more is refused with the reason.
TEST(DialogOptions, TextsAreBoundedToWhatADialogShows) {
  // `n` counts units, not bytes: `repeat("ё", 4096)` is 4096 characters in 8192 bytes, so a limit
  // measured in bytes would refuse it.
  auto repeat = [](std::string_view unit, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += unit;
    return s;
  };
  const std::string open_pre = "invalid args `options` for command `plugin:dialog|open`: ";
  auto file = [&](json options) { return dialog::read_file_options(Payload::of({{"options", options}}), kOpen, true); };
  // These limits come from the reader's own constants and follow a change there; the numbers 64,
  // 256 and 4096 further down are written out and do not.
  struct Case {
    const char* key;
    std::size_t most;
  } fields[] = {{"title", dialog::kMaxTitleChars},
                {"acceptLabel", dialog::kMaxLabelChars},
                {"cancelLabel", dialog::kMaxLabelChars}};
  // Both sides of each limit are tried: exactly `most` characters pass, and `most + 1` are refused
  // with the limit in the text.
  for (const auto& f : fields) {
    EXPECT_TRUE(file({{f.key, repeat("ж", f.most)}}).ok()) << f.key;
    auto r = file({{f.key, repeat("ж", f.most + 1)}});
    ASSERT_FALSE(r.ok()) << f.key;
    EXPECT_EQ(r.error(), open_pre + "`" + f.key + "` is longer than " + std::to_string(f.most) +
                             " characters, more than a dialog can show");
  }
  // The name is one character over the limit. The refusal gives only the filter's number and does
  // not repeat the long name.
  auto long_name = file({{"filters", {{{"name", repeat("x", 65)}, {"extensions", {"json"}}}}}});
  EXPECT_EQ(long_name.error(), open_pre + "filter 0: `name` is longer than 64 characters, more than a dialog can show");
  // Each of the 65 filters is valid by itself, so only their count can be the reason for the
  // refusal.
  json many = json::array();
  for (int i = 0; i < 65; ++i) many.push_back({{"name", "F"}, {"extensions", {"x"}}});
  EXPECT_EQ(file({{"filters", many}}).error(), open_pre + "`filters`: more than 64 filters");
  // With its slash the path is 4097 characters long; that it is refused is checked, not the text.
  EXPECT_FALSE(file({{"defaultPath", "/" + repeat("a", 4096)}}).ok());

  const std::string cmd = "plugin:dialog|message";
  EXPECT_TRUE(dialog::read_message_options(Payload::of({{"message", repeat("ё", 4096)}}), cmd).ok());
  EXPECT_EQ(dialog::read_message_options(Payload::of({{"message", repeat("ё", 4097)}}), cmd).error(),
            "invalid args `message` for command `plugin:dialog|message`: `message` is longer than 4096 characters, "
            "more than a dialog can show");
  // `16 << 20` is 16,777,216 characters. The whole error is compared, so a huge title must not be
  // copied into it.
  EXPECT_EQ(
      dialog::read_message_options(Payload::of({{"message", "x"}, {"title", repeat("t", 16 << 20)}}), cmd).error(),
      "invalid args `title` for command `plugin:dialog|message`: `title` is longer than 256 characters, more "
      "than a dialog can show");

  // A text of exactly three characters stays as it is. A longer one keeps its first three and
  // gains an ellipsis, so the result may be one character longer than the number given.
  EXPECT_EQ(dialog::shown_text("абв", 3), "абв");
  EXPECT_EQ(dialog::shown_text("абвг", 3), "абв…");
}
