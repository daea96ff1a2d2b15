// The twelve schedule colours and the contrast rule that picks readable text
// on any of them (WCAG 2 relative luminance).

export interface ScheduleColor {
  readonly id: ScheduleColorId;
  readonly hex: string;
}

export type ScheduleColorId =
  | "red"
  | "coral"
  | "orange"
  | "yellow"
  | "lime"
  | "green"
  | "teal"
  | "cyan"
  | "blue"
  | "indigo"
  | "violet"
  | "pink";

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

/** Fixed accents, the same in both themes. */
export const accents = Object.freeze({
  lavender: "#c4b5fd",
  sky: "#a5e8f5",
  blush: "#f9c6dd",
  mint: "#b8ecc8",
  butter: "#fbe3a0",
  peach: "#fcc9a8",
  periwinkle: "#c3cdfb",
  ink: "#0a0a0a",
  paper: "#ededed",
  now: "#e5484d",
});

const WHITE = "#ffffff";
const INK = "#0a0a0a";

/** The palette entry for any index, wrapping after twelve (negative indexes wrap too). */
export function paletteColor(index: number): string {
  const n = scheduleColors.length;
  const i = Number.isFinite(index) ? ((Math.trunc(index) % n) + n) % n : 0;
  return scheduleColors[i].hex;
}

function channel(byte: number): number {
  const c = byte / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

/**
 * Relative luminance 0..1 of a "#rgb" or "#rrggbb" text. Other lengths are
 * padded with "0" or cut to six digits; a text that is not hexadecimal gives NaN.
 */
export function relativeLuminance(color: string): number {
  let hex = color.replace("#", "");
  if (hex.length === 3) hex = hex.replace(/./g, (d) => d + d);
  else hex = hex.padEnd(6, "0").slice(0, 6);
  // parseInt would read "1g" as 1; only whole hexadecimal texts have a luminance.
  if (!/^[0-9a-f]{6}$/i.test(hex)) return Number.NaN;
  const r = channel(parseInt(hex.slice(0, 2), 16));
  const g = channel(parseInt(hex.slice(2, 4), 16));
  const b = channel(parseInt(hex.slice(4, 6), 16));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

export function contrastRatio(a: string, b: string): number {
  const la = relativeLuminance(a);
  const lb = relativeLuminance(b);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

// A screen asks this of every chip and block it draws, in a dozen colours.
const textOnColors = new Map<string, string>();

/** White when it contrasts at least as well as ink; ink otherwise, also for unreadable colours. */
export function textOnColor(color: string): string {
  let text = textOnColors.get(color);
  if (text === undefined) {
    text = contrastRatio(WHITE, color) >= contrastRatio(INK, color) ? WHITE : INK;
    if (textOnColors.size >= 256) textOnColors.clear();
    textOnColors.set(color, text);
  }
  return text;
}

export function mutedTextOnColor(color: string): string {
  return textOnColor(color) === WHITE ? "rgb(255 255 255 / 0.82)" : "rgb(10 10 10 / 0.72)";
}

/** The selection ring (a box shadow) around a block filled with the colour. */
export function ringOnColor(color: string): string {
  return textOnColor(color) === WHITE ? "0 0 0 1.5px rgb(255 255 255 / 0.9)" : "0 0 0 1.5px rgb(10 10 10 / 0.7)";
}

/** The colour of the first tag, in the event's order, that has one in the map. */
export function firstTagColor(
  tags: readonly string[],
  tagColors: Readonly<Record<string, string>>,
): string | undefined {
  if (typeof tagColors !== "object" || tagColors === null || !Array.isArray(tags)) return undefined;
  for (const tag of tags) {
    // Own keys only: a tag named "constructor" has no colour unless one was set.
    if (!Object.hasOwn(tagColors, tag)) continue;
    const color = tagColors[tag];
    if (typeof color === "string" && color !== "") return color;
  }
  return undefined;
}
