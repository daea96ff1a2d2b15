// JSON reading and writing for the IPC path: nlohmann's reader with the
// page's texts mended to valid UTF-8, and a writer of our own that hands long
// answers on in pieces the page keeps small (see utf8_json.cpp).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shell {

// Parses one JSON value (RFC 8259); answers a discarded value on bad input
// or one nested deeper than 512. Bytes that are not UTF-8 and escapes of
// lone surrogates are read as U+FFFD.
nlohmann::json parse_json(std::string_view text);

// Writes compact JSON; invalid UTF-8 in texts becomes U+FFFD.
std::string dump_json(const nlohmann::json& value);
void dump_json(const nlohmann::json& value, std::string& out);

// The size of `text` as dump_json writes it: quotes, escapes (six bytes for
// most control characters) and U+FFFD for each byte that starts no UTF-8
// sequence. Answers too large to send are found by this before they are built.
std::size_t json_string_size(std::string_view text);

// True when `text` is all valid UTF-8 (NUL is a character like any other).
bool is_utf8(std::string_view text);

// `text` with each byte that starts no valid UTF-8 sequence replaced by
// U+FFFD; NUL is kept (GLib's validators count it as invalid, which would
// turn it into U+FFFD and lose it).
std::string valid_utf8(std::string text);

// Long texts cross between the page and the host in pieces of about this
// many bytes: WebKit's message path copies one long string several times,
// each time into fresh memory, so a 10 MB text costs seconds where the same
// text in pieces costs a tenth of that.
inline constexpr std::size_t kIpcPiece = 64 * 1024;

// Cuts `text` into pieces of at most `most` bytes (`most` >= 4), never inside
// a UTF-8 sequence, so each piece converts to a page string on its own.
std::vector<std::string_view> utf8_pieces(std::string_view text, std::size_t most = kIpcPiece);

// Writes `before`, `value` as compact JSON and `after`, handed on in pieces
// cut as utf8_pieces cuts (each piece only valid during its call). A piece
// that is mostly ASCII has its other characters written as JSON escapes (so
// it may be a little longer than `most`): the page keeps a string with any
// character beyond Latin-1 at two bytes a character, so one Cyrillic title
// would double the size of its whole piece on every copy.
void dump_json_pieces(std::string_view before, const nlohmann::json& value, std::string_view after, std::size_t most,
                      const std::function<void(std::string_view)>& piece);

}  // namespace shell
