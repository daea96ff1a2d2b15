import { describe, expect, it } from "vitest";
import { enText } from "./en";
import { ruText } from "./ru";

describe("events", () => {
  it.each([
    [0, "0 событий", "0 events"],
    [1, "1 событие", "1 event"],
    [2, "2 события", "2 events"],
    [5, "5 событий", "5 events"],
    [11, "11 событий", "11 events"],
    [12, "12 событий", "12 events"],
    [21, "21 событие", "21 events"],
    [22, "22 события", "22 events"],
    [25, "25 событий", "25 events"],
    [111, "111 событий", "111 events"],
  ])("%i", (n, ru, en) => {
    expect(ruText.events(n)).toBe(ru);
    expect(enText.events(n)).toBe(en);
  });
});

describe("duration", () => {
  it.each([
    ["zero", 0, "0 мин", "0 min"],
    ["negative", -5, "0 мин", "0 min"],
    ["minutes only", 45, "45 мин", "45 min"],
    ["hours only", 60, "1 ч", "1 h"],
    ["a whole day stays in hours", 1440, "24 ч", "24 h"],
    ["both", 90, "1 ч 30 мин", "1 h 30 min"],
    ["both, one minute", 61, "1 ч 1 мин", "1 h 1 min"],
    ["both, two hours", 125, "2 ч 5 мин", "2 h 5 min"],
    ["rounds up to the hour", 59.6, "1 ч", "1 h"],
    ["rounds a half up", 29.5, "30 мин", "30 min"],
    ["rounds down below a half", 30.4, "30 мин", "30 min"],
    ["not a number", Number.NaN, "0 мин", "0 min"],
  ])("%s", (_name, minutes, ru, en) => {
    expect(ruText.duration(minutes)).toBe(ru);
    expect(enText.duration(minutes)).toBe(en);
  });
});

describe("summary", () => {
  const full = {
    count: 3,
    minutes: 90,
    done: 2,
    tags: [
      ["a", 2],
      ["b", 1],
      ["c", 1],
    ] as const,
  };

  it("joins count, time, done and the first two tags", () => {
    expect(ruText.summary(full, true)).toBe("3 события · 1 ч 30 мин · пройдено 2 · #a 2 · #b 1");
    expect(enText.summary(full, true)).toBe("3 events · 1 h 30 min · 2 done · #a 2 · #b 1");
  });

  it("leaves the done count out unless asked for", () => {
    expect(ruText.summary(full)).toBe("3 события · 1 ч 30 мин · #a 2 · #b 1");
  });

  it("drops zero minutes and zero done", () => {
    const bare = { count: 1, minutes: 0, done: 0, tags: [] };
    expect(ruText.summary(bare, true)).toBe("1 событие");
    expect(enText.summary(bare)).toBe("1 event");
  });
});

describe("lead-time labels", () => {
  it.each([
    [5, "За 5 мин", "5 min before"],
    [60, "За 1 ч", "1 h before"],
    [90, "За 1.5 ч", "1.5 h before"],
    [120, "За 2 ч", "2 h before"],
    [1440, "За день", "1 day before"],
  ])("event.remindAt(%i)", (m, ru, en) => {
    expect(ruText.event.remindAt(m)).toBe(ru);
    expect(enText.event.remindAt(m)).toBe(en);
  });

  it("settings.notifyMin has no day step", () => {
    expect(ruText.settings.notifyMin(1440)).toBe("За 24 ч");
    expect(enText.settings.notifyMin(30)).toBe("30 min before");
  });

  it.each([
    [0, "Как в настройках (выкл.)", "Default (off)"],
    [10, "Как в настройках (10 мин)", "Default (10 min)"],
    [120, "Как в настройках (2 ч)", "Default (2 h)"],
  ])("event.remindDefault(%i)", (m, ru, en) => {
    expect(ruText.event.remindDefault(m)).toBe(ru);
    expect(enText.event.remindDefault(m)).toBe(en);
  });
});

describe("home.greeting", () => {
  it.each([
    [0, "Доброй ночи", "Good night"],
    [4, "Доброй ночи", "Good night"],
    [5, "Доброе утро", "Good morning"],
    [11, "Доброе утро", "Good morning"],
    [12, "Добрый день", "Good afternoon"],
    [17, "Добрый день", "Good afternoon"],
    [18, "Добрый вечер", "Good evening"],
    [22, "Добрый вечер", "Good evening"],
    [23, "Доброй ночи", "Good night"],
  ])("%i h", (h, ru, en) => {
    expect(ruText.home.greeting(h)).toBe(ru);
    expect(enText.home.greeting(h)).toBe(en);
  });
});

