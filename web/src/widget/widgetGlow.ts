// The soft glow in the card's top left corner: a disc of the colour under a
// Gaussian blur, drawn as a radial gradient of that blur's fall-off. A CSS
// blur filter is drawn anew into a buffer of its own whenever a repaint
// touches it — the countdown's, every second — and the web process holds on
// to that memory until its strict memory check.
import type { CSSProperties } from "react";

const DISC_RADIUS = 64;
// The engine draws a blur of 40 px as three box blurs 75 px wide, whose
// deviation is half their width.
const BLUR = 37.5;
const OPACITY = 0.3;
/** The disc's centre, from the card's top left corner. */
const CENTRE = { x: 24, y: 16 };
/** Past the disc by three deviations the blur adds nothing one can see. */
const REACH = Math.floor(DISC_RADIUS + 3 * BLUR);
const STEP = 8;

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

const STOPS = Array.from({ length: REACH / STEP + 1 }, (_, i) => ({
  at: i * STEP,
  percent: +(OPACITY * 100 * blurredDisc(i * STEP, DISC_RADIUS, BLUR)).toFixed(2),
}));

const GRADIENT = `radial-gradient(circle ${REACH}px at center, ${STOPS.map((s) => `color-mix(in srgb, var(--glow) ${s.percent}%, transparent) ${s.at}px`).join(", ")})`;

/** The glow's box and picture for a colour, placed in the card (which clips it). */
export function glowStyle(color: string): CSSProperties & { readonly "--glow": string } {
  return {
    left: CENTRE.x - REACH,
    top: CENTRE.y - REACH,
    width: 2 * REACH,
    height: 2 * REACH,
    backgroundImage: GRADIENT,
    "--glow": color,
  };
}
