// The toast window's root: pulls toasts from the host's queue, stacks the
// newest three, counts their lives down (not while the pointer is over
// them) and keeps the window exactly as tall as the list, hidden when empty.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { currentWindow, invoke, type WindowHandle } from "../platform/bridge";
import {
  emitNotificationAction,
  emitUpdateInstall,
  onToastsQueued,
  type NotificationAction,
} from "../platform/notifications";
import { ToastPill, type PillAnswer } from "./ToastPill";
import { toastShape } from "./toastShape";
import {
  anyCounting,
  EXIT_MS,
  leavingIds,
  markDone,
  mergeTaken,
  removeIds,
  startLeaving,
  tick,
  TICK_MS,
  TOAST_WIDTH,
  undoDone,
  type ToastItem,
} from "./toastList";

type Items = readonly ToastItem[];

/** Resolves on the viewport's next resize, or after `ms` if none comes. */
function nextResize(ms = 1000): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      window.removeEventListener("resize", done);
      resolve();
    };
    const timer = setTimeout(done, ms);
    window.addEventListener("resize", done);
  });
}

/**
 * Draws the window's picture afresh. Drawn without compositing, a
 * transparent pixel painted over an earlier frame keeps that frame's pixel
 * (an earlier toast around a new one's corners, the entrance's first frames
 * above the pill); only a new size starts the picture anew, so the window
 * grows by a pixel and back, each step once the last has arrived. (The
 * window may not have taken the last size asked for yet.)
 */
async function afresh(win: WindowHandle, height: number) {
  const grown = nextResize();
  await win.setSize(TOAST_WIDTH, Math.max(height, window.innerHeight) + 1);
  await grown;
  await win.setSize(TOAST_WIDTH, height);
}

/**
 * Fits the window to the list and its shape to the pills; the runs are
 * chained so a hide and a show never swap. Answers the repaint afresh and the
 * new shape alone, on the same chain.
 */
function useWindowFit(
  items: Items,
  list: RefObject<HTMLDivElement | null>,
): { repaint: () => void; reshape: () => void } {
  const chain = useRef<Promise<void>>(Promise.resolve());
  const latest = useRef(items);
  latest.current = items;
  const sent = useRef("");
  const shape = useCallback(async () => {
    const boxes = list.current ? toastShape(list.current) : [];
    const key = JSON.stringify(boxes);
    if (key === sent.current) return;
    sent.current = key;
    try {
      await invoke("toast_shape", { boxes });
    } catch (e) {
      sent.current = ""; // the next run sends it again
      throw e;
    }
  }, [list]);
  const fit = useCallback(() => {
    const run = async () => {
      const win = await currentWindow();
      if (!win) return;
      if (latest.current.length === 0) {
        await invoke("toast_visible", { visible: false });
        return;
      }
      const height = Math.ceil(list.current?.getBoundingClientRect().height ?? 0);
      await win.setSize(TOAST_WIDTH, height);
      await shape();
      if (latest.current.length > 0 && !(await win.isVisible())) {
        await invoke("toast_visible", { visible: true });
        await afresh(win, height);
      }
    };
    chain.current = chain.current.then(run).catch(() => undefined);
  }, [list, shape]);
  const repaint = useCallback(() => {
    const run = async () => {
      const win = await currentWindow();
      if (!win || latest.current.length === 0) return;
      await afresh(win, Math.ceil(list.current?.getBoundingClientRect().height ?? 0));
      await shape();
    };
    chain.current = chain.current.then(run).catch(() => undefined);
  }, [list, shape]);
  const reshape = useCallback(() => {
    const run = async () => {
      if ((await currentWindow()) && latest.current.length > 0) await shape();
    };
    chain.current = chain.current.then(run).catch(() => undefined);
  }, [shape]);
  useEffect(fit, [items.length, fit]);
  useEffect(() => {
    const el = list.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => fit());
    observer.observe(el);
    return () => observer.disconnect();
  }, [fit, list]);
  return { repaint, reshape };
}

