// Page side of the operating-system notification component.
import { invoke } from "./core";

export type Permission = "granted" | "denied" | "default";

export async function isPermissionGranted(): Promise<boolean> {
  return (await invoke<boolean>("plugin:notification|is_permission_granted")) === true;
}

export async function requestPermission(): Promise<Permission> {
  const answer = await invoke<unknown>("plugin:notification|request_permission");
  return answer === "granted" || answer === "denied" ? answer : "default";
}

export function sendNotification(options: { title: string; body?: string; icon?: string }): Promise<void> {
  return invoke<void>("plugin:notification|notify", { ...options });
}
