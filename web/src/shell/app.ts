import { invoke } from "./core";

/** The application's version, "1.0.1". */
export function getVersion(): Promise<string> {
  return invoke<string>("plugin:app|version");
}
