// The embedded page's scheme handler, registered on the web context.
#pragma once

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace shell {

// `app` is the App whose assets and policy answer the request.
void serve_scheme(WebKitURISchemeRequest* request, void* app);

}  // namespace shell
