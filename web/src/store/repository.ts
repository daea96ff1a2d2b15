// The page's one way to read and write the user's records: the SQL
// repository inside the desktop shell, the preview repository (browser
// storage) in an ordinary browser.
import { sqlComponent } from "../platform/bridge";
// Part of the first script, not a module fetched after it: the main window
// asks for its data while React's code is still being evaluated.
import { createSqlRepository } from "./sqlRepository";
import type { Repository } from "./repositoryTypes";

export { DatabaseOpenError, errorMessage } from "./openErrors";

let repository: Promise<Repository> | null = null;

/**
 * Decided once per page; a failed open stays failed until the page reloads.
 * `readAll`: the first full load is asked for along with the open.
 */
export function getRepository(options: { readonly readAll?: boolean } = {}): Promise<Repository> {
  const sql = sqlComponent();
  repository ??= sql
    ? createSqlRepository(sql, options.readAll === true)
    : import("./previewRepository").then((m) => m.createPreviewRepository());
  return repository;
}