export default function ToastWindow() {
  const [items, setItems] = useState<Items>([]);
  const [hovered, setHovered] = useState(false);
  const list = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    for (const el of [document.documentElement, document.body]) el.style.background = "transparent";
  }, []);

  // Subscribed before the first pull, so a toast queued in between is not
  // left waiting for the next one.
  useEffect(() => {
    let stopped = false;
    let unlisten: (() => void) | null = null;
    const pull = () => {
      void invoke<unknown[]>("take_toasts")
        .then((taken) => {
          if (!stopped && Array.isArray(taken) && taken.length > 0) setItems((current) => mergeTaken(current, taken));
        })
        .catch(() => undefined);
    };
    void onToastsQueued(pull)
      .then((stop) => {
        if (stopped) stop();
        else unlisten = stop;
      })
      .catch(() => undefined)
      .finally(() => {
        if (!stopped) pull();
      });
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, []);

  const counting = !hovered && anyCounting(items);
  useEffect(() => {
    if (!counting) return;
    const timer = setInterval(() => setItems(tick), TICK_MS);
    return () => clearInterval(timer);
  }, [counting]);

  const leaving = leavingIds(items).join(" ");
  useEffect(() => {
    if (leaving === "") return;
    const ids = leaving.split(" ");
    const timer = setTimeout(() => setItems((current) => removeIds(current, ids)), EXIT_MS);
    return () => clearTimeout(timer);
  }, [leaving]);

  // The last toast gone under the pointer: no leave event will come, so the
  // next toast would never count down.
  useEffect(() => {
    if (items.length === 0) setHovered(false);
  }, [items.length]);

  // Once the node under the pointer is replaced (the pressed done button by
  // undo, a pill that left), WebKit sends the page no out event when the
  // pointer goes: only its hover state follows. While the list counts as
  // hovered, that state is asked at the countdown's pace.
  useEffect(() => {
    if (!hovered) return;
    const timer = setInterval(() => {
      if (list.current && !list.current.matches(":hover")) setHovered(false);
    }, TICK_MS);
    return () => clearInterval(timer);
  }, [hovered]);

  const theme = items[0]?.theme;
  useEffect(() => {
    if (theme) document.documentElement.setAttribute("data-theme", theme);
  }, [theme]);

  const { repaint, reshape } = useWindowFit(items, list);
  // A close button comes and goes with the pointer on its toast.
  useEffect(reshape, [hovered, reshape]);

  // An entrance has ended: its first frames may still show around the pill
  // (an exit ends in a new size or a hidden window).
  useEffect(() => {
    const el = list.current;
    if (!el) return;
    const ended = (e: Event) => {
      if (e.target instanceof Element && e.target.hasAttribute("data-toast")) repaint();
    };
    el.addEventListener("animationend", ended);
    return () => el.removeEventListener("animationend", ended);
  }, [repaint]);

  const answer = (item: ToastItem, a: PillAnswer) => {
    const send = (action: NotificationAction) => {
      if (item.action) emitNotificationAction({ action, eventId: item.action.eventId, date: item.action.date });
    };
    switch (a) {
      case "body":
        setItems((c) => startLeaving(c, item.id));
        void invoke("open_main").catch(() => undefined);
        return;
      case "close":
      case "later":
        setItems((c) => startLeaving(c, item.id));
        return;
      case "snooze":
        send("snooze");
        setItems((c) => startLeaving(c, item.id));
        return;
      case "done":
        send("done");
        setItems((c) => markDone(c, item.id));
        return;
      case "undo":
        send("undo");
        setItems((c) => undoDone(c, item.id));
        return;
      case "install":
        setItems((c) => startLeaving(c, item.id));
        emitUpdateInstall();
        return;
    }
  };

  return (
    <div
      ref={list}
      data-toast-list
      className="flex flex-col px-[10px] pt-[10px] pb-[2px]"
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
      onPointerOver={reshape}
      onPointerOut={reshape}
    >
      {items.map((item) => (
        <ToastPill key={item.id} item={item} answer={(a) => answer(item, a)} />
      ))}
    </div>
  );
}
