// The memory benches' data set, added through the page's own store: ten
// schedules and `count` events spread over December, a third of them weekly
// and a third daily series. It runs inside the page (passed to it as source
// through WebDriver, or as the function to Playwright) and answers how many
// events were imported.
export async function addBenchEvents(count) {
  const store = window.__TRELVIK_DATA__.getState();
  const ids = [];
  for (let i = 0; i < 10; i++) ids.push((await store.addSchedule({ name: "Bench " + i })).id);
  const drafts = [];
  for (let i = 0; i < count; i++) {
    const day = String(1 + (i % 28)).padStart(2, "0");
    const recurrence =
      i % 3 === 0
        ? { kind: "weekly", days: [1, 3], interval: 1 }
        : i % 3 === 1
          ? { kind: "daily", interval: 2 }
          : { kind: "none" };
    drafts.push({
      scheduleId: ids[i % 10],
      title: "Event " + i,
      start: "2026-12-" + day + "T09:00",
      end: "2026-12-" + day + "T10:30",
      allDay: false,
      recurrence,
      location: "",
      note: "",
      url: "",
      tags: ["bench"],
      exceptions: [],
      done: [],
      summaries: {},
      remindMin: null,
      sourceKey: null,
    });
  }
  return store.importEvents(drafts);
}
