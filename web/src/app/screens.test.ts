// @vitest-environment jsdom
import { describe, expect, expectTypeOf, it } from "vitest";
import { moduleComponent, prepareModule, type ModuleName } from "./screens";

const lazyType = Symbol.for("react.lazy");
const isLazy = (c: unknown) =>
  typeof c === "object" && c !== null && (c as { $$typeof?: symbol }).$$typeof === lazyType;

describe("prepareModule", () => {
  it("makes a screen loaded ahead drawable at once, without a lazy wrapper", async () => {
    await prepareModule("AgendaView");
    const component = moduleComponent("AgendaView");
    expect(typeof component).toBe("function");
    expect(isLazy(component)).toBe(false);
  });

  it("keeps the component already handed out, so a drawn screen is not mounted afresh", async () => {
    const first = moduleComponent("LinksView");
    expect(isLazy(first)).toBe(true);
    await prepareModule("LinksView");
    expect(moduleComponent("LinksView")).toBe(first);
  });

  it("settles at once for a screen of the root's own module", async () => {
    await expect(prepareModule("HomeView")).resolves.toBeUndefined();
    expect(isLazy(moduleComponent("HomeView"))).toBe(false);
  });
});

// Checked by the compiler on every build (tsc reads the tests too).
describe("the table of modules", () => {
  it("takes only names that have a module, and hands out each one's props", () => {
    expectTypeOf<"NoSuchView">().not.toExtend<ModuleName>();
    expectTypeOf<"HomeView" | "RecoveryScreen">().toExtend<ModuleName>();
    expectTypeOf(moduleComponent("RecoveryScreen")).parameter(0).toHaveProperty("error").toEqualTypeOf<string>();
  });
});
