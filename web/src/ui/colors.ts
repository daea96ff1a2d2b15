// The contrast rule that picks readable text on any schedule colour (WCAG 2
// relative luminance), and the fixed accents.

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

// Muted text and the selection ring in the text's colour, at these opacities.
const MUTED_ALPHA = { white: 0.82, ink: 0.72 };
const RING_ALPHA = { white: 0.9, ink: 0.7 };

function rgbText(hex: string, alpha: number): string {
  const [r, g, b] = hexChannels(hex) ?? [0, 0, 0];
  return `rgb(${r} ${g} ${b} / ${alpha})`;
}

export function mutedTextOnColor(color: string): string {
  const white = textOnColor(color) === WHITE;
  return rgbText(white ? WHITE : INK, white ? MUTED_ALPHA.white : MUTED_ALPHA.ink);
}

/** The selection ring (a box shadow) around a block filled with the colour. */
export function ringOnColor(color: string): string {
  const white = textOnColor(color) === WHITE;
  return `0 0 0 1.5px ${rgbText(white ? WHITE : INK, white ? RING_ALPHA.white : RING_ALPHA.ink)}`;
}

/** A CSS `saturate(saturation) brightness(brightness)` filter, as drawn over past occurrences. */
export interface Dimming {
  readonly saturation: number;
  readonly brightness: number;
}

/** The filter's text, for colours it cannot be worked out for. */
export function dimmingFilter(dim: Dimming): string {
  return `saturate(${dim.saturation}) brightness(${dim.brightness})`;
}

/** The channels 0..255 of a "#rgb" or "#rrggbb" text, or null for any other text. */
function hexChannels(color: string): [number, number, number] | null {
  const hex = color.length === 4 ? color.replace(/[^#]/g, (d) => d + d) : color;
  if (!/^#[0-9a-f]{6}$/i.test(hex)) return null;
  const n = parseInt(hex.slice(1), 16);
  return [n >> 16, (n >> 8) & 255, n & 255];
}

const hex2 = (n: number) => n.toString(16).padStart(2, "0");

/**
 * The colour the filter turns a "#rgb" or "#rrggbb" colour into, as "#rrggbb" (null for any
 * other text): its matrices on the sRGB channels, as browsers apply the filter functions. Drawn
 * in this colour, a block needs no filter, which costs each of hundreds of blocks a layer of its
 * own to paint.
 */
export function dimmedColor(color: string, dim: Dimming): string | null {
  const rgb = hexChannels(color);
  if (!rgb) return null;
  const [r, g, b] = rgb.map((c) => c / 255);
  const s = dim.saturation;
  const out = [
    (0.213 + 0.787 * s) * r + (0.715 - 0.715 * s) * g + (0.072 - 0.072 * s) * b,
    (0.213 - 0.213 * s) * r + (0.715 + 0.285 * s) * g + (0.072 - 0.072 * s) * b,
    (0.213 - 0.213 * s) * r + (0.715 - 0.715 * s) * g + (0.072 + 0.928 * s) * b,
  ];
  return `#${out.map((c) => hex2(Math.round(Math.min(1, Math.max(0, Math.min(1, Math.max(0, c)) * dim.brightness)) * 255))).join("")}`;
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

/** What a block or chip filled with a colour draws with. */
export interface Ink {
  readonly fill: string;
  readonly text: string;
  readonly muted: string;
  readonly ring: string;
  /** Set when a dimming could not be worked into the colours: the element is drawn through it. */
  readonly filter: string | undefined;
}

// A screen of thousands of chips and blocks in a dozen colours: each colour is worked out once.
const inks = new Map<string, Ink>();

/** The fill, text, muted text and ring on a colour, dimmed as past occurrences are when `dim` is given. */
export function inkOnColor(color: string, dim?: Dimming): Ink {
  const key = dim ? `${color}/${dim.saturation}/${dim.brightness}` : color;
  let ink = inks.get(key);
  if (!ink) {
    const white = textOnColor(color) === WHITE;
    const text = white ? WHITE : INK;
    const fill = dim ? dimmedColor(color, dim) : color;
    if (dim && fill !== null) {
      const dimText = dimmedColor(text, dim) ?? text;
      ink = {
        fill,
        text: dimText,
        muted: rgbText(dimText, white ? MUTED_ALPHA.white : MUTED_ALPHA.ink),
        ring: `0 0 0 1.5px ${rgbText(dimText, white ? RING_ALPHA.white : RING_ALPHA.ink)}`,
        filter: undefined,
      };
    } else {
      ink = {
        fill: color,
        text,
        muted: mutedTextOnColor(color),
        ring: ringOnColor(color),
        filter: dim ? dimmingFilter(dim) : undefined,
      };
    }
    if (inks.size > 256) inks.clear();
    inks.set(key, ink);
  }
  return ink;
}

/**
 * The ink on a colour and the fill of its tag dot, dimmed together when `dim` is given. A tag
 * colour the dimming cannot be worked into leaves both plain, drawn through the filter.
 */
export function inkWithTag(
  color: string,
  tagColor: string | undefined,
  dim: Dimming | undefined,
): { ink: Ink; tag: string | undefined } {
  const ink = inkOnColor(color, dim);
  if (!dim || !tagColor || ink.filter !== undefined) return { ink, tag: tagColor };
  const tag = dimmedColor(tagColor, dim);
  return tag === null ? { ink: { ...inkOnColor(color), filter: dimmingFilter(dim) }, tag: tagColor } : { ink, tag };
}
