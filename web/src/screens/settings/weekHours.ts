// The hour choices of the Week view's visible span: at least four hours.

export interface HourOption {
  readonly value: number;
  readonly label: string;
}

const label = (h: number) => `${String(h).padStart(2, "0")}:00`;

/** "From": 0 to 12, only below the end hour minus 3. */
export function fromHourOptions(dayEndHour: number): HourOption[] {
  const out: HourOption[] = [];
  for (let h = 0; h <= 12; h++) if (h < dayEndHour - 3) out.push({ value: h, label: label(h) });
  return out;
}

/** "To": 12 to 24, only above the start hour plus 3. */
export function toHourOptions(dayStartHour: number): HourOption[] {
  const out: HourOption[] = [];
  for (let h = 12; h <= 24; h++) if (h > dayStartHour + 3) out.push({ value: h, label: label(h) });
  return out;
}
