#pragma once

#include <string_view>

#include <jsc/jsc.h>

namespace shell {

// A text as page strings: one string, or a long one as a list of pieces of
// at most kIpcPiece bytes that the page joins (one long text converted at
// once costs several times as much). Shared by the host's replies and the
// web process extension.
JSCValue* page_text(JSCContext* context, std::string_view text);

}  // namespace shell
