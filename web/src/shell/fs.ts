// Page side of the file component; every path must have been picked in a dialog.
import { invoke } from "./core";

/** The file's bytes (the host answers them as a list of numbers). */
export async function readFile(path: string): Promise<Uint8Array> {
  const answer = await invoke<unknown>("plugin:fs|read_file", { path });
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]);
  throw new Error("the file component answered no bytes");
}

export async function readTextFile(path: string): Promise<string> {
  const answer = await invoke<unknown>("plugin:fs|read_text_file", { path });
  if (typeof answer === "string") return answer;
  if (Array.isArray(answer)) return new TextDecoder().decode(Uint8Array.from(answer as number[]));
  throw new Error("the file component answered no text");
}

/** Writes UTF-8 text. The text travels as the request body, so large files
 * need no JSON escaping; the path goes beside it, percent-encoded. */
export function writeTextFile(path: string, text: string): Promise<void> {
  return invoke<void>("plugin:fs|write_text_file", new TextEncoder().encode(text), {
    headers: { path: encodeURIComponent(path) },
  });
}
