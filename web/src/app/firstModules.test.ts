// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import type { Rollup } from "vite";
import { FIRST_MODULES_META, firstModulesOf, importFirstModules, loadPageFaces } from "./firstModules";

function chunk(
  fileName: string,
  facadeModuleId: string | null,
  imports: string[],
  isEntry = false,
): Rollup.OutputChunk {
  return { type: "chunk", fileName, facadeModuleId, imports, isEntry } as unknown as Rollup.OutputChunk;
}

function bundleOf(...items: Rollup.OutputChunk[]): Rollup.OutputBundle {
  const font = { type: "asset", fileName: "assets/Face.ttf" } as unknown as Rollup.OutputAsset;
  return Object.fromEntries([...items, font].map((item) => [item.fileName, item]));
}

describe("firstModulesOf", () => {
  const roots = [/\/src\/app\/App\.tsx$/, /\/src\/store\/dataStore\.ts$/];

  it("names the roots and all they import, once each, but not the running entry or other windows' code", () => {
    const bundle = bundleOf(
      chunk("assets/index.js", "/w/src/main.tsx", ["assets/shared.js"], true),
      chunk("assets/App.js", "/w/src/app/App.tsx", ["assets/index.js", "assets/store.js", "assets/shared.js"]),
      chunk("assets/store.js", "/w/src/store/dataStore.ts", ["assets/index.js", "assets/rows.js"]),
      chunk("assets/rows.js", null, ["assets/shared.js"]),
      chunk("assets/shared.js", null, []),
      chunk("assets/Widget.js", "/w/src/widget/Widget.tsx", ["assets/shared.js", "assets/widgetOnly.js"]),
      chunk("assets/widgetOnly.js", null, []),
    );
    expect(firstModulesOf(bundle, roots).sort()).toEqual([
      "/assets/App.js",
      "/assets/rows.js",
      "/assets/shared.js",
      "/assets/store.js",
    ]);
  });

  it("refuses a build without the roots rather than naming nothing", () => {
    expect(() => firstModulesOf(bundleOf(chunk("assets/index.js", "/w/src/main.tsx", [], true)), roots)).toThrow(
      /root module is missing/,
    );
  });
});

describe("importFirstModules", () => {
  it("imports the built modules the document names, and nothing without the names", () => {
    const imported: string[] = [];
    const importModule = (url: string) => {
      imported.push(url);
      return Promise.reject(new Error("not here"));
    };
    expect(importFirstModules(document, importModule)).toEqual([]);
    document.head.innerHTML = `<meta name="${FIRST_MODULES_META}" content="/assets/App.js /assets/Face.ttf https://elsewhere/x.js /assets/store.js">`;
    expect(importFirstModules(document, importModule)).toEqual(["/assets/App.js", "/assets/store.js"]);
    expect(imported).toEqual(["/assets/App.js", "/assets/store.js"]);
    document.head.innerHTML = "";
  });
});

describe("loadPageFaces", () => {
  it("starts the page's own faces that are not loading yet, and no other face", () => {
    const loads: string[] = [];
    const face = (family: string, status: FontFaceLoadStatus) => ({
      family,
      status,
      load: () => {
        loads.push(`${family} ${status}`);
        return Promise.reject(new Error("no file"));
      },
    });
    const faces = [
      face('"Geist"', "unloaded"),
      face("Geist Mono", "unloaded"),
      face("Geist", "loading"),
      face("Geist", "loaded"),
      face('"Noto Color Emoji"', "unloaded"),
    ];
    const doc = {
      fonts: { forEach: (each: (f: FontFace) => void) => faces.forEach((f) => each(f as unknown as FontFace)) },
    } as unknown as Document;
    expect(loadPageFaces(doc)).toBe(2);
    expect(loads).toEqual(['"Geist" unloaded', "Geist Mono unloaded"]);
    expect(loadPageFaces({} as Document)).toBe(0);
  });
});
