import { defineConfig } from "vitest/config";

// Daylight-saving cases run in a run of their own under a zone with DST
// (TRELVIK_DST=1, TZ=Europe/Berlin); the default run uses Europe/Moscow.
const dst = process.env.TRELVIK_DST === "1";

export default defineConfig({
  test: {
    include: dst ? ["src/**/*.dst.test.ts"] : ["src/**/*.test.ts", "src/**/*.test.tsx"],
    exclude: dst ? [] : ["src/**/*.dst.test.ts", "node_modules/**"],
    environment: "node",
    // Screen tests render whole views in jsdom; on a loaded two-core machine
    // the first render of a file can take several seconds.
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
