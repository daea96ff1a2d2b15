// Binding the page's values to `$n` parameters and decoding rows: any JSON
// list is bound or refused with a text, and every row read back is JSON the
// IPC writer can send.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "components/sql/database.hpp"
#include "components/sql/statements.hpp"
#include "fuzz_check.hpp"
#include "shell/utf8_json.hpp"

namespace {

std::filesystem::path& fuzz_dir() {
  static std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("trelvik-fuzz-sql-" + std::to_string(getpid()));
  return dir;
}

sql::Session& session() {
  static sql::Session s = [] {
    auto dir = fuzz_dir();
    std::filesystem::create_directories(dir);
    // Registered before the session's own destructor, so it runs after the
    // database is closed: each run used to leave its folder behind.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(fuzz_dir(), ignored);
    });
    auto db = sql::open_database(dir / "fuzz.db");
    if (!db) {
      std::fprintf(stderr, "cannot open the fuzz database: %s\n", db.error().c_str());
      std::abort();
    }
    sql::Session s{std::move(*db)};
    auto made = sql::execute(s, "CREATE TABLE IF NOT EXISTS t (a TEXT, b INTEGER, c REAL, d BLOB, e BOOLEAN)",
                             nlohmann::json::array());
    FUZZ_CHECK(static_cast<bool>(made));
    return s;
  }();
  return s;
}

constexpr std::array<std::string_view, 6> kQueries = {
    "SELECT $1 AS v",
    "SELECT $1 AS a, $2 AS b, $3 AS c",
    "INSERT INTO t (a, b, c, d, e) VALUES ($1, $2, $3, $4, $5)",
    "SELECT a, b, c, d, e FROM t WHERE a = $1 OR b = $2 LIMIT 5",
    "UPDATE t SET a = $2 WHERE b = $1",
    "DELETE FROM t WHERE rowid IN (SELECT rowid FROM t LIMIT 1000 OFFSET 50)",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string query(kQueries[data[0] % kQueries.size()]);
  nlohmann::json values = shell::parse_json(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if (values.is_discarded()) return 0;
  sql::Session& s = session();
  if (query.starts_with("SELECT")) {
    auto rows = sql::select_rows(s, query, values);
    if (rows) {
      FUZZ_CHECK(rows->is_array());
      std::string written = shell::dump_json(*rows);
      FUZZ_CHECK(valid_utf8(written));
    } else {
      FUZZ_CHECK(valid_utf8(rows.error()));
    }
  } else {
    auto done = sql::execute(s, query, values);
    if (!done) FUZZ_CHECK(valid_utf8(done.error()));
  }
  return 0;
}
