// The embedded page's scheme: each request read from the asset table on a
// worker and answered on the main thread.
#include "shell/asset_scheme.hpp"

#include <memory>
#include <utility>

#include <sodium.h>
#include <webkit2/webkit2.h>

#include "shell/app.hpp"
#include "shell/runtime.hpp"

namespace shell {

namespace {

std::uint64_t random_u64() {
  std::uint64_t n;
  randombytes_buf(&n, sizeof n);
  return n;
}

// Answers the request on the main thread with what a worker made of it.
void finish_scheme_request(WebKitURISchemeRequest* request, Result<ServedAsset>& served) {
  if (!served) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  ServedAsset& a = served.value();
  gsize size = a.bytes.size();
  // The stream reads the decompressed text where it is; it is freed with the bytes.
  auto owned = std::make_unique<std::string>(std::move(a.bytes));
  const char* text = owned->data();
  GBytes* bytes = g_bytes_new_with_free_func(
      text, size, [](gpointer p) { std::unique_ptr<std::string>(static_cast<std::string*>(p)); }, owned.release());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, a.mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", a.mime.c_str());
  if (a.csp) soup_message_headers_append(headers, "Content-Security-Policy", a.csp->c_str());
  // The web view's own cache keeps repeated loads cheap; the document is
  // never cached because its nonces change per response.
  soup_message_headers_append(headers, "Cache-Control", a.csp ? "no-store" : "max-age=31536000, immutable");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

void serve_scheme(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<App*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A worker decompresses the asset, so a large one never holds up the main
  // thread; the main thread only hands the bytes over.
  struct Job {
    WebKitURISchemeRequest* request;
    std::string path;
    Result<ServedAsset> served = err("not served");
  };
  auto job = std::make_shared<Job>(Job{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), path ? path : ""});
  spawn_blocking([app, job] {
    job->served = serve_asset(*app->config().assets, job->path, app->config().csp, random_u64);
    app->run_on_main([job] {
      finish_scheme_request(job->request, job->served);
      g_object_unref(job->request);
    });
  });
}

}  // namespace shell
