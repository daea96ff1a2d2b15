/*
 * Decodes minisign keys and signatures and checks a message against them. The base64 entry points
 * unwrap a whole file and pass its text to the plain parsers, which split it into lines and copy
 * fixed byte ranges into PublicKey or Signature. verify then checks the message and the trusted
 * comment, and check_trusted_comment compares that comment's fields with the expected release.
 * Call them in that order: a comment proves nothing until verify has returned it.
 */
#include "components/updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace updater {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// The static runs sodium_init once, even with several threads calling. It answers 1 when the
// library was already started, so only a negative value is a failure.
bool sodium_ready() {
  static const bool ok = sodium_init() >= 0;
  return ok;
}

// Decodes the whole text, skipping blanks and line ends. The buffer allows three bytes per four
// characters plus one spare group: 56 characters get 45 bytes, of which a 42-byte key uses 42. As
// `end` is passed, libsodium may stop at a foreign character and still report success, so `end`
// must have reached the end of the text.
shell::Result<std::vector<std::uint8_t>> base64(std::string_view text) {
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return shell::err("not valid base64");
  out.resize(len);
  return out;
}

// The lines are views into `text`, which must outlive them. A '\r' before the line end is dropped,
// and so are empty lines at the end, but empty lines in between are kept and count in the callers'
// line tests.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

}  // namespace

std::string key_id_hex(const std::array<std::uint8_t, 8>& id) {
  // minisign prints the id as a little-endian number.
  std::string out;
  // Two hex digits and the terminating zero.
  char buf[3];
  for (int i = 7; i >= 0; --i) {
    std::snprintf(buf, sizeof buf, "%02X", id[static_cast<std::size_t>(i)]);
    out += buf;
  }
  return out;
}

shell::Result<PublicKey> parse_public_key(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.empty()) return shell::err("the public key is empty");
  std::string_view key_line = lines.back();
  if (lines.size() > 2 || (lines.size() == 2 && !lines[0].starts_with(kUntrusted)))
    return shell::err("the public key is not a minisign public-key file");
  auto bytes = base64(key_line);
  // 42 bytes are the 2-byte algorithm mark, the 8-byte key id and the 32-byte key, hence the
  // offsets 2 and 10 below. The size test must come before the bytes are indexed.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
    return shell::err("the public key is not a minisign Ed25519 key");
  PublicKey k;
  std::copy_n(bytes->begin() + 2, 8, k.key_id.begin());
  std::copy_n(bytes->begin() + 10, 32, k.key.begin());
  return k;
}

shell::Result<PublicKey> parse_public_key_file_base64(std::string_view text) {
  auto file = base64(text);
  if (!file) return shell::err("the public key is not valid base64");
  return parse_public_key(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

// Expects exactly four lines: untrusted comment, signature, trusted comment, and the signature
// over the first signature and that comment. The second line holds 74 bytes: 2 of algorithm mark,
// 8 of key id, 64 of signature.
shell::Result<Signature> parse_signature(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return shell::err("the signature is not a minisign signature file");
  auto sig = base64(lines[1]);
  if (!sig || sig->size() != 74) return shell::err("the signature line is malformed");
  Signature s;
  // The marks differ only in the case of the second letter: "Ed" signs the message itself, "ED"
  // its hash.
  if ((*sig)[0] == 'E' && (*sig)[1] == 'd') s.prehashed = false;
  else if ((*sig)[0] == 'E' && (*sig)[1] == 'D') s.prehashed = true;
  else return shell::err("the signature uses an unknown algorithm");
  std::copy_n(sig->begin() + 2, 8, s.key_id.begin());
  std::copy_n(sig->begin() + 10, 64, s.signature.begin());
  // Kept byte for byte after the prefix, since verify feeds it to the second signature check.
  s.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  auto global = base64(lines[3]);
  if (!global || global->size() != 64) return shell::err("the trusted comment's signature is malformed");
  std::copy_n(global->begin(), 64, s.global_signature.begin());
  return s;
}

shell::Result<Signature> parse_signature_base64(std::string_view text) {
  auto file = base64(text);
  if (!file) return shell::err("the signature is not valid base64");
  return parse_signature(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

shell::Result<std::string> verify(const PublicKey& key, const Signature& sig, std::string_view message) {
  if (!sodium_ready()) return shell::err("the signature check is not available (libsodium failed to start)");
  // Gives a clearer error for a wrong key; the proof is in the signature checks below.
  if (sig.key_id != key.key_id)
    return shell::err("the package was signed with another key (" + key_id_hex(sig.key_id) + ", expected " +
                      key_id_hex(key.key_id) + ")");
  const auto* msg = reinterpret_cast<const unsigned char*>(message.data());
  int rc;
  if (sig.prehashed) {
    // The full 64 bytes without a key, as the prehashed form signs exactly this hash.
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, msg, message.size(), nullptr, 0);
    rc = crypto_sign_verify_detached(sig.signature.data(), hash, sizeof hash, key.key.data());
  } else {
    rc = crypto_sign_verify_detached(sig.signature.data(), msg, message.size(), key.key.data());
  }
  if (rc != 0) return shell::err("the package's signature does not match");
  // The second signature covers the 64 signature bytes followed by the comment, which ties the
  // comment to this one signature; a comment moved over from another signature fails here.
  std::vector<unsigned char> global(sig.signature.begin(), sig.signature.end());
  global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), global.data(), global.size(), key.key.data()) != 0)
    return shell::err("the signature's trusted comment does not match");
  return sig.trusted_comment;
}

// Compares whole fields in any order: "file:app.bin version:1.2.0" passes for version "1.2.0" and
// file "app.bin", while "version:v1.2.0" does not. Other fields are ignored, and of repeated ones
// a single match is enough.
shell::Status check_trusted_comment(std::string_view comment, std::string_view version, std::string_view file) {
  bool version_ok = false, file_ok = false;
  std::string_view rest = comment;
  while (!rest.empty()) {
    auto start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    auto end = rest.find_first_of(" \t");
    std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    if (field.starts_with("version:")) version_ok = version_ok || field.substr(8) == version;
    if (field.starts_with("file:")) file_ok = file_ok || field.substr(5) == file;
  }
  if (!version_ok)
    return shell::err("the signature's trusted comment does not name version " + std::string(version) + ": " +
                      std::string(comment));
  if (!file_ok)
    return shell::err("the signature's trusted comment does not name the file " + std::string(file) + ": " +
                      std::string(comment));
  return shell::ok_status();
}

}  // namespace updater
