// The host's JSON reader (what every page call's arguments go through) beside
// nlohmann's own json::parse on the same texts, and the host's writer beside
// nlohmann's dump, in one run on one machine: rows of 10,000 events as the
// page saves them, one 10 MB text, and deeply nested objects.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/utf8_json.hpp"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;
// The host's reader may cost this much over nlohmann's bare parse for what it
// adds (valid UTF-8 and lone surrogates read as U+FFFD, a depth limit).
constexpr double kGoal = 1.3;

// 10,000 events as the store saves them: 18 values a row, a Cyrillic title
// in every fourth.
std::string rows_text() {
  json rows = json::array();
  for (int i = 0; i < 10000; ++i) {
    char id[40], start[20];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
    std::snprintf(start, sizeof start, "2026-03-%02dT%02d:00", 1 + i % 28, 8 + i % 10);
    std::string title = i % 4 ? "Event " + std::to_string(i) : "Событие " + std::to_string(i);
    rows.push_back(json::array({id, "sched-1", title, start, start, i % 7 == 0, R"({"kind":"weekly","days":[1,3,5]})",
                                "Room " + std::to_string(i % 40), "Bring the notes from last week.\nAnd the draft.",
                                "https://example.org/e/" + std::to_string(i), R"(["study","exam"])", "[]", "[]", "{}",
                                i % 3 ? json(10 + i % 50) : json(nullptr), nullptr, "2026-03-01T10:00:00.000Z",
                                "2026-03-01T10:00:00.000Z"}));
  }
  return json{{"db", "sqlite:trelvik.db"}, {"values", std::move(rows)}}.dump();
}

// One 10 MB text (an import's file), plain but for a quote and a line end now
// and then.
std::string big_text() {
  std::string s;
  s.reserve(10 << 20);
  while (s.size() < (10u << 20)) s += "BEGIN:VEVENT\r\nSUMMARY:Lecture \"Algebra\" room 12\r\nEND:VEVENT\r\n";
  return json{{"path", "/tmp/import.ics"}, {"text", std::move(s)}}.dump();
}

// 500 objects each nested 400 deep.
std::string deep_text() {
  std::string one;
  for (int d = 0; d < 400; ++d) one += "{\"k\":";
  one += "1";
  one.append(400, '}');
  std::string s = "[";
  for (int i = 0; i < 500; ++i) s += (i ? "," : "") + one;
  return s + "]";
}

double best_ms(const std::function<std::size_t()>& work, std::size_t& check) {
  double best = 1e300;
  for (int r = 0; r < kRounds; ++r) {
    auto t = Clock::now();
    check += work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t).count());
  }
  return best;
}

void report(const char* what, const char* ours_name, double ours, const char* theirs_name, double theirs, double goal) {
  std::printf("%-28s %-8s %8.1f ms   %-8s %8.1f ms   ratio %5.2fx%s\n", what, ours_name, ours, theirs_name, theirs,
              ours / theirs, ours / theirs > goal ? "   (over goal)" : "");
}

}  // namespace

int main() {
  struct Text {
    const char* name;
    std::string text;
  } texts[] = {{"rows of 10,000 events", rows_text()}, {"one 10 MB text", big_text()}, {"deeply nested", deep_text()}};
  std::size_t check = 0;
  std::printf("JSON reading and writing: the host's beside nlohmann's, best of %d (goal: host within %.1fx)\n", kRounds,
              kGoal);
  for (const Text& t : texts) {
    double ours = best_ms([&] { return shell::parse_json(t.text).size(); }, check);
    double theirs = best_ms([&] { return json::parse(t.text).size(); }, check);
    report((std::string("read ") + t.name).c_str(), "host", ours, "nlohmann", theirs, kGoal);
  }
  for (const Text& t : texts) {
    json value = json::parse(t.text);
    double ours = best_ms([&] { return shell::dump_json(value).size(); }, check);
    double pieces = best_ms(
        [&] {
          std::size_t n = 0;
          shell::dump_json_pieces("{\"ok\":", value, "}", shell::kIpcPiece, [&](std::string_view p) { n += p.size(); });
          return n;
        },
        check);
    double theirs = best_ms([&] { return value.dump(-1, ' ', false, json::error_handler_t::replace).size(); }, check);
    report((std::string("write ") + t.name).c_str(), "host", ours, "nlohmann", theirs, kGoal);
    report((std::string("write ") + t.name).c_str(), "pieces", pieces, "nlohmann", theirs, kGoal);
  }
  // Keeps the work from being optimised away.
  if (check == 0) std::puts("no output");
  return 0;
}
