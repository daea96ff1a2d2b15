// A tiny static server for the built page that answers like the host does:
// any unknown path yields the document, and the document comes with the
// host's security policy (style nonce, inline-script hash), so a page that
// would be refused inside the host is refused here too.
import { createHash, randomInt } from "node:crypto";
import { readFile, stat } from "node:fs/promises";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join, normalize, sep } from "node:path";

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".ttf": "font/ttf",
  ".woff2": "font/woff2",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".json": "application/json",
};

const STYLE_NONCE = "__STYLE_NONCE__";

/** An empty document of the page's origin, for preparing browser storage before the page loads. */
export const BLANK_PATH = "/e2e-blank";

export interface StaticServer {
  readonly url: string;
  close(): Promise<void>;
}

async function isFile(path: string): Promise<boolean> {
  try {
    return (await stat(path)).isFile();
  } catch {
    return false;
  }
}

/** The file a request path names, with the document as the fallback for everything else. */
async function resolvePath(root: string, requestPath: string): Promise<string | null> {
  let path: string;
  try {
    path = decodeURIComponent(requestPath.replace(/\/$/, ""));
  } catch {
    return null;
  }
  if (path === "" || path === "/") path = "/index.html";
  for (const candidate of [path, `${path}.html`, `${path}/index.html`, "/index.html"]) {
    const file = normalize(join(root, candidate));
    if (!file.startsWith(root + sep)) continue;
    if (await isFile(file)) return file;
  }
  return null;
}

/** Fills the nonce and builds the policy the host would send with this document. */
export function completePolicy(html: string): { html: string; policy: string } {
  const nonce = String(randomInt(1, 2 ** 47));
  const filled = html.split(STYLE_NONCE).join(nonce);
  const hashes = [...filled.matchAll(/<script>([\s\S]*?)<\/script>/g)].map(
    (m) => `'sha256-${createHash("sha256").update(m[1]).digest("base64")}'`,
  );
  const policy = [
    "default-src 'self'",
    "img-src 'self' data:",
    `style-src 'self' 'unsafe-inline' 'nonce-${nonce}'`,
    "font-src 'self' data:",
    "connect-src 'self'",
    ["script-src 'self'", ...hashes].join(" "),
  ].join("; ");
  return { html: filled, policy };
}

export async function serveStatic(root: string): Promise<StaticServer> {
  const base = normalize(root);
  const server: Server = createServer((req, res) => {
    void (async () => {
      const url = new URL(req.url ?? "/", "http://localhost");
      if (url.pathname === BLANK_PATH) {
        res.writeHead(200, { "content-type": TYPES[".html"] }).end("<!doctype html><title>blank</title>");
        return;
      }
      const file = await resolvePath(base, url.pathname);
      if (!file) {
        res.writeHead(404, { "content-type": "text/plain" }).end(`asset not found: ${url.pathname}`);
        return;
      }
      const type = TYPES[extname(file)] ?? "application/octet-stream";
      const body = await readFile(file);
      if (extname(file) === ".html") {
        const { html, policy } = completePolicy(body.toString("utf8"));
        res.writeHead(200, { "content-type": type, "content-security-policy": policy, "cache-control": "no-store" });
        res.end(html);
      } else {
        res.writeHead(200, { "content-type": type }).end(body);
      }
    })().catch((e: unknown) => {
      res.writeHead(500, { "content-type": "text/plain" }).end(String(e));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
