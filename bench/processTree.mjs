// Memory of the program as a whole: its processes (the host and WebKit's)
// found under a parent, and their proportional set sizes.
import { readFileSync } from "node:fs";
import { descendants } from "../host/tests/e2e/webdriver.mjs";

export function pssKiB(pid) {
  try {
    const m = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8").match(/^Pss:\s+(\d+) kB/m);
    return m ? Number(m[1]) : 0;
  } catch {
    return 0;
  }
}

/**
 * Memory no other process shares (private clean and dirty). PSS moves when
 * another program sharing the same libraries starts or ends; this does not.
 */
export function privateKiB(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return [...text.matchAll(/^Private_(?:Clean|Dirty):\s+(\d+) kB/gm)].reduce((sum, m) => sum + Number(m[1]), 0);
  } catch {
    return 0;
  }
}

/** PSS of every process below `parent` (the parent itself not counted). */
export function treePss(parent) {
  const pids = descendants(parent);
  return { pids, kib: pids.reduce((sum, p) => sum + pssKiB(p), 0) };
}
