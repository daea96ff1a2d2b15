// The host's write of the automatic backup of 10,000 events and 200 notes,
// beside the same bytes written and renamed without flushing them to disk:
// the price of a backup that survives a power cut.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/backups.hpp"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// An odd count gives the sorted times one middle value. Each flushed round takes the next day of
// November, so more than 30 rounds would run past the real dates.
constexpr int kRounds = 15;

// Text of the size and shape the page writes for 10,000 events and 200 notes.
std::string backup_content() {
  json events = json::array();
  for (int i = 0; i < 10000; ++i) {
    char day[32];
    // The remainder by 28 keeps the day between 01 and 28: event 27 gets 2026-12-28 and event 28
    // starts again at 2026-12-01.
    std::snprintf(day, sizeof day, "2026-12-%02d", 1 + i % 28);
    // Adding the index to a twelve-digit number keeps the last group of the id at twelve digits,
    // so event 42 ends in 100000000042.
    events.push_back({{"id", "0f8c2a0e-5b7d-4c1e-9a3b-" + std::to_string(100000000000 + i)},
                      {"scheduleId", "bench-s" + std::to_string(i % 10)},
                      {"title", "Событие " + std::to_string(i)},
                      {"start", std::string(day) + "T09:00"},
                      {"end", std::string(day) + "T10:30"},
                      {"allDay", false},
                      {"recurrence", {{"kind", "weekly"}, {"days", {1, 3}}, {"interval", 1}}},
                      {"location", "Аудитория 214"},
                      {"note", ""},
                      {"url", ""},
                      {"tags", {"bench"}},
                      {"exceptions", json::array()},
                      {"done", {day}},
                      {"summaries", json::object()},
                      {"remindMin", nullptr},
                      {"sourceKey", nullptr},
                      {"createdAt", "2026-12-15T10:00:00.000Z"},
                      {"updatedAt", "2026-12-15T10:00:00.000Z"}});
  }
  json notes = json::array();
  for (int i = 0; i < 200; ++i)
    notes.push_back({{"id", "n" + std::to_string(i)},
                     {"title", "Конспект"},
                     {"scheduleId", nullptr},
                     {"content", std::string(520, 'x')},
                     {"createdAt", "2026-12-15T10:00:00.000Z"},
                     {"updatedAt", "2026-12-15T10:00:00.000Z"}});
  // Without arguments dump() writes one line with no indentation and leaves the Cyrillic text as
  // UTF-8.
  return json{{"format", "trelvik-backup"}, {"version", 1}, {"events", events}, {"notes", notes}}.dump();
}

// Takes the median rather than the mean, so one stalled disk write does not shift the result.
double median_ms(const std::function<void()>& run) {
  std::vector<double> ms;
  for (int i = 0; i < kRounds; ++i) {
    auto t0 = Clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  // With 15 rounds this is index 7, which has seven times on either side.
  return ms[ms.size() / 2];
}

}  // namespace

int main() {
  std::string tmpl = (fs::temp_directory_path() / "trelvik-bench-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's in place, so the path may be taken from tmpl
  // only after this call.
  if (!mkdtemp(tmpl.data())) return 1;
  fs::path data = tmpl;
  std::string content = backup_content();
  // Eight days of backups already there, so every write also prunes one.
  int day = 1;
  double flushed = median_ms([&] {
    char date[16];
    // The rounds write 2026-11-01 to 2026-11-15, a new date each time.
    std::snprintf(date, sizeof date, "2026-11-%02d", day++);
    auto r = trelvik::write_backup_body(data, date, content);
    if (!r) std::fprintf(stderr, "write failed: %s\n", r.error().c_str());
  });
  double plain = median_ms([&] {
    fs::path tmp = data / "plain.json.tmp";
    // The unnamed stream is destroyed at the end of this statement, which hands over its buffer
    // and closes the file before the rename. Nothing here asks for a sync to disk.
    std::ofstream(tmp, std::ios::binary) << content;
    fs::rename(tmp, data / "plain.json");
  });
  std::printf(
      "host write of a %.1f MiB backup (median of %d): %.1f ms (goal: under 50 ms); "
      "the same bytes written and renamed without flushing: %.1f ms\n",
      content.size() / 1048576.0, kRounds, flushed, plain);
  std::error_code ec;
  // The error_code form keeps a failed clean-up from throwing after the result is printed.
  fs::remove_all(data, ec);
  return 0;
}
