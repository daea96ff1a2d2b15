import { describe, expect, it } from "vitest";
// The records the end-to-end tests and benches write for themselves.
import * as kit from "../../../testkit/records.mjs";
import { SETTINGS_KEYS, defaultSettings, eventDraft, occurrenceKey, type EventDraft } from "./records";

describe("settings defaults", () => {
  it("hold the 22 keys in their stored order", () => {
    expect(SETTINGS_KEYS).toEqual([
      "theme",
      "weekStart",
      "timeFormat",
      "notifyBeforeMin",
      "notifyStyle",
      "toastSeconds",
      "autostart",
      "trayMode",
      "globalShortcut",
      "dailyDigest",
      "dayStartHour",
      "dayEndHour",
      "hideWeekends",
      "widgetSize",
      "widgetOpacity",
      "widgetClickThrough",
      "widgetFade",
      "tagColors",
      "language",
      "templates",
      "focusWork",
      "focusBreak",
    ]);
  });

  it("cannot be changed by a screen that holds them", () => {
    expect(Object.isFrozen(defaultSettings)).toBe(true);
    expect(Object.isFrozen(defaultSettings.templates)).toBe(true);
    expect(Object.isFrozen(defaultSettings.tagColors)).toBe(true);
  });
});

describe("occurrenceKey", () => {
  it("joins the event id and the date with a colon", () => {
    expect(occurrenceKey("3f1c", "2026-03-02")).toBe("3f1c:2026-03-02");
  });
});

describe("the test kit's events", () => {
  const times = { scheduleId: "s1", start: "2026-03-02T09:00", end: "2026-03-02T10:00" };
  const everyField: EventDraft = {
    ...times,
    title: "Планёрка",
    allDay: true,
    recurrence: { kind: "weekly", days: [1, 3], interval: 2, until: "2026-06-01" },
    location: "Зал 2",
    note: "n",
    url: "https://example.org/",
    tags: ["работа"],
    exceptions: ["2026-03-04"],
    done: ["2026-03-02"],
    summaries: { "2026-03-02": "ok" },
    remindMin: 15,
    sourceKey: "ics:abc",
  };

  // Written apart (the kit's must name nothing, to be carried into a page as
  // source), so a field added to one and not the other fails here.
  it.each([
    ["only the times", times],
    ["every field", everyField],
  ])("are the page's drafts, given %s", (_, fields) => {
    expect(kit.eventDraft(fields)).toEqual(eventDraft(fields));
  });

  it("are stored records: the draft's fields with an id and the two stamps", () => {
    const record = kit.eventRecord(times);
    expect(Object.keys(record).sort()).toEqual(
      [...Object.keys(eventDraft(times)), "id", "createdAt", "updatedAt"].sort(),
    );
    expect(record.id).not.toBe(kit.eventRecord(times).id);
  });
});
