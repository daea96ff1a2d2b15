import { defineConfig } from "vite";

// The shell's IPC client, built apart from the page as one script with no
// imports: the host injects its text at document start (a user script, so
// it is not one of the document's scripts and its hash is not in the policy).
export default defineConfig({
  build: {
    outDir: "../dist",
    emptyOutDir: false,
    target: "es2022",
    copyPublicDir: false,
    lib: {
      entry: "src/shell/ipcClientEntry.ts",
      formats: ["iife"],
      name: "ipcClient",
      fileName: () => "ipc-client.js",
    },
  },
});
