import { existsSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { Features } from "lightningcss";

const here = dirname(fileURLToPath(import.meta.url));

// The colour emoji face comes from the system's font package rather than the
// repository: it is 11 MB, and the package keeps it current.
const EMOJI_DIR = "/usr/share/fonts/truetype/noto";
const EMOJI_FILE = "NotoColorEmoji.ttf";

function emojiFontDir(): string {
  if (!existsSync(resolve(EMOJI_DIR, EMOJI_FILE))) {
    throw new Error(
      `${EMOJI_DIR}/${EMOJI_FILE} is missing: install the Debian package fonts-noto-color-emoji ` +
        "(scripts/setup.sh does) before building the page",
    );
  }
  return EMOJI_DIR;
}

// WebKitGTK 2.40 has the CSS of Safari 16.4: cascade layers, color-mix() and
// oklab() work, nesting does not. Tailwind already lowers for this target and
// Vite's minifier is told the same. On top of that the minifier always writes
// an sRGB fallback before any lab-family or light-dark() colour, so a colour
// never depends on the engine's newer colour support.
const WEBKIT_TARGET = "safari16.4";
const ALWAYS_LOWERED =
  Features.Nesting | Features.ColorFunction | Features.OklabColors | Features.LabColors | Features.P3Colors | Features.LightDark;

// The page is embedded in the host binary and served under its own scheme, so
// every asset path is absolute ("/assets/...") and hashed by the build.
export default defineConfig(({ command }) => {
  const emoji = command === "build" ? emojiFontDir() : EMOJI_DIR;
  return {
    plugins: [react(), tailwindcss()],
    base: "/",
    resolve: {
      alias: {
        "@fonts/geist": resolve(here, "node_modules/geist/dist/fonts"),
        "@fonts/emoji": emoji,
      },
    },
    css: {
      lightningcss: { include: ALWAYS_LOWERED },
    },
    server: {
      fs: { allow: [here, emoji] },
    },
    build: {
      outDir: "../dist",
      emptyOutDir: true,
      assetsDir: "assets",
      // WebKitGTK 2.40+ understands ES2022.
      target: "es2022",
      cssTarget: WEBKIT_TARGET,
      cssMinify: "lightningcss",
      modulePreload: { polyfill: false },
      chunkSizeWarningLimit: 2000,
    },
  };
});
