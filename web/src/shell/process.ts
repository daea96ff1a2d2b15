// Page side of the process component.
import { invoke } from "./core";

/** Starts the program again with the same arguments; this process ends and never answers. */
export function relaunch(): Promise<never> {
  return invoke<never>("plugin:process|restart");
}
