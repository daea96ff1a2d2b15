// Picks the window's root by the address fragment and mounts it; each root's
// module loads on demand, so a window loads only its own code.
import { createRoot } from "react-dom/client";
import { setNonce } from "get-nonce";
import { uiLanguage } from "../i18n";
import { installDragRegions } from "../platform/bridge";
import { rootLoaders, startRoot, type RootLoaders, type RootModule } from "./windowRoots";
import "./index.css";

/** Components draw their own menus; the browser's never shows, text fields included. */
export function suppressContextMenu(doc: Document): void {
  doc.addEventListener("contextmenu", (e) => e.preventDefault());
}

/**
 * The nonce the host wrote into the document's inline style. Style elements
 * that libraries inject at run time (the dialog's scroll lock) need it too,
 * or the security policy refuses them.
 */
export function documentStyleNonce(doc: Document): string | undefined {
  const el = doc.querySelector<HTMLStyleElement>("style[nonce]");
  // Browsers hide the attribute's value once the policy is applied; the property keeps it.
  const nonce = el?.nonce || el?.getAttribute("nonce") || "";
  return nonce !== "" && nonce !== "__STYLE_NONCE__" ? nonce : undefined;
}

/** `started`: the root's module as already asked for (the entry's early start). */
export function mountWindowRoot(
  doc: Document = document,
  loaders: RootLoaders = rootLoaders,
  started?: RootModule,
): void {
  doc.documentElement.lang = uiLanguage;
  suppressContextMenu(doc);
  const nonce = documentStyleNonce(doc);
  if (nonce) setNonce(nonce);
  installDragRegions(doc);
  const container = doc.getElementById("root");
  if (!container) return;
  // The root is drawn once its module is there. A Suspense fallback here
  // would hold the first drawing back: React reveals content that replaces
  // a fallback at most every 300 ms.
  const root = createRoot(container);
  (started ?? startRoot(doc.defaultView?.location.hash ?? "", loaders)).then(
    ({ default: Root }) => root.render(<Root />),
    (error: unknown) => console.error(error),
  );
}
