import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { Features } from "lightningcss";
import { FIRST_MODULES_META, firstModulesOf } from "./src/app/firstModules";

const here = dirname(fileURLToPath(import.meta.url));

// WebKitGTK 2.40 has the CSS of Safari 16.4: cascade layers, color-mix() and
// oklab() work, nesting does not. Tailwind already lowers for this target and
// Vite's minifier is told the same. On top of that the minifier always writes
// an sRGB fallback before any lab-family or light-dark() colour, so a colour
// never depends on the engine's newer colour support.
const WEBKIT_TARGET = "safari16.4";
const ALWAYS_LOWERED =
  Features.Nesting |
  Features.ColorFunction |
  Features.OklabColors |
  Features.LabColors |
  Features.P3Colors |
  Features.LightDark;

// The modules the main window's first drawing waits for: its root, the
// data store and the store's snackbars (shown from the store's start), with
// what they import. The document names them for the entry's first module,
// which imports them at once.
const MAIN_WINDOW_ROOTS = [
  /\/src\/app\/App\.tsx$/,
  /\/src\/store\/dataStore\.ts$/,
  /\/src\/flows\/storeSnackbars\.ts$/,
];

function nameFirstModules(): Plugin {
  return {
    name: "trelvik-first-modules",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler: (_html, ctx) =>
        ctx.bundle
          ? [
              {
                tag: "meta",
                attrs: { name: FIRST_MODULES_META, content: firstModulesOf(ctx.bundle, MAIN_WINDOW_ROOTS).join(" ") },
                injectTo: "head",
              },
            ]
          : [],
    },
  };
}

// The page is embedded in the host binary and served under its own scheme, so
// every asset path is absolute ("/assets/...") and hashed by the build.
export default defineConfig({
  plugins: [react(), tailwindcss(), nameFirstModules()],
  base: "/",
  resolve: {
    alias: {
      "@fonts/geist": resolve(here, "node_modules/geist/dist/fonts"),
    },
  },
  css: {
    lightningcss: { include: ALWAYS_LOWERED },
  },
  server: {
    fs: { allow: [here] },
  },
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    assetsDir: "assets",
    // WebKitGTK 2.40+ understands ES2022.
    target: "es2022",
    cssTarget: WEBKIT_TARGET,
    cssMinify: "lightningcss",
    modulePreload: false,
    chunkSizeWarningLimit: 2000,
  },
});
