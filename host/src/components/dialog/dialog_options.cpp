/*
 * Turns a call's payload into FileOptions or MessageOptions, stopping at the first argument that
 * breaks a rule and returning an error that names it. The small readers here treat a missing or
 * null option as its default but refuse a wrong type, and the two public readers fill their result
 * field by field through them. Lengths are counted in UTF-8 characters, except the default path,
 * which is bounded in bytes. The pattern builder relies on the extension check having already kept
 * out pattern characters. Nothing is shared between calls.
 */
#include "components/dialog/dialog_options.hpp"

#include <cctype>

#include "shell/args.hpp"

namespace dialog {

using shell::json;

namespace {

// UTF-8 characters: the bytes that start one.
std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx, so the mask leaves 0x80 and they add nothing: "é"
  // (C3 A9) counts as one.
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// "" when `text` fits, else why not.
std::string too_long(std::string_view what, std::string_view text, std::size_t most) {
  // The limit is inclusive, and a `most` of npos turns the check off.
  if (characters(text) <= most) return {};
  return std::string(what) + " is longer than " + std::to_string(most) + " characters, more than a dialog can show";
}

// An extension is one name part: no path separator and no pattern characters
// (they would match other files than the filter says).
bool plain_extension(std::string_view e) {
  // Accepted ahead of the loop below, which would refuse the star.
  if (e == "*") return true;
  if (e.empty()) return false;
  // Inner dots pass, so "tar.gz" is a valid extension.
  for (char c : e)
    if (c == '/' || c == '\\' || c == '*' || c == '?' || c == '[' || c == ']') return false;
  return true;
}

// All or nothing: one bad entry refuses the whole list. Null gives an empty list, and entries keep
// the page's order.
shell::Result<std::vector<Filter>> read_filters(const json& v, std::string_view command) {
  auto bad = [&](const std::string& why) { return shell::err(shell::invalid_args("options", command, why)); };
  if (v.is_null()) return std::vector<Filter>{};
  if (!v.is_array()) return bad("`filters`: " + shell::invalid_type_message(v, "a sequence of {name, extensions}"));
  if (v.size() > kMaxFilters) return bad("`filters`: more than " + std::to_string(kMaxFilters) + " filters");
  std::vector<Filter> out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const json& f = v[i];
    std::string where = "filter " + std::to_string(i);
    if (!f.is_object()) return bad(where + ": " + shell::invalid_type_message(f, "a map with `name` and `extensions`"));
    auto name = f.find("name");
    if (name == f.end() || !name->is_string()) return bad(where + ": `name` must be a string");
    // Checked before the name joins `where`, so later messages, such as those starting `filter 0
    // "Images"`, stay short.
    if (auto why = too_long("`name`", name->get_ref<const std::string&>(), kMaxLabelChars); !why.empty())
      return bad(where + ": " + why);
    where += " \"" + name->get<std::string>() + "\"";
    auto ext = f.find("extensions");
    if (ext == f.end() || !ext->is_array()) return bad(where + ": `extensions` must be a sequence of strings");
    if (ext->empty()) return bad(where + " has no extensions: it would match no file");
    if (ext->size() > kMaxExtensions)
      return bad(where + " has more than " + std::to_string(kMaxExtensions) + " extensions");
    Filter filter{name->get<std::string>(), {}};
    for (const json& e : *ext) {
      if (!e.is_string()) return bad(where + ": " + shell::invalid_type_message(e, "an extension string"));
      std::string s = e.get<std::string>();
      if (s.starts_with('.') && s.size() > 1) s.erase(0, 1);  // ".json" names the same files as "json"
      // The length is measured after the leading dot is gone, so a dot plus 64 characters still
      // fits. The message quotes the text as the page sent it, cut at a character boundary because
      // dump() throws on broken UTF-8.
      if (!plain_extension(s) || characters(s) > kMaxLabelChars)
        return bad(where + ": not a file extension: " + json(shown_text(e.get<std::string>(), kMaxLabelChars)).dump());
      filter.extensions.push_back(std::move(s));
    }
    out.push_back(std::move(filter));
  }
  return out;
}

// Missing, null and "" all come back as an empty string, so callers can't tell them apart.
shell::Result<std::string> opt_string(const json& o, std::string_view key, std::string_view command,
                                      std::size_t most_chars) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return std::string();
  const std::string name = "`" + std::string(key) + "`";
  if (!it->is_string())
    return shell::err(
        shell::invalid_args("options", command, name + ": " + shell::invalid_type_message(*it, "a string")));
  const auto& text = it->get_ref<const std::string&>();
  if (auto why = too_long(name, text, most_chars); !why.empty())
    return shell::err(shell::invalid_args("options", command, why));
  return text;
}

