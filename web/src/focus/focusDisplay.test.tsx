// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../ui/testRender";
import { BREAK_COLOR, FocusRing } from "./FocusRing";
import { createFocusSession } from "./focusSession";
import { LabelledFocusDial } from "./LabelledFocusDial";
import { RollingClock, ROLL_MS, rollSteps } from "./RollingClock";

afterEach(cleanup);

const shifts = (el: Element) =>
  [...el.querySelectorAll<HTMLElement>("[style*=translateY]")].map((s) => s.style.transform);

describe("RollingClock", () => {
  it.each([
    [0, "00:00", ["translateY(-0em)", "translateY(-0em)", "translateY(-0em)", "translateY(-0em)"]],
    [-3000, "00:00", ["translateY(-0em)", "translateY(-0em)", "translateY(-0em)", "translateY(-0em)"]],
    [100 * 60_000 + 5000, "99:05", ["translateY(-9em)", "translateY(-9em)", "translateY(-0em)", "translateY(-5em)"]],
  ])("%d ms reads %s and moves each strip by its digit", (ms, label, moves) => {
    const { container } = render(<RollingClock ms={ms} />);
    expect(container.querySelector("[role=timer]")?.getAttribute("aria-label")).toBe(label);
    expect(shifts(container)).toEqual(moves);
  });
});

