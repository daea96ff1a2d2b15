// The twelve schedule colours a schedule can take. Records store the hex
// text; the store gives a new schedule the next one in turn.

export interface ScheduleColor {
  readonly id: ScheduleColorId;
  readonly hex: string;
}

export type ScheduleColorId =
  "red" | "coral" | "orange" | "yellow" | "lime" | "green" | "teal" | "cyan" | "blue" | "indigo" | "violet" | "pink";

/** In display order; records store the hex text, display names are `colors.<id>`. */
export const scheduleColors: readonly ScheduleColor[] = Object.freeze([
  { id: "red", hex: "#E5484D" },
  { id: "coral", hex: "#FF5A36" },
  { id: "orange", hex: "#F76B15" },
  { id: "yellow", hex: "#FFC53D" },
  { id: "lime", hex: "#7CC33A" },
  { id: "green", hex: "#30A46C" },
  { id: "teal", hex: "#12A594" },
  { id: "cyan", hex: "#00A2C7" },
  { id: "blue", hex: "#0090FF" },
  { id: "indigo", hex: "#3E63DD" },
  { id: "violet", hex: "#8E4EC6" },
  { id: "pink", hex: "#E93D82" },
] as const);

/** The palette entry for any index, wrapping after twelve (negative indexes wrap too). */
export function paletteColor(index: number): string {
  const n = scheduleColors.length;
  const i = Number.isFinite(index) ? ((Math.trunc(index) % n) + n) % n : 0;
  return scheduleColors[i].hex;
}
