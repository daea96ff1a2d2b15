// Argument reading of every application command and of the readers the
// components use: any payload is read or refused with a text, never a crash,
// and every refusal is valid UTF-8 (it becomes the page's error message).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "lib/commands.hpp"
#include "shell/args.hpp"
#include "shell/utf8_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the command; the rest is the call's JSON.
  const auto& table = trelvik::command_table();
  const auto& def = table[data[0] % table.size()];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  nlohmann::json value = shell::parse_json(text);
  if (value.is_discarded()) return 0;
  shell::Payload payload = shell::Payload::of(value);

  auto r = trelvik::read_args(def, payload);
  if (r) FUZZ_CHECK(r->size() == def.args.size());
  else FUZZ_CHECK(valid_utf8(r.error()) && r.error().starts_with("invalid args"));

  const std::string_view command = def.name;
  for (std::string_view key : {"a", "path", "visible", "date", "content", "handler"}) {
    auto s = shell::read_string(payload, key, command);
    if (!s) FUZZ_CHECK(valid_utf8(s.error()));
    auto b = shell::read_bool(payload, key, command);
    if (!b) FUZZ_CHECK(valid_utf8(b.error()));
    auto i = shell::read_int(payload, key, command);
    if (!i) FUZZ_CHECK(valid_utf8(i.error()));
    auto n = shell::read_number(payload, key, command);
    if (!n) FUZZ_CHECK(valid_utf8(n.error()));
    auto o = shell::read_opt_string(payload, key, command, "x");
    if (!o) FUZZ_CHECK(valid_utf8(o.error()));
  }
  // The error text names what was found: it must be writable as JSON too.
  std::string message = shell::invalid_type_message(value, "a string");
  FUZZ_CHECK(valid_utf8(message));
  (void)shell::dump_json(nlohmann::json(message));
  return 0;
}
