import { describe, expect, it } from "vitest";
import { joinClassNames } from "./classNames";

describe("joinClassNames", () => {
  it.each([
    [[], ""],
    [[false, "", null, undefined], ""],
    [["a"], "a"],
    [["a", false, "b", "", "c"], "a b c"],
    [[undefined, "only"], "only"],
  ] as const)("%j → %j", (names, expected) => {
    expect(joinClassNames(...names)).toBe(expected);
  });
});
