import { useCallback, useEffect, useRef, useState, type CSSProperties } from "react";
import { useClock, type SecondClock } from "./secondClock";

/** Attributes the filled part carries for those who read it (`data-progress`). */
type FillAttributes = Record<`data-${string}`, string | boolean>;

const clampShare = (share: number) => Math.min(1, Math.max(0, Number.isFinite(share) ? share : 0));

/**
 * A share held to whole steps of `pixels` (the track's width in device
 * pixels), so a bar moves only when a pixel of it would change: every
 * change of its width is a repaint, which costs the same for a fraction of
 * a pixel. Without a measured width the share is kept as it is.
 */
export function steppedShare(share: number, pixels: number): number {
  const s = clampShare(share);
  return pixels > 0 ? Math.round(s * pixels) / pixels : s;
}

/** The width of the element the returned ref is put on, in device pixels; 0 until it is laid out. */
export function useDevicePixelWidth<T extends HTMLElement>(): [(el: T | null) => void, number] {
  const [pixels, setPixels] = useState(0);
  const observer = useRef<ResizeObserver | null>(null);
  const ref = useCallback((el: T | null) => {
    observer.current?.disconnect();
    observer.current = null;
    if (!el) return;
    const measure = () => setPixels(Math.round(el.getBoundingClientRect().width * (window.devicePixelRatio || 1)));
    measure();
    if (typeof ResizeObserver === "function") {
      observer.current = new ResizeObserver(measure);
      observer.current.observe(el);
    }
  }, []);
  useEffect(() => () => observer.current?.disconnect(), []);
  return [ref, pixels];
}

/**
 * A thin bar filled to a share between 0 and 1, moving by whole device
 * pixels and without a transition: a step is a pixel. The track's width and
 * height are set and it clips, so a step lays out and repaints the bar alone,
 * not the flex or grid container around it with all its items.
 */
function SteppedBar({
  trackRef,
  share,
  color,
  className,
  fillProps,
}: {
  trackRef: (el: HTMLDivElement | null) => void;
  share: number;
  color: string;
  className: string;
  fillProps?: FillAttributes;
}) {
  const width = share * 100;
  const fill: CSSProperties = { width: `${width}%`, backgroundColor: color };
  return (
    <div
      ref={trackRef}
      className={`w-full overflow-hidden rounded-full ${className}`}
      role="progressbar"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={Math.round(width)}
    >
      <div className="h-full rounded-full" style={fill} {...fillProps} />
    </div>
  );
}

/**
 * A bar following a clock on its own, re-rendered only when its filled
 * width moves by a device pixel: the card around it changes by the minute.
 */
export function ClockProgressBar({
  clock,
  share,
  color,
  className = "h-1.5 bg-glass",
  fillProps,
}: {
  clock: SecondClock;
  share: (ms: number) => number;
  color: string;
  className?: string;
  fillProps?: FillAttributes;
}) {
  const [ref, pixels] = useDevicePixelWidth<HTMLDivElement>();
  const stepped = useClock(clock, (ms) => steppedShare(share(ms), pixels));
  return <SteppedBar trackRef={ref} share={stepped} color={color} className={className} fillProps={fillProps} />;
}
