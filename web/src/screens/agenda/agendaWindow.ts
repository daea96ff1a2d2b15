// Where each day and row of the agenda lies, and which of them are drawn: a
// few weeks of busy schedules make tens of thousands of rows, of which a
// screen shows a dozen.
import type { Occurrence } from "../../model/records";
import { partsMinutes, summaryParts, type SummaryParts } from "../../model/statistics";
import { drawnRuns, itemsIn, stackTops, withFocused, type ShapeHeights, type Span } from "../../ui/listWindow";
import { summaryLine } from "../period/occurrenceState";
import type { AgendaGroup } from "./agendaModel";

/** The space between two days (gap-4). */
export const DAY_GAP = 16;
/** The rows' box's top and bottom border. */
const BOX_BORDER = 1;

/** First guesses, until a drawn one of each shape has been measured. */
export const AGENDA_GUESSES: Readonly<Record<string, number>> = {
  "row:1": 57,
  "row:2": 65,
  "day:00": 78,
  "day:01": 98,
  "day:10": 104,
  "day:11": 124,
};

/** A row with a second line (place or summary) is taller. */
export function rowShape(occ: Occurrence): string {
  return occ.event.location !== "" || summaryLine(occ) !== "" ? "row:2" : "row:1";
}

/** The day's label column: with the today mark and with the booked time, or without either. */
export function dayShape(today: boolean, minutes: number): string {
  return `day:${today ? 1 : 0}${minutes > 0 ? 1 : 0}`;
}

export interface AgendaLayout {
  readonly groups: readonly AgendaGroup[];
  /** Booked minutes of each day. */
  readonly minutes: readonly number[];
  readonly heights: readonly number[];
  /** Each day's top in the list; the last entry is the list's bottom. */
  readonly tops: Float64Array;
  readonly rowHeights: readonly (readonly number[])[];
  /** Each row's top within its day. */
  readonly rowTops: readonly Float64Array[];
}

// Worked out once per day's group: a mended agenda keeps the groups of the days a change did not touch.
const partsByGroup = new WeakMap<AgendaGroup, SummaryParts>();
const rowsByGroup = new WeakMap<
  AgendaGroup,
  { readonly revision: number; readonly heights: readonly number[]; readonly tops: Float64Array }
>();

/** A day's summary parts: its count, booked spans and tags. */
export function groupParts(group: AgendaGroup): SummaryParts {
  let parts = partsByGroup.get(group);
  if (!parts) partsByGroup.set(group, (parts = summaryParts(group.items)));
  return parts;
}

export function agendaLayout(
  groups: readonly AgendaGroup[],
  minutes: readonly number[],
  todayDate: string,
  sizes: ShapeHeights,
): AgendaLayout {
  const heights: number[] = [];
  const rowHeights: (readonly number[])[] = [];
  const rowTops: Float64Array[] = [];
  groups.forEach((g, i) => {
    let rows = rowsByGroup.get(g);
    if (rows?.revision !== sizes.revision) {
      const list = g.items.map((o) => sizes.get(rowShape(o), o.key));
      rows = { revision: sizes.revision, heights: list, tops: stackTops(list, 0, BOX_BORDER) };
      rowsByGroup.set(g, rows);
    }
    rowHeights.push(rows.heights);
    rowTops.push(rows.tops);
    const label = sizes.get(dayShape(g.date === todayDate, minutes[i]), g.date);
    heights.push(Math.max(label, rows.tops[rows.heights.length] + BOX_BORDER));
  });
  return { groups, minutes, heights, tops: stackTops(heights, DAY_GAP), rowHeights, rowTops };
}

/** Booked minutes of each day, for its label. */
export function dayMinutes(groups: readonly AgendaGroup[]): number[] {
  return groups.map((g) => partsMinutes(groupParts(g)));
}

/** Drawn rows of a day, [from, to), or empty space of the rows left out. */
export type RowPiece = { readonly from: number; readonly to: number } | { readonly space: number };
/** A drawn day, or empty space for the days left out. */
export type DayPiece =
  { readonly day: number; readonly rows: readonly RowPiece[] } | { readonly space: number; readonly key: string };

/**
 * What to put in the document: the days and rows overlapping the span, the
 * row of `keepKey` wherever it is, and space for all the others.
 */
export function drawnAgenda(layout: AgendaLayout, span: Span, keepKey: string | null): DayPiece[] {
  const { groups, heights, tops } = layout;
  let keepDay = -1;
  let keepRow = -1;
  if (keepKey !== null) {
    for (let d = 0; d < groups.length && keepDay < 0; d++) {
      const r = groups[d].items.findIndex((o) => o.key === keepKey);
      if (r >= 0) [keepDay, keepRow] = [d, r];
    }
  }
  const [first, end] = itemsIn(tops, heights, span);
  return drawnRuns(withFocused(first, end, keepDay, groups.length, 0), tops, groups.length, DAY_GAP).flatMap(
    (s): DayPiece[] => {
      if ("space" in s) return [{ space: s.space, key: groups[s.at].date }];
      const run: DayPiece[] = [];
      for (let d = s.from; d < s.to; d++)
        run.push({ day: d, rows: drawnRows(layout, d, span, d === keepDay ? keepRow : -1) });
      return run;
    },
  );
}

function drawnRows(layout: AgendaLayout, d: number, span: Span, keepRow: number): RowPiece[] {
  const top = layout.tops[d];
  const rowTops = layout.rowTops[d];
  const rowHeights = layout.rowHeights[d];
  const [first, end] = itemsIn(rowTops, rowHeights, { top: span.top - top, bottom: span.bottom - top });
  return drawnRuns(withFocused(first, end, keepRow, rowHeights.length), rowTops, rowHeights.length, 0).map((s) =>
    "space" in s ? { space: s.space } : s,
  );
}
