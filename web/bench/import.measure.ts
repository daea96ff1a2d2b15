// The import readers beside ical.js and papaparse on the same inputs, and
// the wizard's work per change. Prints each figure beside its goal; run by
// make bench (npx vitest run --config vitest.measure.config.ts).
import ICAL from "ical.js";
import Papa from "papaparse";
import { createElement } from "react";
import { renderToString } from "react-dom/server";
import { it } from "vitest";
import { classifyImport } from "../src/io/classify";
import { parseDelimited } from "../src/io/delimited";
import { parseIcs } from "../src/io/icsRead";
import { withRole, wizardPreview, type ImportSource } from "../src/io/importSource";
import { guessColumnRoles } from "../src/io/tableParse";
import type { Event, EventDraft } from "../src/model/records";
import { ImportWizard } from "../src/screens/import/ImportWizard";
import { dataStore } from "../src/store/dataStore";

let seed = 20261027;
function random(): number {
  seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648;
  return seed / 2_147_483_648;
}
const pick = (n: number): number => Math.floor(random() * n);
const pad = (n: number): string => String(n).padStart(2, "0");
const TITLES = [
  "Лекция по истории",
  "Семинар",
  "Тренировка",
  "Встреча с командой",
  "Math lecture",
  "Обед",
  "Английский",
];

/** The best of several runs, in ms, after one warm-up. */
function best(runs: number, fn: () => unknown): number {
  fn();
  let min = Number.POSITIVE_INFINITY;
  for (let i = 0; i < runs; i++) {
    const started = performance.now();
    fn();
    min = Math.min(min, performance.now() - started);
  }
  return min;
}

const line = (label: string, figure: string, goal: string) =>
  console.log(`${label.padEnd(58)} ${figure.padStart(14)}   goal: ${goal}`);

/** A 10,000-event calendar as other programs write it: UTC, zoned and floating times, all-day days, series, folded texts. */
function calendarText(): string {
  const lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//bench//EN", "X-WR-CALNAME:Bench"];
  for (let i = 0; i < 10_000; i++) {
    const day = `2026${pad(1 + pick(12))}${pad(1 + pick(28))}`;
    const h = 7 + pick(12);
    const zone = pick(3);
    const time = (hour: number) => `${day}T${pad(hour)}${pad(pick(4) * 15)}00`;
    lines.push("BEGIN:VEVENT", `UID:event-${i}@bench.example`, "DTSTAMP:20261001T120000Z");
    if (i % 10 === 0) lines.push(`DTSTART;VALUE=DATE:${day}`);
    else if (zone === 0) lines.push(`DTSTART:${time(h)}Z`, `DTEND:${time(h + 1)}Z`);
    else if (zone === 1) lines.push(`DTSTART;TZID=Europe/Berlin:${time(h)}`, `DTEND;TZID=Europe/Berlin:${time(h + 1)}`);
    else lines.push(`DTSTART:${time(h)}`, "DURATION:PT1H30M");
    lines.push(
      `SUMMARY:${TITLES[pick(TITLES.length)]} ${i}`,
      `LOCATION:Ауд. ${100 + pick(300)}\\, корпус ${1 + pick(5)}`,
    );
    if (i % 3 === 0) lines.push(`DESCRIPTION:${"Подготовить конспект и задания к семинару\\n".repeat(2)}`);
    if (i % 4 === 0) lines.push(`RRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20261231T235959Z`, `EXDATE:${day}T090000Z`);
    lines.push(
      "CATEGORIES:Учёба,Работа",
      "BEGIN:VALARM",
      "ACTION:DISPLAY",
      "TRIGGER:-PT10M",
      "END:VALARM",
      "END:VEVENT",
    );
  }
  lines.push("END:VCALENDAR");
  // Fold as writers do, at 75 octets (ASCII-safe approximation: 60 characters).
  return lines.map((l) => (l.length > 60 ? l.match(/.{1,60}/gu)!.join("\r\n ") : l)).join("\r\n");
}

/** About 10 MB of semicolon-separated text with quoted cells. */
function tableText(): string {
  const rows = ["Дата;Начало;Конец;Тема;Место;Заметка"];
  let size = 0;
  while (size < 10_000_000) {
    const row = `${pad(1 + pick(28))}.${pad(1 + pick(12))}.2026;${pad(8 + pick(10))}:00;${pad(9 + pick(10))}:30;${TITLES[pick(TITLES.length)]};"Ауд. ${pick(400)}; корпус ${pick(5)}";"Он сказал ""принести"" тетрадь"`;
    rows.push(row);
    size += row.length * 1.6;
  }
  return rows.join("\r\n");
}

