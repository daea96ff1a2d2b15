// Picks the window's root by the address fragment and mounts it; each root's
// module loads on demand, so a window loads only its own code.
import { createRoot } from "react-dom/client";
import type { ComponentType } from "react";
import { setNonce } from "get-nonce";
import { languageLoaded, uiLanguage } from "../i18n";
import { installDragRegions } from "../shell/dragRegion";
import { getRepository } from "../store/repository";
import "./index.css";

export type WindowRoot = "toast" | "widget" | "main";

type RootModule = Promise<{ default: ComponentType }>;
export type RootLoaders = Record<WindowRoot, () => RootModule>;

/** Exact matches only: "#Widget" or "#widget2" belong to the main window. */
export function rootForFragment(hash: string): WindowRoot {
  if (hash === "#toast") return "toast";
  if (hash === "#widget") return "widget";
  return "main";
}

export const rootLoaders: RootLoaders = {
  toast: () => import("../toast/ToastWindow"),
  widget: () => import("../widget/Widget"),
  main: () => {
    // The data loads while the main window's code is fetched and first drawn,
    // not after: the screens wait on both (measured ~350 ms earlier warm).
    // The database opens while the store's own code is still on its way.
    getRepository({ readAll: true }).catch(() => undefined);
    void import("../store/dataStore").then((m) => m.initDataStore());
    void import("../platform/memoryRelease").then((m) => m.startMemoryRelease());
    return import("./App");
  },
};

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

export function mountWindowRoot(doc: Document = document, loaders: RootLoaders = rootLoaders): void {
  doc.documentElement.lang = uiLanguage;
  suppressContextMenu(doc);
  const nonce = documentStyleNonce(doc);
  if (nonce) setNonce(nonce);
  installDragRegions(doc);
  const container = doc.getElementById("root");
  if (!container) return;
  // The root's module is asked for before React's first task (once the
  // page's texts are in force: at once in Russian), and drawn once it is
  // there. A Suspense fallback here would hold the first drawing back: React
  // reveals content that replaces a fallback at most every 300 ms.
  const root = createRoot(container);
  const load = loaders[rootForFragment(doc.defaultView?.location.hash ?? "")];
  languageLoaded.then(load).then(
    ({ default: Root }) => root.render(<Root />),
    (error: unknown) => console.error(error),
  );
}
