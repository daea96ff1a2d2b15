// Writes the package's copyright file: the program's own notice, then every
// package the embedded page is built from (the lock file's non-development
// entries) with its licence text, so the list follows the lock file.
//   node bundled_copyright.mjs <head file> <web folder> <output>
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [head, web, out] = process.argv.slice(2);
if (!out) throw new Error("usage: bundled_copyright.mjs HEAD WEB_DIR OUTPUT");

// Licences whose text Debian ships in /usr/share/common-licenses.
const COMMON = new Set(["Apache-2.0", "MPL-2.0", "CC0-1.0", "GPL-2", "GPL-3", "LGPL-2.1", "LGPL-3"]);

const lock = JSON.parse(readFileSync(join(web, "package-lock.json"), "utf8"));
const parts = [readFileSync(head, "utf8").trimEnd()];
const problems = [];
const entries = Object.entries(lock.packages)
  .filter(([path, e]) => path && !e.dev && !e.devOptional)
  .sort(([a], [b]) => a.localeCompare(b));
for (const [path, e] of entries) {
  const name = path.replace(/^.*node_modules\//, "");
  const licence = e.license ?? "";
  if (!licence) problems.push(`${name} names no licence`);
  let text;
  if (COMMON.has(licence)) {
    text = `On Debian systems the full text of ${licence} is in /usr/share/common-licenses/${licence}.`;
  } else {
    const dir = join(web, path);
    const file = existsSync(dir) && readdirSync(dir).find((f) => /^(licen[cs]e|copying)(\.|$)/i.test(f));
    if (!file) problems.push(`${name}: no licence file in ${dir}`);
    else text = readFileSync(join(dir, file), "utf8").replace(/\r\n?/g, "\n").trim();
  }
  parts.push(`${"-".repeat(72)}\n${name} ${e.version}\nLicense: ${licence}\n\n${text ?? ""}`);
}
if (problems.length) {
  console.error(`bundled_copyright: ${problems.join("; ")}`);
  process.exit(1);
}
writeFileSync(out, parts.join("\n\n") + "\n");