describe("the roll of a digit", () => {
  it.each([
    ["a second's digit", 0, 35, 1],
    ["at a scale of two", 0, 35, 2],
    ["9 back to 0", 315, 0, 1],
    ["less than a pixel", 10, 10.4, 1],
  ])("%s moves one device pixel or more a step and ends on its place in time", (_, from, to, ratio) => {
    const steps = rollSteps(from, to, ratio);
    expect(steps.at(-1)?.px).toBe(to);
    expect(steps.at(-1)?.at).toBeLessThanOrEqual(ROLL_MS);
    const device = steps.map((s) => Math.round(s.px * ratio));
    expect(new Set(device).size).toBe(device.length);
    expect(device).toEqual([...device].sort((a, b) => (from < to ? a - b : b - a)));
    expect(steps.map((s) => s.at)).toEqual([...steps.map((s) => s.at)].sort((a, b) => a - b));
    // Far fewer than the 30 frames of a half second at 60 Hz: the pixels that change.
    expect(steps.length).toBeLessThanOrEqual(Math.abs(to - from) * ratio < 1 ? 1 : 24);
  });

  const strips = (el: Element) => [...el.querySelectorAll<HTMLElement>("[role=timer] > span > span")];

  it("draws its steps from timers and comes to rest on the digit, continuing from where a change finds it", () => {
    vi.useFakeTimers();
    try {
      const { container, rerender } = render(<RollingClock ms={1000} style={{ fontSize: "20px" }} />);
      const last = () => strips(container)[3].style.transform;
      expect(last()).toBe("translateY(-1em)");
      rerender(<RollingClock ms={3000} style={{ fontSize: "20px" }} />);
      expect(last()).toBe("translateY(-1em)");
      vi.advanceTimersByTime(50);
      const mid = Number(/-([\d.]+)px/.exec(last())?.[1]);
      expect(mid).toBeGreaterThan(20);
      expect(mid).toBeLessThan(60);
      // A change mid-roll goes on from the pixel shown, not from a rest.
      rerender(<RollingClock ms={2000} style={{ fontSize: "20px" }} />);
      vi.advanceTimersByTime(17);
      expect(Math.abs(Number(/-([\d.]+)px/.exec(last())?.[1]) - mid)).toBeLessThan(5);
      vi.advanceTimersByTime(ROLL_MS);
      expect(last()).toBe("translateY(-2em)");
      expect(vi.getTimerCount()).toBe(0);
      // Unmounted mid-roll, it leaves no timer behind.
      rerender(<RollingClock ms={5000} style={{ fontSize: "20px" }} />);
      expect(vi.getTimerCount()).toBeGreaterThan(0);
      cleanup();
      expect(vi.getTimerCount()).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });

  it("jumps with reduced motion", () => {
    vi.useFakeTimers();
    vi.stubGlobal("matchMedia", (q: string) => ({ matches: q.includes("reduce") }));
    try {
      const { container, rerender } = render(<RollingClock ms={1000} style={{ fontSize: "20px" }} />);
      rerender(<RollingClock ms={4000} style={{ fontSize: "20px" }} />);
      expect(strips(container)[3].style.transform).toBe("translateY(-4em)");
      expect(vi.getTimerCount()).toBe(0);
    } finally {
      vi.unstubAllGlobals();
      vi.useRealTimers();
    }
  });
});

describe("FocusRing", () => {
  const work = createFocusSession("k", "T", 10_000_000, 0, { workMin: 25, breakMin: 5 });
  const arc = (el: Element) => el.querySelectorAll("circle")[1] as SVGCircleElement;

  it("draws the arc as the share done, hidden at the very start, in lavender during a break", () => {
    const { container, rerender } = render(<FocusRing focus={work} color="#ff0000" size={100} stroke={4} now={0} />);
    expect(arc(container).style.opacity).toBe("0");
    rerender(<FocusRing focus={work} color="#ff0000" size={100} stroke={4} now={750_000} />);
    const c = 2 * Math.PI * 48;
    // Half of 301.6 px, held to a whole pixel.
    expect(arc(container).getAttribute("stroke-dasharray")).toBe(`151 ${c}`);
    expect(arc(container).getAttribute("stroke")).toBe("#ff0000");
    expect(arc(container).style.opacity).toBe("1");
    const first = arc(container);
    rerender(
      <FocusRing
        focus={{ ...work, phase: "break", phaseStart: 1_500_000, phaseEnd: 1_800_000 }}
        color="#ff0000"
        size={100}
        stroke={4}
        now={1_650_000}
      />,
    );
    expect(arc(container).getAttribute("stroke")).toBe(BREAK_COLOR);
    // A new phase gets a new circle, so the arc does not animate back to zero.
    expect(arc(container)).not.toBe(first);
  });

  it("labels the dial with the phase, the time left and the round", () => {
    const { container } = render(
      <LabelledFocusDial focus={{ ...work, pausedLeft: 61_000, round: 3 }} color="#ff0000" now={0} />,
    );
    expect(container.textContent).toContain("на паузе");
    expect(container.querySelector("[role=timer]")?.getAttribute("aria-label")).toBe("01:01");
    expect(container.textContent).toContain("круг 3");
  });

  it("pulses the paused label with the seconds it is drawn at, without an endless animation", () => {
    const paused = (now: number) => (
      <LabelledFocusDial focus={{ ...work, pausedLeft: 61_000 }} color="#ff0000" now={now} />
    );
    const { container, rerender } = render(paused(0));
    const label = () => container.querySelector<HTMLElement>("[data-pulse]");
    const steps = [];
    for (const now of [0, 1000, 2000, 3500]) {
      rerender(paused(now));
      steps.push(label()?.dataset.pulse);
    }
    expect(steps).toEqual(["full", "dim", "full", "dim"]);
    expect(container.querySelector(".animate-pulse")).toBeNull();
    rerender(<LabelledFocusDial focus={work} color="#ff0000" now={1000} />);
    expect(label()).toBeNull();
  });

  it("moves the arc by whole device pixels, without a transition between its steps", () => {
    // The home dial: C = 534 px, so a 25 minute phase grows the arc 0.36 px a second.
    const dial = (now: number) => <LabelledFocusDial focus={work} color="#ff0000" size={176} now={now} />;
    const { container, rerender } = render(dial(750_000));
    const dash = () => arc(container).getAttribute("stroke-dasharray")?.split(" ")[0];
    expect(dash()).toBe("267");
    const arcWatch = new MutationObserver(() => undefined);
    arcWatch.observe(arc(container), { attributes: true, attributeFilter: ["stroke-dasharray"] });
    const dashes = [];
    for (let second = 1; second <= 5; second++) {
      rerender(dial(750_000 + second * 1000));
      dashes.push(dash());
    }
    // 267.39, 267.75, 268.10, 268.46, 268.82 px drawn as whole pixels: two changes in five seconds.
    expect(dashes).toEqual(["267", "268", "268", "268", "269"]);
    expect(arcWatch.takeRecords()).toHaveLength(2);
    arcWatch.disconnect();
    // The arc does not animate between its steps.
    expect(arc(container).style.transition).not.toContain("stroke-dasharray");
    expect(container.querySelector("[role=timer]")?.getAttribute("aria-label")).toBe("12:25");
  });

  it("steps the arc by half pixels on a doubled screen", () => {
    const ratio = vi.spyOn(window, "devicePixelRatio", "get").mockReturnValue(2);
    try {
      const { container } = render(<FocusRing focus={work} color="#ff0000" size={176} stroke={6} now={751_000} />);
      // 267.39 px is 534.78 device pixels, drawn as 535.
      expect(arc(container).getAttribute("stroke-dasharray")?.split(" ")[0]).toBe("267.5");
    } finally {
      ratio.mockRestore();
    }
  });
});