describe("common.quote", () => {
  it("wraps a title in the language's quotes", () => {
    expect(ruText.common.quote("Лекция")).toBe("«Лекция»");
    expect(enText.common.quote("Lecture")).toBe("“Lecture”");
  });

  it("does not wrap a title that already holds the opening quote", () => {
    expect(ruText.common.quote("Клуб «Старт»")).toBe("Клуб «Старт»");
    expect(enText.common.quote("The “Start” club")).toBe("The “Start” club");
  });
});

describe("import results", () => {
  it.each([
    [0, 2, "Обновлено 2 события", "2 events updated"],
    [3, 0, "Добавлено 3 события", "3 events added"],
    [1, 1, "Добавлено 1 событие, обновлено 1 событие", "1 event added, 1 event updated"],
  ])("io.doneWithUpdates(%i, %i)", (added, updated, ru, en) => {
    expect(ruText.io.doneWithUpdates(added, updated)).toBe(ru);
    expect(enText.io.doneWithUpdates(added, updated)).toBe(en);
  });

  it.each([
    [2, 3, "Импортировать 2 события и обновить 3", "Import 2 events and update 3"],
    [0, 5, "Обновить 5 событий", "Update 5 events"],
  ])("io.commitWithUpdates(%i, %i)", (added, updated, ru, en) => {
    expect(ruText.io.commitWithUpdates(added, updated)).toBe(ru);
    expect(enText.io.commitWithUpdates(added, updated)).toBe(en);
  });

  it("counts words by the plural rules", () => {
    expect(ruText.io.dupes(2)).toBe("2 повтора пропущено");
    expect(ruText.io.errors(5)).toBe("5 строк с ошибками");
    expect(ruText.io.icsSkipped(1)).toBe("1 событие пропущено (нет даты начала или отменено)");
    expect(ruText.io.icsSkipped(5)).toBe("5 событий пропущено (нет даты начала или отменено)");
    expect(enText.io.icsSkipped(2)).toBe("2 events skipped (no start date or cancelled)");
    expect(enText.io.errors(1)).toBe("1 row with errors");
  });
});

describe("texts with optional parts", () => {
  it("adds the place only when there is one", () => {
    expect(ruText.notify.body(10, "10:00", "Переговорная «Байкал»")).toBe(
      "Через 10 мин, в 10:00 · Переговорная «Байкал»",
    );
    expect(ruText.notify.body(10, "10:00", "")).toBe("Через 10 мин, в 10:00");
    expect(enText.notify.started("9:00 AM", "")).toBe("Already on — since 9:00 AM");
    expect(enText.notify.body(90, "10:00", "Room 1")).toBe("In 1 h 30 min, at 10:00 · Room 1");
  });

  it("puts the first event of the digest on its own line", () => {
    expect(ruText.notify.digestBody("3 события", "09:00 Лекция")).toBe("3 события\nДальше: 09:00 Лекция");
    expect(enText.notify.digestBody("3 events", "")).toBe("3 events");
  });

  it("mentions further conflicts only when there are some", () => {
    expect(ruText.event.conflictToast("Йога", 0)).toBe("Пересекается с «Йога»");
    expect(enText.event.conflictToast("Yoga", 2)).toBe("Overlaps with “Yoga” and 2 more");
  });

  it("says the day is done when nothing is left", () => {
    expect(ruText.home.todayLeft(3)).toBe("осталось 3 события");
    expect(ruText.home.todayLeft(0)).toBe("всё позади");
    expect(enText.home.todayLeft(0)).toBe("all done");
  });

  it("shows template tags only when there are some", () => {
    expect(ruText.tpl.meta(90, "#учёба #лекция")).toBe("1 ч 30 мин · #учёба #лекция");
    expect(enText.tpl.meta(45, "")).toBe("45 min");
  });

  it("counts schedules and events in the restore question", () => {
    expect(ruText.confirm.restoreText(2, 21)).toBe(
      "Текущие данные будут заменены: 2 расписания, 21 событие. Перед заменой сохранится бэкап текущего состояния.",
    );
    expect(enText.confirm.restoreText(1, 5)).toBe(
      "Current data will be replaced with 1 schedule and 5 events. A backup of the current state is saved first.",
    );
  });
});