function storedEvent(i: number, draft: EventDraft): Event {
  return {
    ...draft,
    id: `e${i}`,
    scheduleId: "s1",
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
  };
}

it("import readers", () => {
  const ics = calendarText();
  const ours = best(5, () => parseIcs(ics, ""));
  const icalParse = best(5, () => ICAL.parse(ics));
  const icalEvents = best(1, () => {
    const cal = new ICAL.Component(ICAL.parse(ics));
    for (const v of cal.getAllSubcomponents("vevent")) {
      const e = new ICAL.Event(v);
      void [e.uid, e.summary, e.location, e.description, e.startDate?.toJSDate(), e.endDate?.toJSDate()];
    }
  });
  const count = parseIcs(ics, "").drafts.length;
  console.log(`\n${count} events, ${(ics.length / 1e6).toFixed(1)} M characters of iCalendar`);
  line("parseIcs (to drafts)", `${ours.toFixed(1)} ms`, "");
  line("ical.js ICAL.parse (to jCal only)", `${icalParse.toFixed(1)} ms`, "");
  line("ical.js parse + Component + Event fields", `${icalEvents.toFixed(1)} ms`, "");
  line("speed-up over ical.js ICAL.parse", `${(icalParse / ours).toFixed(2)}×`, "≥ 2×");
  line("speed-up over ical.js with event fields", `${(icalEvents / ours).toFixed(2)}×`, "≥ 2×");

  const csv = tableText();
  const bytes = new TextEncoder().encode(csv).length;
  const delimited = best(5, () => parseDelimited(csv, ";"));
  const papa = best(5, () => Papa.parse(csv, { delimiter: ";" }));
  const rows = parseDelimited(csv, ";").length;
  console.log(`\n${rows} rows, ${(bytes / 1e6).toFixed(1)} MB of delimited text`);
  line("parseDelimited", `${(bytes / 1e6 / (delimited / 1000)).toFixed(0)} MB/s`, "≥ 20 MB/s");
  line("papaparse (same text, same delimiter)", `${(bytes / 1e6 / (papa / 1000)).toFixed(0)} MB/s`, "");

  const drafts = parseIcs(ics, "").drafts;
  const storedOther: Event[] = drafts.map((d, i) =>
    storedEvent(i, { ...d, title: `${d.title} (старое)`, sourceKey: `ics:other-${i}` }),
  );
  const storedSame: Event[] = drafts.map((d, i) => storedEvent(i, d));
  // A new list each run: the stored side is indexed once per list, and the first import of a list pays for it.
  const classifyOther = best(5, () => classifyImport(drafts, storedOther.slice(), "s1"));
  const classifySame = best(5, () => classifyImport(drafts, storedSame.slice(), "s1"));
  console.log("");
  line("classifyImport 10,000 drafts vs 10,000 other stored events", `${classifyOther.toFixed(1)} ms`, "< 200 ms");
  line("classifyImport 10,000 drafts vs the same 10,000 stored", `${classifySame.toFixed(1)} ms`, "< 200 ms");

  // The wizard: 5,000 table rows against the 10,000 stored events; one change of a column role.
  const table = parseDelimited(csv.split("\r\n").slice(0, 5_001).join("\n"), ";");
  const source: ImportSource = { kind: "table", table, name: "bench" };
  const roles = guessColumnRoles(table, true);
  const alternate = [roles, withRole(roles, 2, "skip")];
  let k = 0;
  const derive = best(10, () =>
    wizardPreview(source, { roles: alternate[k++ % 2], hasHeader: true, durationMin: 60, target: "s1" }, storedOther),
  );
  dataStore.setState({
    events: storedOther,
    schedules: [{ id: "s1", name: "Учёба", color: "#3E63DD", icon: "", visible: true, position: 0, createdAt: "" }],
  });
  const render = best(5, () => renderToString(createElement(ImportWizard, { source, onBack: () => undefined })));
  console.log(`\n${table.length} table rows in the wizard, ${storedOther.length} stored events`);
  line("wizard preview per change of a column role (derivation)", `${derive.toFixed(1)} ms`, "< 100 ms");
  line("wizard whole render with that derivation (server render)", `${render.toFixed(1)} ms`, "< 100 ms");
});
