// Page side of the URL opener: the system's default programs.
import { invoke } from "./core";

export function openUrl(url: string): Promise<void> {
  return invoke<void>("plugin:opener|open_url", { url });
}

/** Opens the file manager on the item's folder with the item selected. */
export function revealItemInDir(path: string): Promise<void> {
  return invoke<void>("plugin:opener|reveal_item_in_dir", { paths: [path] });
}
