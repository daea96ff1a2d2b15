// The soft glow in a card's corner: a disc of the colour under a Gaussian
// blur, drawn as a radial gradient of that blur's fall-off. A CSS blur filter
// is drawn anew into a buffer of its own whenever a repaint touches it — a
// countdown's or a progress bar's, every second — and the web process holds
// on to that memory until its strict memory check.
import type { CSSProperties } from "react";

export interface GlowShape {
  /** The disc's radius, px. */
  readonly radius: number;
  /** The CSS blur it stood under, px. */
  readonly blur: number;
  readonly opacity: number;
  /** The disc's centre, from the card's top corner on the side named by `from`, inwards. */
  readonly centre: { readonly x: number; readonly y: number };
  readonly from: "left" | "right";
}

export type GlowStyle = CSSProperties & { readonly "--glow": string };

const STEP = 8;

/**
 * The deviation the engine draws a CSS blur of `blur` px with: three box
 * blurs of ⌊blur·3√(2π)/4 + ½⌋ px, whose deviation is half their width
 * (a blur of 40 px: 75 px wide, 37.5).
 */
export function engineBlurDeviation(blur: number): number {
  return Math.floor((blur * 3 * Math.sqrt(2 * Math.PI)) / 4 + 0.5) / 2;
}

/**
 * How much of a disc of `radius` a Gaussian of deviation `sigma` centred `r`
 * away from the disc's centre takes in: the blurred disc's value at `r`.
 */
export function blurredDisc(r: number, radius: number, sigma: number): number {
  const parts = 200;
  const s2 = sigma * sigma;
  let sum = 0;
  for (let i = 0; i < parts; i++) {
    const rho = ((i + 0.5) * radius) / parts;
    sum += (rho / s2) * Math.exp(-((r - rho) ** 2) / (2 * s2)) * scaledBesselI0((r * rho) / s2);
  }
  return (sum * radius) / parts;
}

/** I0(x)·e^(−x), kept finite for large x. */
function scaledBesselI0(x: number): number {
  if (x > 30) return 1 / Math.sqrt(2 * Math.PI * x);
  let term = 1;
  let sum = 1;
  for (let k = 1; term > 1e-12 * sum; k++) {
    term *= (x / (2 * k)) ** 2;
    sum += term;
  }
  return sum * Math.exp(-x);
}

/**
 * The style of a glow of `shape` for a colour, placed in the card (which
 * clips it). The gradient is worked out at the first glow drawn and kept, not
 * at each render, nor as the module loads: a start that shows no glow spends
 * nothing on it.
 */
export function glow(shape: GlowShape): (color: string) => GlowStyle {
  let box: CSSProperties | null = null;
  return (color) => ({ ...(box ??= glowBox(shape)), "--glow": color });
}

function glowBox(shape: GlowShape): CSSProperties {
  const sigma = engineBlurDeviation(shape.blur);
  // Past the disc by three deviations the blur adds nothing one can see.
  const reach = Math.floor(shape.radius + 3 * sigma);
  const stops = Array.from({ length: Math.floor(reach / STEP) + 1 }, (_, i) => {
    const percent = +(shape.opacity * 100 * blurredDisc(i * STEP, shape.radius, sigma)).toFixed(2);
    return `color-mix(in srgb, var(--glow) ${percent}%, transparent) ${i * STEP}px`;
  });
  return {
    [shape.from]: shape.centre.x - reach,
    top: shape.centre.y - reach,
    width: 2 * reach,
    height: 2 * reach,
    backgroundImage: `radial-gradient(circle ${reach}px at center, ${stops.join(", ")})`,
  };
}
