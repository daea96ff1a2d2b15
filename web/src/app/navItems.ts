import {
  CalendarDays,
  CalendarRange,
  ChartColumn,
  FileInput,
  House,
  Layers,
  Link2,
  ListTodo,
  NotebookPen,
  Settings,
  Sun,
  type LucideIcon,
} from "lucide-react";
import { uiText } from "../i18n/language";
import { viewOrder, type ViewId } from "../ui/uiStore";

export interface NavItem {
  readonly view: ViewId;
  readonly icon: LucideIcon;
  readonly label: string;
  /** The digit that opens the view, for the first eight. */
  readonly key?: string;
}

const icons: Record<ViewId, LucideIcon> = {
  home: House,
  today: Sun,
  week: CalendarRange,
  month: CalendarDays,
  agenda: ListTodo,
  links: Link2,
  stats: ChartColumn,
  notes: NotebookPen,
  schedules: Layers,
  import: FileInput,
  settings: Settings,
};

/** The views opened by the digits 0 to 7. */
export const digitViews: readonly ViewId[] = viewOrder.slice(0, 8);

export const navItems: readonly NavItem[] = viewOrder.map((view, i) => ({
  view,
  icon: icons[view],
  label: uiText.nav[view],
  ...(i < 8 ? { key: String(i) } : {}),
}));

/** Views whose cursor the arrows and T move. */
export const periodViews: ReadonlySet<ViewId> = new Set(["today", "week", "month", "agenda"]);
