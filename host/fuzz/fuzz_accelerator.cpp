// Accelerator texts: parsed or refused; a parsed one's canonical text parses
// to the same accelerator.
#include <cstdint>
#include <string_view>

#include "components/global_shortcut/accelerator.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto a = global_shortcut::parse_accelerator(text);
  if (!a) return 0;
  // Only function keys may stand without a modifier.
  FUZZ_CHECK(!a->key.empty());
  FUZZ_CHECK(a->modifiers != 0 || (a->key.size() >= 2 && a->key[0] == 'F'));
  auto again = global_shortcut::parse_accelerator(a->text());
  FUZZ_CHECK(again && *again == *a);
  return 0;
}
