// The IPC path's JSON reader and writer: any text either fails to parse or
// gives a value whose written form is valid UTF-8 and reads back the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "shell/utf8_json.hpp"

namespace {

void check_texts(const nlohmann::json& v) {
  if (v.is_string()) FUZZ_CHECK(valid_utf8(v.get_ref<const std::string&>()));
  if (v.is_object())
    for (auto it = v.begin(); it != v.end(); ++it) {
      FUZZ_CHECK(valid_utf8(it.key()));
      check_texts(it.value());
    }
  if (v.is_array())
    for (const auto& e : v) check_texts(e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json v = shell::parse_json(text);
  if (v.is_discarded()) return 0;
  check_texts(v);
  std::string written = shell::dump_json(v);
  FUZZ_CHECK(valid_utf8(written));
  nlohmann::json again = shell::parse_json(written);
  FUZZ_CHECK(!again.is_discarded());
  FUZZ_CHECK(again == v);
  FUZZ_CHECK(shell::dump_json(again) == written);
  return 0;
}
