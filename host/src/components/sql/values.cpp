#include "components/sql/values.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

#include "shell/utf8_json.hpp"

namespace sql {

namespace {

Affinity affinity_of(const char* declared) {
  if (!declared || !*declared) return Affinity::None;
  std::string up(declared);
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto has = [&](const char* part) { return up.find(part) != std::string::npos; };
  if (has("INT")) return Affinity::Integer;
  if (has("CHAR") || has("CLOB") || has("TEXT")) return Affinity::Text;
  if (has("BLOB")) return Affinity::Blob;
  if (has("REAL") || has("FLOA") || has("DOUB")) return Affinity::Real;
  return Affinity::Numeric;
}

// SQLite stores whatever bytes it was given as text; the page must get UTF-8
// (a NUL included: GLib's check would have turned it into U+FFFD).
std::string utf8(const char* p, std::size_t n) { return shell::valid_utf8(std::string(p, n)); }

json bytes(const void* p, int n) {
  json out = json::array();
  auto& arr = out.get_ref<json::array_t&>();
  arr.reserve(static_cast<std::size_t>(n));
  const auto* b = static_cast<const unsigned char*>(p);
  for (int i = 0; i < n; ++i) arr.emplace_back(static_cast<std::uint64_t>(b[i]));
  return out;
}

// Numbers stay numbers and NULL stays null whatever the declared type; the
// declared type decides between text and bytes, where no value is lost.
json decode(sqlite3_stmt* s, int i, Affinity a) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT: return sqlite3_column_double(s, i);
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      int n = sqlite3_column_bytes(s, i);
      if (a == Affinity::Blob) return bytes(p, n);
      return utf8(p, static_cast<std::size_t>(n));
    }
    case SQLITE_BLOB: {
      const void* p = sqlite3_column_blob(s, i);
      int n = sqlite3_column_bytes(s, i);
      if (a == Affinity::Text &&
          shell::is_utf8(std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)))) {
        return std::string(static_cast<const char*>(p), static_cast<std::size_t>(n));
      }
      return bytes(p, n);
    }
    default: return nullptr;
  }
}

// The JSON text `decode` gives for the value: a number its shortest digits
// (a float may be written longer), a byte list its digits and commas, a text
// as it is written, escapes counted (a control character is six bytes).
std::size_t decoded_size(sqlite3_stmt* s, int i, Affinity a) {
  char digits[32];
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
      return static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(s, i)).ptr -
                                      digits);
    case SQLITE_FLOAT:
      // The shortest form that reads back; JSON's writer gives no shorter one.
      return static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, sqlite3_column_double(s, i)).ptr -
                                      digits);
    case SQLITE_NULL: return 4;
    default: break;
  }
  const bool text = sqlite3_column_type(s, i) == SQLITE_TEXT;
  const auto* b = static_cast<const unsigned char*>(text ? static_cast<const void*>(sqlite3_column_text(s, i))
                                                         : sqlite3_column_blob(s, i));
  auto n = static_cast<std::size_t>(sqlite3_column_bytes(s, i));
  std::string_view as_text(reinterpret_cast<const char*>(b), n);
  if (text ? a != Affinity::Blob : a == Affinity::Text && shell::is_utf8(as_text))
    return shell::json_string_size(as_text);
  if (n == 0) return 2;
  std::size_t size = 2 + (n - 1);  // brackets and commas
  for (std::size_t k = 0; k < n; ++k) size += b[k] >= 100 ? 3 : b[k] >= 10 ? 2 : 1;
  return size;
}

const char* kind_of(const json& v) {
  if (v.is_object()) return "an object";
  if (v.is_array()) return "an array";
  return "binary data";
}

// Columns as the statement gives them (the compact form's order).
std::vector<Column> columns_in_order(sqlite3_stmt* s) {
  std::vector<Column> cols;
  int n = sqlite3_column_count(s);
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(s, i);
    cols.push_back({name ? name : "", affinity_of(sqlite3_column_decltype(s, i)), i});
  }
  return cols;
}

