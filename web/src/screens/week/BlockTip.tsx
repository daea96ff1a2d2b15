// One hover tip for all blocks of the grid, at the right of the block under
// the pointer: a tooltip per block would cost a component tree per block.
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { createPortal } from "react-dom";
import { formatTimeRange } from "../../model/dates";
import type { Occurrence } from "../../model/records";
import { coveredByDialog, onDialogOpened } from "../../ui/kit/tooltipGate";

// The timing of the window's tooltip provider.
const OPEN_DELAY_MS = 400;
const SKIP_DELAY_MS = 200;
const GAP_PX = 6;
const EDGE_PX = 8;
const WIDTH_PX = 320;

interface Shown {
  readonly occ: Occurrence;
  readonly rect: DOMRect;
}

export function useBlockTip(lookup: (key: string) => Occurrence | undefined) {
  const [shown, setShown] = useState<Shown | null>(null);
  const current = useRef<HTMLElement | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const hiddenAt = useRef(0);
  const lookupRef = useRef(lookup);
  lookupRef.current = lookup;

  const hide = useCallback(() => {
    clearTimeout(timer.current);
    current.current = null;
    setShown((s) => {
      if (s) hiddenAt.current = Date.now();
      return null;
    });
  }, []);

  const onPointerOver = useCallback(
    (e: ReactPointerEvent<HTMLElement>) => {
      const el = (e.target as Element).closest<HTMLElement>("[data-occurrence]");
      if (el === current.current) return;
      hide();
      // No tip while a button is held: that is a drag.
      if (!el || e.buttons !== 0) return;
      current.current = el;
      const delay = Date.now() - hiddenAt.current < SKIP_DELAY_MS ? 0 : OPEN_DELAY_MS;
      timer.current = setTimeout(() => {
        const occ = lookupRef.current(el.dataset.occurrence ?? "");
        if (occ && el.isConnected && !coveredByDialog(el)) setShown({ occ, rect: el.getBoundingClientRect() });
      }, delay);
    },
    [hide],
  );

  const onPointerOut = useCallback(
    (e: ReactPointerEvent<HTMLElement>) => {
      const to = e.relatedTarget instanceof Element ? e.relatedTarget.closest("[data-occurrence]") : null;
      if (to !== current.current) hide();
    },
    [hide],
  );

  useEffect(() => () => clearTimeout(timer.current), []);
  // A block double-clicked opens the editor under a pointer that stays put.
  useEffect(() => (shown ? onDialogOpened(hide) : undefined), [shown, hide]);
  return { shown, hide, onPointerOver, onPointerOut };
}

export function BlockTip({ shown, timeFormat }: { shown: Shown | null; timeFormat: string }) {
  if (!shown || typeof document === "undefined") return null;
  const { occ, rect } = shown;
  const roomRight = rect.right + GAP_PX + WIDTH_PX <= window.innerWidth - EDGE_PX;
  const style = {
    top: Math.max(EDGE_PX, Math.min(rect.top, window.innerHeight - EDGE_PX - 72)),
    left: roomRight ? rect.right + GAP_PX : Math.max(EDGE_PX, rect.left - GAP_PX),
    transform: roomRight ? undefined : "translateX(-100%)",
  };
  return createPortal(
    <div
      role="tooltip"
      className="pointer-events-none fixed z-50 flex max-w-[320px] animate-fade-in flex-col rounded-lg border border-glass bg-raised px-2 py-1 text-[12px] text-fg shadow-pop select-none"
      style={style}
    >
      <span className="font-medium">{occ.event.title}</span>
      <span className="text-muted">{formatTimeRange(occ.start, occ.end, timeFormat)}</span>
      {occ.event.location !== "" && <span className="text-muted">{occ.event.location}</span>}
    </div>,
    document.body,
  );
}
