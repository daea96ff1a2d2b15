// @vitest-environment jsdom
import { act, Profiler } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { Event } from "../model/records";
import { makeEvent } from "../model/testEvents";
import { dataStore } from "../store/dataStore";
import { $all, renderView, resetViews, setData } from "../screens/testViews";
import { TagFilterPanel } from "./TagFilterPanel";

afterEach(resetViews);

const EVENTS = [
  makeEvent({ id: "a", title: "A", tags: ["study"] }),
  makeEvent({ id: "b", title: "B", tags: ["study", "gym"] }),
  makeEvent({ id: "c", title: "C", tags: [] }),
];

/** The panel over EVENTS, with the number of times React has drawn it. */
function showPanel(): { renders: () => number } {
  setData(EVENTS);
  let renders = 0;
  renderView(
    <Profiler id="tags" onRender={() => renders++}>
      <TagFilterPanel />
    </Profiler>,
  );
  return { renders: () => renders };
}

const chips = () => $all("button[aria-pressed]").map((b) => b.textContent);
const change = (edit: (events: readonly Event[]) => Event[]) =>
  act(() => dataStore.setState({ events: edit(dataStore.getState().events) }));

describe("the tag panel", () => {
  it("is not drawn again when an edit leaves the tags and their counts as they were", () => {
    const panel = showPanel();
    const first = panel.renders();
    change((events) => events.map((e) => (e.id === "a" ? { ...e, title: "A moved", start: "2026-03-03T10:00" } : e)));
    change((events) => [...events, makeEvent({ id: "d", title: "D", tags: [] })]);
    // The same tags moved from one event to another: same counts.
    change((events) =>
      events.map((e) => (e.id === "a" ? { ...e, tags: [] } : e.id === "c" ? { ...e, tags: ["study"] } : e)),
    );
    expect(panel.renders()).toBe(first);
    expect(chips()).toEqual(["#study2", "#gym1"]);
  });

  it.each([
    [
      "a count changes",
      (events: readonly Event[]) => events.map((e) => (e.id === "c" ? { ...e, tags: ["gym"] } : e)),
      ["#gym2", "#study2"],
    ],
    [
      "a tag appears",
      (events: readonly Event[]) => [...events, makeEvent({ id: "d", tags: ["read"] })],
      ["#study2", "#gym1", "#read1"],
    ],
    ["a tag goes", (events: readonly Event[]) => events.filter((e) => e.id !== "b"), ["#study1"]],
  ])("is drawn again when %s", (_, edit, shown) => {
    const panel = showPanel();
    const first = panel.renders();
    change(edit);
    // Its chips' own parts may commit once more as they mount.
    expect(panel.renders()).toBeGreaterThan(first);
    expect(chips()).toEqual(shown);
  });
});
