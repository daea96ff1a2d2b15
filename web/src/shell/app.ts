import { invoke } from "./core";

/** The application's version, as the host was built with it. */
export function getVersion(): Promise<string> {
  return invoke<string>("plugin:app|version");
}
