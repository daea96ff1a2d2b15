// The modules the main window's first drawing waits for (its root and the
// data store, with what they import), named by the build in a meta element
// of the document and imported as soon as the entry starts to run. Left to
// the entry's own import(), they would be fetched only after all of the
// entry (React included) has been evaluated, and each module's imports only
// once that module has been parsed.

import type { Rollup } from "vite";

export const FIRST_MODULES_META = "trelvik-first-modules";

/**
 * For the build: the chunks of the roots (matched by their module's path)
 * with every chunk they import, the entry left out (it is already running),
 * as absolute paths. A build without any of the roots is an error.
 */
export function firstModulesOf(bundle: Rollup.OutputBundle, roots: readonly RegExp[]): string[] {
  const chunks = new Map<string, Rollup.OutputChunk>();
  for (const item of Object.values(bundle)) if (item.type === "chunk") chunks.set(item.fileName, item);
  const files = new Set<string>();
  const visit = (chunk: Rollup.OutputChunk) => {
    if (chunk.isEntry || files.has(chunk.fileName)) return;
    files.add(chunk.fileName);
    for (const name of chunk.imports) {
      const next = chunks.get(name);
      if (next) visit(next);
    }
  };
  for (const chunk of chunks.values()) if (roots.some((root) => root.test(chunk.facadeModuleId ?? ""))) visit(chunk);
  if (files.size === 0) throw new Error("the main window's root module is missing from the bundle");
  return [...files].map((file) => `/${file}`);
}

export type ImportModule = (url: string) => Promise<unknown>;

// Not seen by the bundler: the names are the built files themselves, and the
// later import() of the same module finds it in the module map. (WebKitGTK
// 2.40 has no modulepreload, and what a script or font preload fetched is
// fetched again by the load that needs it: both were tried.)
const importBuilt: ImportModule = (url) => import(/* @vite-ignore */ url);

/**
 * Imports the named modules. Call it only once the page's texts are in force:
 * a module may read them as it is evaluated. A document without the names
 * (the development server's) imports none. Answers what it imported.
 */
export function importFirstModules(doc: Document, importModule: ImportModule = importBuilt): string[] {
  const names = doc.querySelector<HTMLMetaElement>(`meta[name="${FIRST_MODULES_META}"]`)?.content ?? "";
  const files = names.split(" ").filter((file) => file.startsWith("/assets/") && file.endsWith(".js"));
  // A failure is the root's own import's to tell.
  for (const file of files) importModule(file).catch(() => undefined);
  return files;
}

/**
 * Starts loading the page's own faces (Geist): left to themselves they load
 * at the first layout that uses them, and the first paint, which waits for
 * them, comes that much later. These are the style sheet's own faces, so
 * nothing is fetched twice. Answers how many it started.
 */
export function loadPageFaces(doc: Document): number {
  let started = 0;
  doc.fonts?.forEach((face) => {
    if (face.status !== "unloaded" || !face.family.replace(/"/g, "").startsWith("Geist")) return;
    face.load().catch(() => undefined);
    started++;
  });
  return started;
}
