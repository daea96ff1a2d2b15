// Page side of the file-dialog component. A path picked here may be read or
// written through the file component for the rest of the process.
import { invoke } from "./core";

export interface DialogFilter {
  readonly name: string;
  readonly extensions: readonly string[];
}

export interface OpenDialogOptions {
  readonly multiple?: boolean;
  readonly directory?: boolean;
  readonly filters?: readonly DialogFilter[];
  readonly defaultPath?: string;
  readonly title?: string;
  /** The buttons' texts; without them the system's, in the system's language. */
  readonly acceptLabel?: string;
  readonly cancelLabel?: string;
}

export interface SaveDialogOptions {
  readonly defaultPath?: string;
  readonly filters?: readonly DialogFilter[];
  readonly title?: string;
  /** The buttons' texts; without them the system's, in the system's language. */
  readonly acceptLabel?: string;
  readonly cancelLabel?: string;
}

/** The picked path (a list of them with `multiple`), or null when cancelled. */
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("plugin:dialog|open", { options });
}

/** The chosen path, or null when cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { options });
}
