// JSON reading and writing for the IPC path. Large texts (backups, imports,
// batches of rows) cross it; these copy runs of plain characters in bulk
// instead of one character at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shell {

// Parses one JSON value (RFC 8259); answers a discarded value on bad input.
nlohmann::json parse_json(std::string_view text);

// Writes compact JSON; invalid UTF-8 in texts becomes U+FFFD.
std::string dump_json(const nlohmann::json& value);
void dump_json(const nlohmann::json& value, std::string& out);

// Appends `text` as a JSON string, quoted; invalid UTF-8 becomes U+FFFD.
void dump_json_string(std::string_view text, std::string& out);

// True when `text` is all valid UTF-8.
bool is_utf8(std::string_view text);

// Long texts cross between the page and the host in pieces of about this
// many bytes: WebKit's message path copies one long string several times,
// each time into fresh memory, so a 10 MB text costs seconds where the same
// text in pieces costs a tenth of that.
inline constexpr std::size_t kIpcPiece = 64 * 1024;

// Cuts `text` into pieces of at most `most` bytes (`most` >= 4), never inside
// a UTF-8 sequence, so each piece converts to a page string on its own.
std::vector<std::string_view> utf8_pieces(std::string_view text, std::size_t most = kIpcPiece);

// Writes `before`, `value` as compact JSON and `after`, handed on in pieces
// cut as utf8_pieces cuts (each piece only valid during its call). An answer
// already written as JSON text (json_text below) goes as json_text_pieces
// hands it on; dump_json writes it joined.
void dump_json_pieces(std::string_view before, const nlohmann::json& value, std::string_view after, std::size_t most,
                      const std::function<void(std::string_view)>& piece);

// An answer already written as JSON text (rows written as they are read, with
// no JSON value built for them), in consecutive parts of about a piece each:
// one long text grown as it is written would be copied into fresh memory at
// every doubling. Carried as an object of one key no other answer has.
nlohmann::json json_text(std::vector<std::string> parts);
bool is_json_text(const nlohmann::json& value);
std::string json_text_joined(const nlohmann::json& value);  // only for is_json_text

// Hands on `before`, the JSON text and `after` in pieces of at most about
// `most` bytes, never cut inside a UTF-8 sequence. A piece that is mostly
// ASCII has its other characters written as JSON escapes: the page keeps a
// string with any character beyond Latin-1 at two bytes a character, so one
// Cyrillic title would double the size of its whole piece on every copy.
void json_text_pieces(std::string_view before, const nlohmann::json& text, std::string_view after, std::size_t most,
                      const std::function<void(std::string_view)>& piece);

}  // namespace shell
