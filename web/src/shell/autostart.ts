// Page side of the start-with-the-desktop component.
import { invoke } from "./core";

export function enable(): Promise<void> {
  return invoke<void>("plugin:autostart|enable");
}

export function disable(): Promise<void> {
  return invoke<void>("plugin:autostart|disable");
}

export async function isEnabled(): Promise<boolean> {
  return (await invoke<boolean>("plugin:autostart|is_enabled")) === true;
}
