import { beforeEach, describe, expect, it, vi } from "vitest";

type Notices = typeof import("./notices");
let notices: Notices;

beforeEach(async () => {
  vi.resetModules();
  notices = await import("./notices");
});

const kinds = (into: string[]) => (n: import("./notices").StoreNotice) =>
  into.push(n.kind === "saveFailed" ? `${n.kind}:${n.message}` : n.kind);

describe("store notices", () => {
  it("given before anyone listens reach the first listener in their order, later ones every listener", () => {
    notices.notify({ kind: "saveFailed", message: "disk full" });
    notices.notify({ kind: "duplicated" });
    const first: string[] = [];
    const second: string[] = [];
    const stop = notices.listenToStore(kinds(first));
    notices.listenToStore(kinds(second));
    notices.notify({ kind: "restored" });
    stop();
    notices.notify({ kind: "nothingToUndo" });
    expect(first).toEqual(["saveFailed:disk full", "duplicated", "restored"]);
    expect(second).toEqual(["restored", "nothingToUndo"]);
  });

  it("in a window that never listens, only the latest are kept", () => {
    for (let i = 0; i < 50; i++) notices.notify({ kind: "saveFailed", message: String(i) });
    const got: string[] = [];
    notices.listenToStore(kinds(got));
    expect(got.length).toBeGreaterThan(0);
    expect(got.length).toBeLessThan(50);
    expect(got).toEqual(got.map((_, i) => `saveFailed:${50 - got.length + i}`));
  });
});
