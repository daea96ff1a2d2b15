import { defineConfig } from "vitest/config";

// The fuzz run of the import readers: its own run (make fuzz, and make
// bench), never part of the tests.
export default defineConfig({
  test: {
    include: ["fuzz/**/*.fuzz.ts"],
    environment: "node",
    testTimeout: 3_600_000,
    hookTimeout: 600_000,
  },
});
