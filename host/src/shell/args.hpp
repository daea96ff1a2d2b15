// Reading one named argument of a call, with the error texts the page relies on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/invocation.hpp"
#include "shell/result.hpp"

namespace shell {

// "invalid type: string \"true\", expected a boolean" — names what was found
// and what the reader wanted.
std::string invalid_type_message(const json& found, std::string_view expected);

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);

// Looks `key` up in the call's object; a missing key, a bytes payload or a
// non-object payload fail with the standard texts. The value is not typed here.
Result<const json*> find_arg(const Payload& p, std::string_view key, std::string_view command);

Result<std::string> read_string(const Payload& p, std::string_view key, std::string_view command);
Result<bool> read_bool(const Payload& p, std::string_view key, std::string_view command);
Result<json> read_any(const Payload& p, std::string_view key, std::string_view command);
Result<long long> read_int(const Payload& p, std::string_view key, std::string_view command);
Result<double> read_number(const Payload& p, std::string_view key, std::string_view command);

// Optional arguments: an absent key or null gives the fallback.
Result<std::string> read_opt_string(const Payload& p, std::string_view key, std::string_view command,
                                    std::string fallback);
Result<bool> read_opt_bool(const Payload& p, std::string_view key, std::string_view command, bool fallback);

// What the process's own arguments (program path first) ask for, decided
// before anything starts. The first argument after the path that is
// "--version", "--help" or an option of no meaning here decides; "--hidden"
// and arguments without a leading "-" mean a normal start.
struct LaunchRequest {
  enum class Kind { Run, Version, Help, Unknown } kind = Kind::Run;
  std::string option;  // the unknown option, as given
};
LaunchRequest read_launch_request(const std::vector<std::string>& process_args);

}  // namespace shell
