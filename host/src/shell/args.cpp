/*
 * Turns the JSON payload of a call into typed C++ values, or into an error text that names the
 * key, the command and what was wrong. The required typed readers go through read_typed, which
 * uses find_arg to locate the value, a check to test its JSON type and a getter to copy it out.
 * The optional readers settle the absent cases first and then hand over to the required ones.
 * Nothing is kept between calls, and read_launch_request stands apart, looking only at the
 * process's own arguments.
 */
#include "shell/args.hpp"

#include "shell/utf8_json.hpp"

namespace shell {

namespace {

std::string describe(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer: return "integer `" + std::to_string(v.get<long long>()) + "`";
    case json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<unsigned long long>()) + "`";
    case json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case json::value_t::string: {
      const std::string& text = v.get_ref<const std::string&>();
      // A huge text must not turn into a huge error message; the cut falls
      // between characters, and the writer never throws on what is left.
      std::string s = text;
      if (s.size() > 64) {
        // Byte 64 is the first one dropped, so the loop steps back while that byte continues a
        // UTF-8 character. With a three-byte character at bytes 63 to 65, cut goes from 64 to 63
        // and the whole character is left out.
        std::size_t cut = 64;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        s = s.substr(0, cut) + "…";
      }
      // Going through the JSON writer adds the quotes and escapes, so a quote or line break inside
      // the text stays readable in the message.
      return "string " + dump_json(json(std::move(s)));
    }
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    case json::value_t::binary: return "bytes";
    case json::value_t::discarded: break;
  }
  return "value";
}

}  // namespace

std::string invalid_type_message(const json& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  std::string s = "invalid args `";
  s += key;
  s += "` for command `";
  s += command;
  s += "`: ";
  s += reason;
  return s;
}

// The pointer leads into p.value, so it is good only while the payload lives unchanged. A key that
// is present with null counts as found; read_string then reports "invalid type: null, expected a
// string" rather than a missing key.
Result<const json*> find_arg(const Payload& p, std::string_view key, std::string_view command) {
  if (p.is_bytes) {
    return err(invalid_args(key, command,
                            "command " + std::string(command) + " expected a value for key " + std::string(key) +
                                " but the IPC call used a bytes payload"));
  }
  if (p.value.is_object()) {
    auto it = p.value.find(key);
    if (it != p.value.end()) return &*it;
  }
  return err(
      invalid_args(key, command, "command " + std::string(command) + " missing required key " + std::string(key)));
}

namespace {

// The result type follows from what get returns, so one template serves every typed reader. get
// runs only after check has passed, which matters because the JSON library throws when asked for a
// type the value does not hold.
template <class Check, class Get>
auto read_typed(const Payload& p, std::string_view key, std::string_view command, std::string_view expected,
                Check check, Get get) -> Result<decltype(get(std::declval<const json&>()))> {
  auto found = find_arg(p, key, command);
  if (!found) return err(found.error());
  const json& v = **found;
  if (!check(v)) return err(invalid_args(key, command, invalid_type_message(v, expected)));
  return get(v);
}

}  // namespace

Result<std::string> read_string(const Payload& p, std::string_view key, std::string_view command) {
  return read_typed(
      p, key, command, "a string", [](const json& v) { return v.is_string(); },
      [](const json& v) { return v.get<std::string>(); });
}

Result<bool> read_bool(const Payload& p, std::string_view key, std::string_view command) {
  return read_typed(
      p, key, command, "a boolean", [](const json& v) { return v.is_boolean(); },
      [](const json& v) { return v.get<bool>(); });
}

Result<json> read_any(const Payload& p, std::string_view key, std::string_view command) {
  auto found = find_arg(p, key, command);
  if (!found) return err(found.error());
  return **found;
}

// A number with a fraction part is refused even when it is whole: 3.0 is stored as floating point
// and fails with "expected i64".
Result<long long> read_int(const Payload& p, std::string_view key, std::string_view command) {
  return read_typed(
      p, key, command, "i64",
      [](const json& v) {
        return v.is_number_integer() ||
               (v.is_number_unsigned() && v.get<unsigned long long>() <= 9223372036854775807ULL);
      },
      [](const json& v) { return v.get<long long>(); });
}

// Integers pass too and are converted, so 3 is read as 3.0; beyond 2^53 the nearest double may
// differ from the integer sent.
Result<double> read_number(const Payload& p, std::string_view key, std::string_view command) {
  return read_typed(
      p, key, command, "f64", [](const json& v) { return v.is_number(); },
      [](const json& v) { return v.get<double>(); });
}

Result<std::string> read_opt_string(const Payload& p, std::string_view key, std::string_view command,
                                    std::string fallback) {
  // Only absence is forgiven. A value of the wrong type still fails in read_string, and a bytes
  // payload skips both branches so that find_arg can report it.
  if (!p.is_bytes && p.value.is_object()) {
    auto it = p.value.find(key);
    if (it == p.value.end() || it->is_null()) return fallback;
  } else if (!p.is_bytes) {
    return fallback;
  }
  return read_string(p, key, command);
}

Result<bool> read_opt_bool(const Payload& p, std::string_view key, std::string_view command, bool fallback) {
  if (!p.is_bytes && p.value.is_object()) {
    auto it = p.value.find(key);
    if (it == p.value.end() || it->is_null()) return fallback;
  } else if (!p.is_bytes) {
    return fallback;
  }
  return read_bool(p, key, command);
}

LaunchRequest read_launch_request(const std::vector<std::string>& process_args) {
  // Index 0 is the program path, and an empty list never enters the loop and means Run. "--hidden"
  // lets the scan go on, so "--hidden --help" still gives Help.
  for (std::size_t i = 1; i < process_args.size(); ++i) {
    const std::string& a = process_args[i];
    if (a == "--version") return {LaunchRequest::Kind::Version, {}};
    if (a == "--help") return {LaunchRequest::Kind::Help, {}};
    if (a.starts_with('-') && a != "--hidden") return {LaunchRequest::Kind::Unknown, a};
  }
  return {};
}

}  // namespace shell
