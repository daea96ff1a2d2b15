/*
 * Gives callers read-only access, by reference, to a shell::Grants object.
 */
#pragma once

#include "shell/grants.hpp"

namespace config {
const shell::Grants& grants();
}
