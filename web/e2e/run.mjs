#!/usr/bin/env node
// Runs the page's end-to-end specs (e2e/*.spec.ts, or the files named on the
// command line) with node:test against the built page in Debian's Chromium.
//   cd web && node e2e/run.mjs [e2e/theme.spec.ts ...]
// TRELVIK_E2E_DIST=<folder> tests a build other than ../dist.
import { spawn } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const dist = join(process.env.TRELVIK_E2E_DIST ?? join(here, "..", "..", "dist"), "index.html");
const chromium = process.env.TRELVIK_CHROMIUM ?? "/usr/bin/chromium";

if (!existsSync(dist)) {
  console.error(`e2e: ${relative(process.cwd(), dist)} is missing; build the page first (npm run build)`);
  process.exit(1);
}
if (!existsSync(chromium)) {
  console.error(`e2e: ${chromium} is missing; install Debian's chromium package (apt-get install chromium)`);
  process.exit(1);
}

const named = process.argv.slice(2);
const specs =
  named.length > 0
    ? named
    : readdirSync(here)
        .filter((f) => f.endsWith(".spec.ts"))
        .sort()
        .map((f) => join(here, f));
if (specs.length === 0) {
  console.error("e2e: no specs found");
  process.exit(1);
}

const child = spawn(
  process.execPath,
  [
    "--import",
    new URL("./register.mjs", import.meta.url).href,
    "--test",
    "--test-reporter=spec",
    "--test-concurrency=2",
    ...specs,
  ],
  { stdio: "inherit" },
);
child.on("exit", (code, signal) => process.exit(code ?? (signal ? 1 : 0)));
