/*
 * Pins down how command arguments are read from a JSON payload and how a launch's command line is
 * classified. The payload tests wrap a JSON value or raw bytes, call one typed reader and compare
 * either the value or the exact error text, which names the argument, the command and the cause.
 * The launch test runs a table of argument lists through one function and checks the kind and the
 * option reported. The tests share no state, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include "shell/args.hpp"

using shell::json;
using shell::Payload;

namespace {

TEST(Args, ReadsByKeyAndTypeWithTheStandardTexts) {
  // Rows differ only in the payload, since key and command are fixed. An array or a null payload
  // gives the same error as an empty object: values are found by key, never by position, so the
  // date inside the array isn't picked up.
  struct Case {
    json args;
    const char* expected;  // nullptr: read succeeds
  } cases[] = {
      {json{{"date", "2026-01-01"}}, nullptr},
      {json{{"other", 1}, {"date", "x"}}, nullptr},
      {json::object(),
       "invalid args `date` for command `write_backup`: command write_backup missing required key date"},
      {json::array({"2026-01-01"}),
       "invalid args `date` for command `write_backup`: command write_backup missing required key date"},
      {json(nullptr), "invalid args `date` for command `write_backup`: command write_backup missing required key date"},
      {json{{"date", 5}},
       "invalid args `date` for command `write_backup`: invalid type: integer `5`, expected a string"},
      {json{{"date", -5}},
       "invalid args `date` for command `write_backup`: invalid type: integer `-5`, expected a string"},
      {json{{"date", 1.5}},
       "invalid args `date` for command `write_backup`: invalid type: floating point `1.5`, expected a string"},
      {json{{"date", true}},
       "invalid args `date` for command `write_backup`: invalid type: boolean `true`, expected a string"},
      {json{{"date", nullptr}},
       "invalid args `date` for command `write_backup`: invalid type: null, expected a string"},
      {json{{"date", json::array()}},
       "invalid args `date` for command `write_backup`: invalid type: sequence, expected a string"},
      {json{{"date", json::object()}},
       "invalid args `date` for command `write_backup`: invalid type: map, expected a string"},
  };
  for (const Case& c : cases) {
    auto r = shell::read_string(Payload::of(c.args), "date", "write_backup");
    // ASSERT stops the test before error() is read from a result that succeeded. The dumped
    // payload tells which row failed.
    if (c.expected) {
      ASSERT_FALSE(r.ok()) << c.args.dump();
      EXPECT_EQ(r.error(), c.expected) << c.args.dump();
    } else {
      EXPECT_TRUE(r.ok()) << c.args.dump();
    }
  }
}

TEST(Args, BooleansRefuseTheirTextForm) {
  // The text "true" is not converted: a boolean argument must be a JSON boolean, and the error
  // quotes the text it got.
  auto r = shell::read_bool(Payload::of(json{{"visible", "true"}}), "visible", "toast_visible");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(),
            "invalid args `visible` for command `toast_visible`: invalid type: string \"true\", expected a boolean");
  EXPECT_TRUE(*shell::read_bool(Payload::of(json{{"visible", true}}), "visible", "toast_visible"));
}

TEST(Args, AnyValueAcceptsNullButNotAMissingKey) {
  // A key holding null counts as present here, whereas read_string refuses null and
  // read_opt_string treats it as absent.
  auto null_toast = shell::read_any(Payload::of(json{{"toast", nullptr}}), "toast", "show_toast");
  ASSERT_TRUE(null_toast.ok());
  EXPECT_TRUE(null_toast->is_null());
  EXPECT_FALSE(shell::read_any(Payload::of(json::object()), "toast", "show_toast").ok());
}

TEST(Args, BytesPayloadIsNotArguments) {
  // Raw bytes have no keys to search, so the error names the payload kind instead of reporting a
  // missing key.
  auto r = shell::read_string(Payload::of_bytes("abc"), "name", "read_backup");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(),
            "invalid args `name` for command `read_backup`: command read_backup expected a value for key name but the "
            "IPC call used a bytes payload");
}

// The first row is 1 + 40 * 2 = 81 bytes. After the leading one-byte letter, the 32nd Cyrillic
// letter takes bytes 63 and 64, so a cut after 64 bytes would split it. The text is cut back to 63
// bytes, that is "a" and 31 letters, and the ellipsis follows. In the second row each of the two
// bad bytes becomes its own U+FFFD (EF BF BD).
TEST(Args, CyrillicTextIsCutBetweenLettersAndBadTextNeverThrows) {
  std::string a40;
  for (int i = 0; i < 40; ++i) a40 += "а";  // two bytes each: byte 64 falls inside a letter
  std::string a31;
  for (int i = 0; i < 31; ++i) a31 += "а";
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"a" + a40, "\"a" + a31 + "…\""}, {"x\xFF\xC3", "\"x\xEF\xBF\xBD\xEF\xBF\xBD\""},  // not UTF-8 at all
  };
  for (const Case& c : cases) {
    auto r = shell::read_bool(Payload::of(json{{"visible", c.text}}), "visible", "toast_visible");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "invalid args `visible` for command `toast_visible`: invalid type: string " + c.shown +
                             ", expected a boolean");
    // dump() throws on a string that isn't valid UTF-8, so this fails if half a letter or a raw
    // bad byte gets into the message.
    EXPECT_NO_THROW((void)json(r.error()).dump());
  }
}

TEST(Args, HugeTextsAreCutInTheMessage) {
  // 1 << 20 is 1,048,576 bytes; the message must stay under 200 with its fixed wording included,
  // so its size can't follow the input's.
  std::string huge(1 << 20, 'x');
  auto r = shell::read_bool(Payload::of(json{{"v", huge}}), "v", "c");
  ASSERT_FALSE(r.ok());
  EXPECT_LT(r.error().size(), 200u);
}

TEST(Args, OptionalArgumentsFallBackOnlyWhenAbsentOrNull) {
  EXPECT_EQ(*shell::read_opt_string(Payload::of(json::object()), "label", "c", "main"), "main");
  EXPECT_EQ(*shell::read_opt_string(Payload::of(json{{"label", nullptr}}), "label", "c", "main"), "main");
  EXPECT_EQ(*shell::read_opt_string(Payload::of(json{{"label", "toast"}}), "label", "c", "main"), "toast");
  // A value of the wrong type is an error, not a reason to use the fallback, so a caller's mistake
  // isn't hidden behind "main".
  EXPECT_FALSE(shell::read_opt_string(Payload::of(json{{"label", 3}}), "label", "c", "main").ok());
}

// The first element is skipped whatever it holds, and an empty list is a plain run. After it,
// --hidden and words without a leading dash are passed over, and the first other option settles
// the result: --help before --bogus is Help, the reverse is Unknown. Names must match whole, so
// --version=1 and -version are both Unknown.
TEST(ProcessArgs, TheFirstOptionAfterTheProgramPathDecidesWhatALaunchAsksFor) {
  using K = shell::LaunchRequest::Kind;
  struct Case {
    std::vector<std::string> args;
    K kind;
    // Filled only for Unknown, with the option exactly as typed; the other kinds leave it empty.
    std::string option;
  } cases[] = {
      {{"/usr/bin/trelvik"}, K::Run, ""},
      {{}, K::Run, ""},
      {{"/usr/bin/trelvik", "--hidden"}, K::Run, ""},
      {{"/usr/bin/trelvik", "ä b"}, K::Run, ""},  // not an option: handed on by a restart
      {{"--version"}, K::Run, ""},                // the program path itself
      {{"-x"}, K::Run, ""},
      {{"/usr/bin/trelvik", "--version"}, K::Version, ""},
      {{"/usr/bin/trelvik", "--hidden", "--version"}, K::Version, ""},
      {{"/usr/bin/trelvik", "--help"}, K::Help, ""},
      {{"/usr/bin/trelvik", "--help", "--bogus"}, K::Help, ""},
      {{"/usr/bin/trelvik", "--bogus", "--help"}, K::Unknown, "--bogus"},
      {{"/usr/bin/trelvik", "-version"}, K::Unknown, "-version"},
      {{"/usr/bin/trelvik", "--versions"}, K::Unknown, "--versions"},
      {{"/usr/bin/trelvik", "--version=1"}, K::Unknown, "--version=1"},
      {{"/usr/bin/trelvik", "--hidden=1"}, K::Unknown, "--hidden=1"},
      {{"/usr/bin/trelvik", "-hidden"}, K::Unknown, "-hidden"},
      {{"/usr/bin/trelvik", "-h"}, K::Unknown, "-h"},
      {{"/usr/bin/trelvik", "-"}, K::Unknown, "-"},
  };
  for (const Case& c : cases) {
    // Joined only to label a failure; the row with no arguments has an empty label.
    std::string shown;
    for (const auto& a : c.args) shown += " " + a;
    auto r = shell::read_launch_request(c.args);
    EXPECT_EQ(r.kind, c.kind) << shown;
    EXPECT_EQ(r.option, c.option) << shown;
  }
}

}  // namespace
