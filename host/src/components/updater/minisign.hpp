// minisign signatures, checked with libsodium: Ed25519 over the file (the
// legacy form) or over its BLAKE2b-512 hash (the prehashed form), and a
// second signature over the first one and the trusted comment.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace updater {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The configured form: base64 of a public-key file (comment line, key line).
shell::Result<PublicKey> parse_public_key_file_base64(std::string_view text);
// The text of a public-key file, or its key line alone.
shell::Result<PublicKey> parse_public_key(std::string_view text);

// The text of a signature file.
shell::Result<Signature> parse_signature(std::string_view text);
// The manifest's form: base64 of a signature file.
shell::Result<Signature> parse_signature_base64(std::string_view text);

// Checks both signatures; answers the trusted comment.
shell::Result<std::string> verify(const PublicKey& key, const Signature& sig, std::string_view message);

// The trusted comment names what was signed: "version:<v>" and
// "file:<name>" among its blank-separated fields, so a signature of one
// release cannot be replayed for another.
shell::Status check_trusted_comment(std::string_view comment, std::string_view version, std::string_view file);

std::string key_id_hex(const std::array<std::uint8_t, 8>& id);

}  // namespace updater
