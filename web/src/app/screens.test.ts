// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { moduleComponent, prepareModule } from "./screens";

const lazyType = Symbol.for("react.lazy");
const isLazy = (c: unknown) => typeof c === "object" && c !== null && (c as { $$typeof?: symbol }).$$typeof === lazyType;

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

  it("settles for a name this build has no module for", async () => {
    await expect(prepareModule("NoSuchView")).resolves.toBeUndefined();
    expect(moduleComponent("NoSuchView")).toBeNull();
  });
});
