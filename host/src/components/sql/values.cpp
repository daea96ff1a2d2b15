#include "components/sql/values.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

#include "shell/fast_json.hpp"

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

// Bytes as a list of numbers, as the page reads them.
void write_bytes(const void* p, int n, std::string& out) {
  const auto* b = static_cast<const unsigned char*>(p);
  out.push_back('[');
  char digits[4];
  for (int i = 0; i < n; ++i) {
    if (i) out.push_back(',');
    auto r = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned>(b[i]));
    out.append(digits, r.ptr);
  }
  out.push_back(']');
}

// Numbers stay numbers and NULL stays null whatever the declared type; the
// declared type decides between text and bytes, where no value is lost.
// SQLite stores whatever bytes it was given as text; the page gets UTF-8
// (the string writer puts U+FFFD for what is not).
void write_value(sqlite3_stmt* s, int i, Affinity a, std::string& out) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: {
      char digits[24];
      auto r = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(sqlite3_column_int64(s, i)));
      out.append(digits, r.ptr);
      return;
    }
    case SQLITE_FLOAT: out += json(sqlite3_column_double(s, i)).dump(); return;  // the one number writer for floats
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      int n = sqlite3_column_bytes(s, i);
      if (a == Affinity::Blob) return write_bytes(p, n, out);
      return shell::dump_json_string(std::string_view(p, static_cast<std::size_t>(n)), out);
    }
    case SQLITE_BLOB: {
      const void* p = sqlite3_column_blob(s, i);
      int n = sqlite3_column_bytes(s, i);
      std::string_view text(static_cast<const char*>(p), static_cast<std::size_t>(n));
      if (a == Affinity::Text && shell::is_utf8(text)) return shell::dump_json_string(text, out);
      return write_bytes(p, n, out);
    }
    default: out += "null"; return;
  }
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


RowDecoder::RowDecoder(sqlite3_stmt* s) : ordered_(columns_in_order(s)) {
  columns_ = columns_of(ordered_);
  for (const Column& c : columns_) {
    std::string key;
    shell::dump_json_string(c.name, key);
    keys_.push_back(key + ':');
  }
}

void RowDecoder::write_values(sqlite3_stmt* s, std::string& out) const {
  out.push_back('[');
  for (std::size_t i = 0; i < ordered_.size(); ++i) {
    if (i) out.push_back(',');
    write_value(s, ordered_[i].index, ordered_[i].affinity, out);
  }
  out.push_back(']');
}

std::string RowDecoder::names() const {
  std::string out = "[";
  for (std::size_t i = 0; i < ordered_.size(); ++i) {
    if (i) out.push_back(',');
    shell::dump_json_string(ordered_[i].name, out);
  }
  out.push_back(']');
  return out;
}

void RowDecoder::write_row(sqlite3_stmt* s, std::string& out) const {
  out.push_back('{');
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (i) out.push_back(',');
    out += keys_[i];
    write_value(s, columns_[i].index, columns_[i].affinity, out);
  }
  out.push_back('}');
}

}  // namespace sql
