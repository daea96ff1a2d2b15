// The window-state file: any file content reads as some map (possibly
// empty); what is written from that map reads back to the same map.
#include <cstdint>
#include <string_view>

#include "components/window_state/window_state_file.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto states = window_state::parse_state_file(text);
  std::string written = window_state::serialize_state_file(states);
  FUZZ_CHECK(valid_utf8(written));
  FUZZ_CHECK(window_state::parse_state_file(written) == states);
  return 0;
}
