// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { toastShape } from "./toastShape";

/** Gives an element a layout box (jsdom lays nothing out): its offsets within `parent`. */
function place(el: Element, parent: Element | null, left: number, top: number, width: number, height: number) {
  const box = { offsetParent: parent, offsetLeft: left, offsetTop: top, offsetWidth: width, offsetHeight: height };
  for (const [k, v] of Object.entries(box)) Object.defineProperty(el, k, { value: v, configurable: true });
}

// Two toasts as the window draws them: the upper one with its details half
// open, the lower one leaving.
function fixture() {
  document.body.innerHTML = `
    <div data-toast-list>
      <div data-toast="a"><div class="group">
        <div data-toast-pill></div>
        <div class="wrap"><div data-toast-details></div></div>
        <button data-toast-close></button>
      </div></div>
      <div data-toast="b" data-leaving><div class="group"><div data-toast-pill></div></div></div>
    </div>`;
  const q = (s: string) => document.querySelector(s)!;
  const group = q('[data-toast="a"] .group');
  // The toast's group is placed; its parts are laid out within it.
  place(group, document.body, 10, 10, 480, 96);
  place(q('[data-toast="a"] [data-toast-pill]'), group, 0, 0, 480, 66);
  place(q('[data-toast="a"] .wrap'), group, 0, 66, 480, 30);
  place(q('[data-toast="a"] [data-toast-details]'), group, 16, 70, 448, 50);
  place(q('[data-toast="a"] [data-toast-close]'), group, -6, -6, 24, 24);
  place(q('[data-toast="b"] [data-toast-pill]'), document.body, 10, 114, 480, 66);
  return { list: q("[data-toast-list]"), group };
}

afterEach(() => {
  vi.restoreAllMocks();
  document.body.innerHTML = "";
});

const pointerOn = (el: Element | null) => {
  const matches = Element.prototype.matches;
  vi.spyOn(Element.prototype, "matches").mockImplementation(function (this: Element, s: string) {
    return s === ":hover" ? this === el : matches.call(this, s);
  });
};

describe("toastShape", () => {
  it("covers the pills that stay and their open details, clipped as they grow", () => {
    const { list } = fixture();
    pointerOn(null);
    expect(toastShape(list)).toEqual([
      { x: 10, y: 10, width: 480, height: 66, radius: 22 },
      { x: 26, y: 80, width: 448, height: 26, radius: 16 },
    ]);
    place(document.querySelector(".wrap")!, document.querySelector(".group"), 0, 66, 480, 0);
    expect(toastShape(list)).toHaveLength(1);
  });

  it("adds the close button while the pointer is on its toast", () => {
    const { list, group } = fixture();
    pointerOn(group);
    expect(toastShape(list).at(-1)).toEqual({ x: 4, y: 4, width: 24, height: 24, radius: 12 });
  });
});
