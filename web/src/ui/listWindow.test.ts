import { describe, expect, it } from "vitest";
import { ShapeHeights, itemsIn, stackTops } from "./listWindow";

describe("a stack of items", () => {
  // Tops 0, 15, 45, 55; bottom 95.
  const heights = [10, 25, 5, 40];
  const tops = stackTops(heights, 5);

  it("lays the items one under the other with the gap between, the last entry its bottom", () => {
    expect([...tops]).toEqual([0, 15, 45, 55, 95]);
    expect([...stackTops([], 5, 3)]).toEqual([3]);
    expect([...stackTops([10], 5, 1)]).toEqual([1, 11]);
  });

  it.each([
    ["the top", 0, 12, [0, 1]],
    ["a gap only", 11, 14, [1, 1]],
    ["one pixel of an item", 39, 41, [1, 2]],
    ["touching the next item's top", 20, 45, [1, 2]],
    ["the middle", 20, 60, [1, 4]],
    ["past the end", 100, 200, [4, 4]],
    ["above the start", -50, -1, [0, 0]],
    ["the whole", -50, 500, [0, 4]],
  ] as const)("finds the items overlapping %s", (_, top, bottom, expected) => {
    expect(itemsIn(tops, heights, { top, bottom })).toEqual(expected);
  });
});

describe("heights by shape", () => {
  it("takes a guess until one of the shape is measured, then that for all of it, and an odd one's own", () => {
    const sizes = new ShapeHeights({ plain: 50 });
    expect(sizes.get("plain", "a")).toBe(50);
    expect(sizes.learn("plain", "a", 56)).toBe(true);
    expect([sizes.get("plain", "a"), sizes.get("plain", "b")]).toEqual([56, 56]);
    expect(sizes.learn("plain", "b", 56)).toBe(false);
    expect(sizes.learn("plain", "c", 70)).toBe(true);
    expect([sizes.get("plain", "c"), sizes.get("plain", "d")]).toEqual([70, 56]);
    // Back to the shape's own height, and a size from a document without layout changes nothing.
    expect(sizes.learn("plain", "c", 56)).toBe(true);
    expect(sizes.get("plain", "c")).toBe(56);
    expect(sizes.learn("plain", "a", 0)).toBe(false);
    expect(sizes.get("other", "x")).toBe(0);
  });

  it("keeps an item's figures under two shapes apart (a row and the mark before it share its key)", () => {
    const sizes = new ShapeHeights({ row: 60, mark: 33 });
    sizes.learn("row", "a", 60);
    sizes.learn("mark", "a", 35);
    expect(sizes.learn("mark", "b", 36)).toBe(true);
    expect([sizes.get("row", "b"), sizes.get("mark", "b")]).toEqual([60, 36]);
    // Measured again alike, nothing changes: a list that re-measures on a change settles.
    expect([sizes.learn("row", "b", 60), sizes.learn("mark", "b", 36)]).toEqual([false, false]);
  });

  it("reports no change when the first measure equals the guess", () => {
    const sizes = new ShapeHeights({ plain: 56 });
    expect(sizes.learn("plain", "a", 56)).toBe(false);
  });
});
