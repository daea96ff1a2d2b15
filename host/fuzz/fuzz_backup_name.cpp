// Backup names from outside: the name a page hands to read_backup, and the
// names retention may delete. A name that passes stays one entry of the
// backup folder; reading any name gives a backup's text or an error, never a
// file elsewhere in the data folder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "lib/backups.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInside = "inside";
constexpr std::string_view kOutside = "outside";

// A data folder with one real backup, a file beside the backup folder and
// one in the data folder itself, made once per process.
const fs::path& data_dir() {
  static const fs::path dir = [] {
    char pattern[] = "/tmp/trelvik-fuzz-backup-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    FUZZ_CHECK(made != nullptr);
    fs::path d(made);
    fs::create_directories(d / "backups" / "trelvik-folder.json");
    auto put = [](const fs::path& p, std::string_view text) { std::ofstream(p) << text; };
    put(d / "backups" / "trelvik-2026-10-27.json", kInside);
    put(d / "trelvik-2026-10-27.json", kOutside);
    put(d / "trelvik.db", kOutside);
    // Removed at the end of the run; the name outlives every static object.
    static char made_name[sizeof pattern];
    std::memcpy(made_name, pattern, sizeof pattern);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(made_name, ignored);
    });
    return d;
  }();
  return dir;
}

// One plain entry of `folder`: no separator, not "." or "..", not empty.
bool single_entry(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  fs::path folder("/data/backups");
  fs::path joined = (folder / std::string(name)).lexically_normal();
  return joined.parent_path() == folder && joined.filename() == fs::path(std::string(name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);

  // Retention deletes only names that the listing shows too, and only the exact dated form.
  if (trelvik::is_dated_backup_name(name)) {
    FUZZ_CHECK(trelvik::is_readable_backup_name(name));
    FUZZ_CHECK(name.size() == 23 && name.starts_with("trelvik-") && name.ends_with(".json"));
  }
  if (trelvik::is_readable_backup_name(name)) {
    FUZZ_CHECK(trelvik::is_backup_name(name));
    FUZZ_CHECK(single_entry(name));
  }
  // A date the writer accepts makes a name the reader accepts.
  if (trelvik::is_backup_date(name)) {
    std::string made = "trelvik-" + std::string(name) + ".json";
    FUZZ_CHECK(trelvik::is_readable_backup_name(made));
    FUZZ_CHECK(single_entry(made));
  }

  auto read = trelvik::read_backup_body(data_dir(), name);
  if (read) {
    FUZZ_CHECK(trelvik::is_readable_backup_name(name));
    FUZZ_CHECK(*read == kInside);
  }
  return 0;
}
