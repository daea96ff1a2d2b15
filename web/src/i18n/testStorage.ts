import type { LanguageEnvironment, LanguageStorage } from "./language";

/** In-memory browser storage that can be told to refuse reads or writes, as real ones do. */
export class FakeStorage implements LanguageStorage {
  readonly items = new Map<string, string>();
  refuseWrites = false;
  refuseReads = false;

  constructor(initial: Record<string, string> = {}) {
    for (const [k, v] of Object.entries(initial)) this.items.set(k, v);
  }

  getItem(key: string): string | null {
    if (this.refuseReads) throw new DOMException("The operation is insecure.", "SecurityError");
    return this.items.get(key) ?? null;
  }

  setItem(key: string, value: string): void {
    if (this.refuseWrites) throw new DOMException("Quota exceeded", "QuotaExceededError");
    this.items.set(key, value);
  }

  removeItem(key: string): void {
    if (this.refuseWrites) throw new DOMException("The operation is insecure.", "SecurityError");
    this.items.delete(key);
  }
}

/** An environment over the given storage and browser language; a getter that throws stands for one that cannot be read. */
export function fakeEnvironment(
  storage: LanguageStorage | null,
  systemLanguage: string | null | (() => never) = "ru-RU",
): LanguageEnvironment {
  return {
    storage: () => storage,
    systemLanguage: () => (typeof systemLanguage === "function" ? systemLanguage() : systemLanguage),
  };
}

export function unreadable(): never {
  throw new Error("not available");
}
