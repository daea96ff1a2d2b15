import { describe, expect, it } from "vitest";
import { englishPlural, russianPlural } from "./plural";

describe("russianPlural", () => {
  it.each([
    [1, "one"],
    [2, "few"],
    [3, "few"],
    [4, "few"],
    [5, "many"],
    [0, "many"],
    [11, "many"],
    [12, "many"],
    [13, "many"],
    [14, "many"],
    [21, "one"],
    [22, "few"],
    [25, "many"],
    [34, "few"],
    [101, "one"],
    [111, "many"],
    [112, "many"],
  ])("%i takes the %s form", (n, form) => {
    expect(russianPlural(n, "one", "few", "many")).toBe(form);
  });
});

describe("englishPlural", () => {
  it.each([
    [1, "event"],
    [0, "events"],
    [2, "events"],
    [21, "events"],
  ])("%i gives %s", (n, word) => {
    expect(englishPlural(n, "event")).toBe(word);
  });

  it("uses an irregular plural when one is given", () => {
    expect(englishPlural(3, "child", "children")).toBe("children");
    expect(englishPlural(1, "child", "children")).toBe("child");
  });
});