// Columns in name order, so each row object is built by appending; of two
// columns with one name the later wins.
std::vector<Column> columns_of(std::vector<Column> cols) {
  std::stable_sort(cols.begin(), cols.end(), [](const Column& a, const Column& b) { return a.name < b.name; });
  std::vector<Column> unique;
  for (auto& c : cols) {
    if (!unique.empty() && unique.back().name == c.name) unique.back() = std::move(c);
    else unique.push_back(std::move(c));
  }
  return unique;
}

}  // namespace

// Which value a parameter takes: "$3" the third. Other forms are refused: a
// bare "?" beside "$n" would take whichever place its first use gives it,
// and "?3" leaves unnamed gaps that look just like a bare "?".
shell::Result<std::size_t> value_number(sqlite3_stmt* s, int i) {
  const char* name = sqlite3_bind_parameter_name(s, i);
  std::string_view n(name ? name : "?");
  std::string_view digits = n.substr(1);
  bool numeric = n[0] == '$' && !digits.empty() && digits.size() <= 9 && digits[0] != '0' &&
                 std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!numeric) return shell::err("unsupported parameter " + std::string(n) + ": use $1, $2, … for the values");
  return static_cast<std::size_t>(std::stoul(std::string(digits)));
}

shell::Status bind_value(sqlite3* db, sqlite3_stmt* s, int i, const json& v, std::size_t number) {
  int rc = SQLITE_OK;
  switch (v.type()) {
    case json::value_t::null: rc = sqlite3_bind_null(s, i); break;
    case json::value_t::boolean: rc = sqlite3_bind_int64(s, i, v.get<bool>() ? 1 : 0); break;
    case json::value_t::number_integer: rc = sqlite3_bind_int64(s, i, v.get<std::int64_t>()); break;
    case json::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      rc = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? sqlite3_bind_int64(s, i, static_cast<sqlite3_int64>(u))
               : sqlite3_bind_double(s, i, static_cast<double>(u));
      break;
    }
    case json::value_t::number_float: rc = sqlite3_bind_double(s, i, v.get<double>()); break;
    case json::value_t::string: {
      const auto& str = v.get_ref<const std::string&>();
      // The values outlive the statement's run, so SQLite need not copy them.
      rc = sqlite3_bind_text64(s, i, str.data(), str.size(), SQLITE_STATIC, SQLITE_UTF8);
      break;
    }
    default:
      return shell::err("cannot bind value " + std::to_string(number) + ": it is " + kind_of(v) +
                        ", and only null, booleans, numbers and texts can be bound");
  }
  if (rc != SQLITE_OK) return shell::err(errmsg(db));
  return shell::ok_status();
}

RowDecoder::RowDecoder(sqlite3_stmt* s) : ordered_(columns_in_order(s)) { columns_ = columns_of(ordered_); }

json RowDecoder::values(sqlite3_stmt* s) const {
  json row(json::value_t::array);
  auto& list = row.get_ref<json::array_t&>();
  list.reserve(ordered_.size());
  for (const Column& c : ordered_) list.push_back(decode(s, c.index, c.affinity));
  return row;
}

json RowDecoder::names() const {
  json out = json::array();
  for (const Column& c : ordered_) out.push_back(c.name);
  return out;
}

std::size_t RowDecoder::values_size(sqlite3_stmt* s) const {
  std::size_t size = 2 + ordered_.size();  // brackets, commas and the comma after the row
  for (const Column& c : ordered_) size += decoded_size(s, c.index, c.affinity);
  return size;
}

std::size_t RowDecoder::row_size(sqlite3_stmt* s) const {
  std::size_t size = 2 + columns_.size();
  for (const Column& c : columns_) size += shell::json_string_size(c.name) + 1 + decoded_size(s, c.index, c.affinity);
  return size;
}

json RowDecoder::row(sqlite3_stmt* s) const {
  json row(json::value_t::object);
  auto& obj = row.get_ref<json::object_t&>();
  for (const Column& c : columns_) obj.emplace_hint(obj.end(), c.name, decode(s, c.index, c.affinity));
  return row;
}

}  // namespace sql
