import { describe, expect, it } from "vitest";
import { UndoHistory, type HistoryEntry } from "./undoHistory";

const empty = { schedules: [], events: [], links: [] };
const entry = (label: string): HistoryEntry => ({ label, before: empty, after: empty });
const labels = (list: readonly HistoryEntry[]) => list.map((e) => e.label);

function filled(n: number, limit = 50): UndoHistory {
  const h = new UndoHistory(limit);
  for (let i = 1; i <= n; i++) h.push(entry(`step ${i}`));
  return h;
}

describe("UndoHistory", () => {
  it("keeps the newest 50 of 51 steps", () => {
    const h = filled(51);
    expect(h.past).toHaveLength(50);
    expect(h.past[0].label).toBe("step 2");
    const undone: string[] = [];
    while (h.canUndo) undone.push(h.undo()!.label);
    expect(undone).toHaveLength(50);
    expect(undone.at(-1)).toBe("step 2");
    expect(h.undo()).toBeUndefined();
  });

  it.each([
    [3, ["step 1", "step 2", "step 3"]],
    [2, ["step 2", "step 3"]],
    [1, ["step 3"]],
  ])("with limit %i keeps %j of three steps", (limit, expected) => {
    expect(labels(filled(3, limit).past)).toEqual(expected);
  });

  it("moves steps between past and future on undo and redo", () => {
    const h = filled(3);
    expect(h.undo()?.label).toBe("step 3");
    expect(h.undo()?.label).toBe("step 2");
    expect(labels(h.future)).toEqual(["step 3", "step 2"]);
    expect(h.redo()?.label).toBe("step 2");
    expect(labels(h.past)).toEqual(["step 1", "step 2"]);
    expect(h.canRedo).toBe(true);
  });

  it("forgets the undone steps when a new step arrives", () => {
    const h = filled(3);
    h.undo();
    h.push(entry("new"));
    expect(h.canRedo).toBe(false);
    expect(h.redo()).toBeUndefined();
    expect(labels(h.past)).toEqual(["step 1", "step 2", "new"]);
  });

  it("empties both lists on clear", () => {
    const h = filled(2);
    h.undo();
    h.clear();
    expect([h.canUndo, h.canRedo]).toEqual([false, false]);
  });
});
