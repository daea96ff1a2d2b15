// Long texts beside a call's JSON as the host reads them: any sizes against
// any sealed file, and any list of places in any arguments. Each is placed,
// or the call is refused with a text; never a crash, and every text placed
// is valid UTF-8 where its place named it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "shell/ipc_message.hpp"
#include "shell/sealed_text.hpp"
#include "shell/utf8_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // [count] [a size per text] [file length] [file] [arguments] NUL [places]
  std::size_t at = 0;
  auto next = [&]() -> std::size_t { return at < size ? data[at++] : 0; };
  std::vector<std::size_t> sizes(next() & 15);
  for (std::size_t& s : sizes) s = next();
  std::size_t file_size = std::min(next() * 4, size - std::min(at, size));
  std::string_view file(reinterpret_cast<const char*>(data) + at, file_size);
  at += file_size;
  std::string_view rest(reinterpret_cast<const char*>(data) + std::min(at, size), size - std::min(at, size));
  std::size_t nul = rest.find('\0');
  std::string_view args_text = rest.substr(0, nul);
  std::string_view places = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);

  shell::SealedWriter w("fuzz");
  w.write(file);
  int fd = w.finish();
  FUZZ_CHECK(fd >= 0);
  auto texts = std::make_shared<shell::LongTexts>();
  std::string error;
  std::size_t sum = 0;
  for (std::size_t s : sizes) sum += s;
  bool opened = texts->open(fd, sizes, shell::kSealedTextCap, error);
  FUZZ_CHECK(opened == (sum == file.size()));
  if (!opened) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  nlohmann::json args = shell::parse_json(args_text);
  if (args.is_discarded()) return 0;
  auto placed = shell::place_long_texts(args, places, texts);
  if (!placed) {
    FUZZ_CHECK(valid_utf8(placed.error()));
    return 0;
  }
  for (const auto& [key, text] : *placed) {
    FUZZ_CHECK(text.file == texts && text.index < texts->count());
    std::string_view sent = texts->text(text.index);
    FUZZ_CHECK(args.is_object() && args[key].is_string() && args[key].get_ref<const std::string&>() == sent);
    FUZZ_CHECK(valid_utf8(std::string(sent)));
  }
  // Whatever was placed, mended or not, is valid UTF-8 through and through.
  std::string dumped = shell::dump_json(args);
  FUZZ_CHECK(shell::parse_json(dumped) == args);
  return 0;
}
