import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NoteAutosave, type WrittenChanges } from "./autosave";

interface Rig {
  saver: NoteAutosave;
  writes: WrittenChanges[];
  statuses: string[];
  /** Failures of the next writes (null: written); written when none is left. */
  answers: (string | null)[];
  serialised: number;
}

function rig(): Rig {
  const r: Rig = { writes: [], statuses: [], answers: [], serialised: 0, saver: null as unknown as NoteAutosave };
  r.saver = new NoteAutosave(
    async (changes) => {
      r.writes.push(changes);
      return r.answers.shift() ?? null;
    },
    (s) => r.statuses.push(s.kind === "error" ? `error: ${s.message}` : s.kind),
  );
  return r;
}

const doc = (r: Rig, text: string) => () => {
  r.serialised++;
  return text;
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("note autosave", () => {
  it("writes once, 600 ms after the last of two seconds of typing, serialising the document once", async () => {
    const r = rig();
    for (let ms = 0; ms < 2000; ms += 100) {
      r.saver.change({ content: doc(r, `text ${ms}`) });
      await vi.advanceTimersByTimeAsync(100);
    }
    r.saver.change({ title: "Title" });
    await vi.advanceTimersByTimeAsync(599);
    expect(r.writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.writes).toEqual([{ title: "Title", content: "text 1900" }]);
    expect(r.serialised).toBe(1);
    expect(r.statuses.at(-1)).toBe("saved");
  });

  it("writes at once on flush and then has nothing more to write", async () => {
    const r = rig();
    r.saver.change({ title: "A" });
    await r.saver.flush();
    expect(r.writes).toEqual([{ title: "A" }]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.writes).toHaveLength(1);
  });

  it("shows an error after a failed write and writes the kept change with the next one", async () => {
    const r = rig();
    r.answers.push("disk full");
    r.saver.change({ title: "A", content: doc(r, "one") });
    await vi.advanceTimersByTimeAsync(600);
    expect(r.statuses.at(-1)).toBe("error: disk full");
    expect(r.saver.hasPending()).toBe(true);
    r.saver.change({ title: "B" });
    expect(r.statuses.at(-1)).toBe("saving");
    await vi.advanceTimersByTimeAsync(600);
    expect(r.writes).toEqual([
      { title: "A", content: "one" },
      { title: "B", content: "one" },
    ]);
    expect(r.statuses.at(-1)).toBe("saved");
  });

  it("does not call a change saved while a newer one still waits", async () => {
    const r = rig();
    let release = (_: string | null) => undefined as void;
    const saver = new NoteAutosave(
      (c) => {
        r.writes.push(c);
        return new Promise<string | null>((res) => (release = res));
      },
      (s) => r.statuses.push(s.kind === "error" ? `error: ${s.message}` : s.kind),
    );
    saver.change({ title: "A" });
    await vi.advanceTimersByTimeAsync(600);
    saver.change({ title: "AB" });
    release(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(r.statuses.at(-1)).toBe("saving");
  });

  it("forgets the pending change when the note is deleted", async () => {
    const r = rig();
    r.saver.change({ title: "A" });
    r.saver.drop();
    await vi.advanceTimersByTimeAsync(1000);
    await r.saver.flush();
    expect(r.writes).toEqual([]);
  });
});
