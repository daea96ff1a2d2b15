import { describe, expect, it } from "vitest";
import { SETTINGS_KEYS, defaultSettings, occurrenceKey } from "./records";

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
