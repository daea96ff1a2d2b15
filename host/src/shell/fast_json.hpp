// JSON reading and writing for the IPC path. Large texts (backups, imports,
// batches of rows) cross it; these copy runs of plain characters in bulk
// instead of one character at a time.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shell {

// Parses one JSON value (RFC 8259); answers a discarded value on bad input.
nlohmann::json parse_json(std::string_view text);

// Writes compact JSON; invalid UTF-8 in texts becomes U+FFFD.
std::string dump_json(const nlohmann::json& value);
void dump_json(const nlohmann::json& value, std::string& out);

}  // namespace shell
