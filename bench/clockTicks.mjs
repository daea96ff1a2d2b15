// Steps a page's installed fake clock second by second and times each step
// until the DOM is laid out, beside a step in which no timer is due (the
// clock's own cost). The page must have `page.clock.install` and be paused.
export function clockTicks(page, ticks) {
  return page.evaluate(async (ticks) => {
    const clock = globalThis.__pwClock;
    const real = clock.builtins.performance;
    const run = async (ms) => {
      const t0 = real.now();
      await clock.controller.runFor(ms);
      document.body.getBoundingClientRect();
      return real.now() - t0;
    };
    const tick = [];
    const idle = [];
    for (let i = 0; i < ticks; i++) {
      tick.push(await run(1000));
      idle.push(await run(1));
    }
    return { tick, idle, countdown: document.querySelector("[data-countdown]")?.textContent ?? null };
  }, ticks);
}
