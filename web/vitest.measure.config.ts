import { defineConfig } from "vitest/config";

// Measurements that print figures beside their goals (make bench).
export default defineConfig({
  test: {
    include: ["bench/**/*.measure.ts"],
    environment: "node",
    testTimeout: 600_000,
  },
});
