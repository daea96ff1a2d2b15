// @vitest-environment jsdom
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import { DRAG_THRESHOLD, installDragRegions } from "./dragRegion";

const calls: string[] = [];

beforeAll(() => {
  window.__TRELVIK_IPC__ = {
    label: "main",
    invoke: (cmd: string) => {
      calls.push(cmd.replace("plugin:window|", ""));
      return Promise.resolve(null);
    },
    register: () => 1,
    unregister: () => undefined,
  };
  document.body.innerHTML = `<header data-drag-region><span id="name">Trelvik</span><button id="close">x</button></header><main id="page"></main>`;
  installDragRegions(document);
});

beforeEach(() => {
  calls.length = 0;
  // Each case starts with no press under way.
  document.dispatchEvent(new MouseEvent("mouseup", { bubbles: true }));
});

type Step = ["down", string, number] | ["move", number, number?] | ["up"] | ["down-right", string];

function run(steps: Step[]): string[] {
  for (const step of steps) {
    if (step[0] === "down" || step[0] === "down-right") {
      const el = document.getElementById(step[1])!;
      const detail = step[0] === "down" ? step[2] : 1;
      el.dispatchEvent(
        new MouseEvent("mousedown", {
          bubbles: true,
          button: step[0] === "down" ? 0 : 2,
          detail,
          screenX: 100,
          screenY: 50,
        }),
      );
    } else if (step[0] === "move") {
      document.dispatchEvent(
        new MouseEvent("mousemove", { bubbles: true, screenX: 100 + step[1], screenY: 50, buttons: step[2] ?? 1 }),
      );
    } else {
      document.dispatchEvent(new MouseEvent("mouseup", { bubbles: true, button: 0 }));
    }
  }
  return [...calls];
}

describe("drag regions", () => {
  it.each<[string, Step[], string[]]>([
    ["a click leaves the window where it is", [["down", "name", 1], ["up"]], []],
    [
      "a press that trembles below the threshold does not move it",
      [["down", "name", 1], ["move", DRAG_THRESHOLD - 1], ["up"]],
      [],
    ],
    [
      "a drag past the threshold moves it once",
      [["down", "name", 1], ["move", 1], ["move", DRAG_THRESHOLD], ["move", 40], ["up"]],
      ["start_dragging"],
    ],
    [
      "a double click maximises and starts no move",
      [["down", "name", 1], ["up"], ["down", "name", 2], ["up"]],
      ["toggle_maximize"],
    ],
    ["a drag after a double click does not move it", [["down", "name", 2], ["move", 40], ["up"]], ["toggle_maximize"]],
    [
      "a control in the region keeps its press",
      [
        ["down", "close", 1],
        ["move", 40],
        ["down", "close", 2],
      ],
      [],
    ],
    [
      "outside a region nothing happens",
      [
        ["down", "page", 1],
        ["move", 40],
        ["down", "page", 2],
      ],
      [],
    ],
    [
      "another button does not drag",
      [
        ["down-right", "name"],
        ["move", 40],
      ],
      [],
    ],
    [
      "a release the page missed ends the press",
      [
        ["down", "name", 1],
        ["move", 40, 0],
        ["move", 40],
      ],
      [],
    ],
  ])("%s", (_, steps, expected) => {
    expect(run(steps)).toEqual(expected);
  });
});
