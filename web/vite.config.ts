import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The page is embedded in the host binary and served under its own scheme, so
// every asset path is absolute ("/assets/...") and hashed by the build.
export default defineConfig({
  plugins: [react()],
  base: "/",
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    assetsDir: "assets",
    // WebKitGTK 2.40+ understands ES2022.
    target: "es2022",
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 2000,
  },
});
