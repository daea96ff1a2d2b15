// The repository's errors, in a module of their own: the SQL repository
// needs them and is itself imported by the repository's module.
/** Why the database cannot be used; the data store shows it as its error. */
export class DatabaseOpenError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "DatabaseOpenError";
  }
}

/** The message of an error object, or the text form of anything else thrown. */
export function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
