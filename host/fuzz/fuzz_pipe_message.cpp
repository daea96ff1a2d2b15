// The extension's call message as the host reads it: any dictionary the
// web process could send, with sealed, unsealed and missing memory files,
// is read or refused with a text, never a crash.
#include <cstdint>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gio/gunixfdlist.h>

#include "fuzz_check.hpp"
#include "shell/ipc_message.hpp"
#include "shell/sealed_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte: how long a text the sealed file holds; the rest is
  // the serialised message.
  std::size_t split = std::min<std::size_t>(data[0], size - 1);
  std::string_view file(reinterpret_cast<const char*>(data + 1), split);
  g_autoptr(GBytes) bytes = g_bytes_new(data + 1 + split, size - 1 - split);
  g_autoptr(GVariant) params = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_VARDICT, bytes, FALSE));

  g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
  shell::SealedWriter w("fuzz");
  w.write(file);
  int sealed = w.finish();
  FUZZ_CHECK(sealed >= 0);
  g_unix_fd_list_append(fds, sealed, nullptr);  // handle 0
  close(sealed);
  int open_file = memfd_create("fuzz", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  g_unix_fd_list_append(fds, open_file, nullptr);  // handle 1: never sealed
  close(open_file);

  shell::PipeMessage m(params, fds, 64);
  FUZZ_CHECK(m.is_object());
  for (const char* name : {"key", "cmd", "args", "bytes", "text"}) {
    auto t = m.text(name);
    g_autoptr(GVariant) v = g_variant_lookup_value(params, name, nullptr);
    if (t && v && g_variant_is_of_type(v, G_VARIANT_TYPE_HANDLE) && g_variant_get_handle(v) == 0)
      FUZZ_CHECK(t->view() == file);
    if (!t && v && g_variant_is_of_type(v, G_VARIANT_TYPE_HANDLE)) FUZZ_CHECK(m.broken().has_value());
  }
  // Long texts beside the JSON: read whole within the cap, or refused.
  if (auto texts = m.long_texts("texts")) {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < texts->count(); ++i) sum += texts->text(i).size();
    FUZZ_CHECK(sum == file.size());
  }
  if (auto b = m.broken()) FUZZ_CHECK(valid_utf8(*b));
  (void)m.number("part");
  (void)m.number("parts");
  (void)m.flag("pipe");
  (void)m.texts_of("headers");
  return 0;
}
