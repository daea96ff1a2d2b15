/*
 * Holds the SQL that builds the database step by step and hands the steps out in two forms: a view
 * of the static table, and a map that pairs a copy of it with the connection string. The steps
 * build on each other: versions 3 and 4 alter the events table that version 1 creates, so they
 * work only when applied in rising order. A later schema change belongs in a new text with the
 * next version number, added at the end of the table.
 */
#include "lib/migrations.hpp"

#include <array>
#include <string>

namespace trelvik {

namespace {

// Each text begins with a line feed, indents statement lines by 12 blanks and
// column lines by 16, and ends with 8 blanks after the last line feed.
constexpr std::string_view kInitialSchema =
    "\n"
    "            CREATE TABLE schedules (\n"
    "                id TEXT PRIMARY KEY,\n"
    "                name TEXT NOT NULL,\n"
    "                color TEXT NOT NULL,\n"
    "                icon TEXT NOT NULL DEFAULT '',\n"
    "                visible INTEGER NOT NULL DEFAULT 1,\n"
    "                position INTEGER NOT NULL DEFAULT 0,\n"
    "                created_at TEXT NOT NULL\n"
    "            );\n"
    "            CREATE TABLE events (\n"
    "                id TEXT PRIMARY KEY,\n"
    "                schedule_id TEXT NOT NULL REFERENCES schedules(id) ON DELETE CASCADE,\n"
    "                title TEXT NOT NULL,\n"
    "                start TEXT NOT NULL,\n"
    "                end TEXT NOT NULL,\n"
    "                all_day INTEGER NOT NULL DEFAULT 0,\n"
    "                recurrence TEXT NOT NULL DEFAULT '{\"kind\":\"none\"}',\n"
    "                location TEXT NOT NULL DEFAULT '',\n"
    "                note TEXT NOT NULL DEFAULT '',\n"
    "                url TEXT NOT NULL DEFAULT '',\n"
    "                tags TEXT NOT NULL DEFAULT '[]',\n"
    "                exceptions TEXT NOT NULL DEFAULT '[]',\n"
    "                source_key TEXT,\n"
    "                created_at TEXT NOT NULL,\n"
    "                updated_at TEXT NOT NULL\n"
    "            );\n"
    "            CREATE INDEX idx_events_schedule ON events(schedule_id);\n"
    "            CREATE INDEX idx_events_source_key ON events(source_key);\n"
    "            CREATE TABLE settings (\n"
    "                key TEXT PRIMARY KEY,\n"
    "                value TEXT NOT NULL\n"
    "            );\n"
    "        ";

// Unlike events.schedule_id, this schedule_id may be NULL and has no REFERENCES clause. Deleting a
// schedule therefore does not make the database remove or clear its links, and a row can keep an
// id that matches no schedule.
constexpr std::string_view kLinks =
    "\n"
    "            CREATE TABLE links (\n"
    "                id TEXT PRIMARY KEY,\n"
    "                title TEXT NOT NULL,\n"
    "                url TEXT NOT NULL,\n"
    "                schedule_id TEXT,\n"
    "                position INTEGER NOT NULL DEFAULT 0,\n"
    "                created_at TEXT NOT NULL\n"
    "            );\n"
    "        ";

// SQLite adds a NOT NULL column only with a default that is not NULL. Events already stored read
// as '[]' and '{}' after this step.
constexpr std::string_view kDoneAndSummaries =
    "\n"
    "            ALTER TABLE events ADD COLUMN done TEXT NOT NULL DEFAULT '[]';\n"
    "            ALTER TABLE events ADD COLUMN summaries TEXT NOT NULL DEFAULT '{}';\n"
    "        ";

// remind_min has no default, so events from before this step hold NULL, which stays distinct from
// a stored 0.
constexpr std::string_view kRemindersAndNotes =
    "\n"
    "            ALTER TABLE events ADD COLUMN remind_min INTEGER;\n"
    "            CREATE TABLE notes (\n"
    "                id TEXT PRIMARY KEY,\n"
    "                title TEXT NOT NULL,\n"
    "                schedule_id TEXT,\n"
    "                content TEXT NOT NULL DEFAULT '',\n"
    "                created_at TEXT NOT NULL,\n"
    "                updated_at TEXT NOT NULL\n"
    "            );\n"
    "        ";

// The array size is part of the type: a fifth entry needs the 4 raised too, or the table does not
// compile.
constexpr std::array<sql::Migration, 4> kMigrations{{
    {1, "initial schema", kInitialSchema},
    {2, "links", kLinks},
    {3, "done and summaries per occurrence", kDoneAndSummaries},
    {4, "own reminders and notes", kRemindersAndNotes},
}};

}  // namespace

// The span points into the static table, so it stays valid until the process ends and nothing is
// copied.
std::span<const sql::Migration> schema_migrations() { return kMigrations; }

sql::MigrationMap app_migrations() {
  return {{std::string(kDbConnection), std::vector<sql::Migration>(kMigrations.begin(), kMigrations.end())}};
}

}  // namespace trelvik
