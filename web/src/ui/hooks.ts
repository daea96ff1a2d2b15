import { useEffect, useState } from "react";

/** The current time, renewed every `intervalMs` while the component lives. */
export function useNow(intervalMs: number = 1000): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), intervalMs);
    return () => clearInterval(timer);
  }, [intervalMs]);
  return now;
}

/** False until `flag` has been true once, then true for good. */
export function useLatch(flag: boolean): boolean {
  const [latched, setLatched] = useState(flag);
  // Adjusting state while rendering: React re-renders at once, before painting.
  if (flag && !latched) setLatched(true);
  return latched || flag;
}
