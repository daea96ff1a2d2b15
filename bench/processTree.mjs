// Memory of the program as a whole: its processes (the host and WebKit's)
// found under a parent, and their proportional set sizes.
import { readFileSync } from "node:fs";
import { descendants } from "../testkit/program.mjs";

export function pssKiB(pid) {
  try {
    const m = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8").match(/^Pss:\s+(\d+) kB/m);
    return m ? Number(m[1]) : 0;
  } catch {
    return 0;
  }
}

/**
 * Memory this process alone has written (private dirty). PSS moves when
 * another program sharing the same libraries starts or ends, and so does
 * private clean: a library's pages count there while no other process maps
 * them (some 50 MiB of WebKit's). This does not.
 */
export function privateKiB(pid) {
  try {
    const m = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8").match(/^Private_Dirty:\s+(\d+) kB/m);
    return m ? Number(m[1]) : 0;
  } catch {
    return 0;
  }
}

/** PSS of every process below `parent` (the parent itself not counted). */
export function treePss(parent) {
  const pids = descendants(parent);
  return { pids, kib: pids.reduce((sum, p) => sum + pssKiB(p), 0) };
}