// Strict about type: 1 or "true" is refused, not converted.
shell::Result<bool> opt_bool(const json& o, std::string_view key, std::string_view command) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return false;
  if (!it->is_boolean())
    return shell::err(shell::invalid_args(
        "options", command, "`" + std::string(key) + "`: " + shell::invalid_type_message(*it, "a boolean")));
  return it->get<bool>();
}

}  // namespace

shell::Result<FileOptions> read_file_options(const shell::Payload& p, std::string_view command, bool open) {
  json o = json::object();
  // The contains test must come before the lookup: `p` is const, and indexing a const json object
  // with a missing key is undefined. A byte payload goes on to find_arg instead of counting as
  // missing options.
  if (p.is_bytes || (p.value.is_object() && p.value.contains("options") && !p.value["options"].is_null())) {
    auto given = shell::find_arg(p, "options", command);
    if (!given) return shell::err(given.error());
    if (!(*given)->is_object())
      return shell::err(shell::invalid_args("options", command, shell::invalid_type_message(**given, "a map")));
    o = **given;
  }
  FileOptions out;
  auto title = opt_string(o, "title", command, kMaxTitleChars);
  if (!title) return shell::err(title.error());
  out.title = *title;
  // npos lifts the character limit, since a path is bounded by its bytes just below.
  auto def = opt_string(o, "defaultPath", command, std::string::npos);
  if (!def) return shell::err(def.error());
  if (def->size() > kMaxPathBytes)
    return shell::err(shell::invalid_args("options", command,
                                          "`defaultPath` is longer than " + std::to_string(kMaxPathBytes) + " bytes"));
  out.default_path = *def;
  // Each pair holds a pointer into `out`, so the loop stores the label straight into its field.
  for (auto [key, field] : {std::pair{"acceptLabel", &out.accept_label}, std::pair{"cancelLabel", &out.cancel_label}}) {
    auto label = opt_string(o, key, command, kMaxLabelChars);
    if (!label) return shell::err(label.error());
    *field = *label;
  }
  auto filters = read_filters(o.contains("filters") ? o["filters"] : json(nullptr), command);
  if (!filters) return shell::err(filters.error());
  out.filters = std::move(*filters);
  // For a save these keys are not even read: the flags stay false, and a wrong type in one of them
  // refuses nothing.
  if (open) {
    for (auto [key, field] : {std::pair{"multiple", &out.multiple}, std::pair{"directory", &out.directory},
                              std::pair{"recursive", &out.recursive}}) {
      auto b = opt_bool(o, key, command);
      if (!b) return shell::err(b.error());
      *field = *b;
    }
  }
  return out;
}

// These arguments sit at the top level of the payload, not under `options`, so each error names
// its own argument. Only `message` is required.
shell::Result<MessageOptions> read_message_options(const shell::Payload& p, std::string_view command) {
  MessageOptions out;
  auto message = shell::read_string(p, "message", command);
  if (!message) return shell::err(message.error());
  if (auto why = too_long("`message`", *message, kMaxMessageChars); !why.empty())
    return shell::err(shell::invalid_args("message", command, why));
  out.message = *message;
  auto title = shell::read_opt_string(p, "title", command, "");
  if (!title) return shell::err(title.error());
  if (auto why = too_long("`title`", *title, kMaxTitleChars); !why.empty())
    return shell::err(shell::invalid_args("title", command, why));
  out.title = *title;
  auto kind = shell::read_opt_string(p, "kind", command, "info");
  if (!kind) return shell::err(kind.error());
  // The match is exact, including letter case: "Warning" is refused.
  if (*kind == "info") out.kind = MessageKind::Info;
  else if (*kind == "warning") out.kind = MessageKind::Warning;
  else if (*kind == "error") out.kind = MessageKind::Error;
  else
    return shell::err(shell::invalid_args(
        "kind", command, "unknown variant `" + *kind + "`, expected one of `info`, `warning`, `error`"));
  return out;
}

std::string shown_text(std::string_view text, std::size_t most_chars) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // `n` is compared before it is raised, so the cut falls where the first character too many
    // starts. With a limit of 2, "añb" reaches "b" at byte 3 with n == 2 and gives "añ…"; "añ"
    // alone runs to the end and is returned whole.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == most_chars)
      return std::string(text.substr(0, i)) + "…";
  }
  return std::string(text);
}

std::string extension_pattern(std::string_view extension) {
  // Without this case the result would be "*.*", which misses names that have no dot.
  if (extension == "*") return "*";
  std::string out = "*.";
  for (char c : extension) {
    // std::isalpha is undefined for a negative char, which a non-ASCII byte can be, hence the
    // cast.
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      out += '[';
      out += static_cast<char>(std::tolower(u));
      out += static_cast<char>(std::toupper(u));
      out += ']';
    } else {
      // Digits and other non-letters have no case and stay as they are: "mp3" gives "*.[mM][pP]3".
      out += c;
    }
  }
  return out;
}

}  // namespace dialog
