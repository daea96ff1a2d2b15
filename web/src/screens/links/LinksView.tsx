import { format } from "date-fns";
import { Copy, ExternalLink, Pencil, Pin, Plus, Search, Trash2 } from "lucide-react";
import { useMemo, useState, type ReactNode } from "react";
import { openOccurrenceEditor } from "../../flows/eventFlows";
import { dateLocale, uiText } from "../../i18n/language";
import { formatTime } from "../../model/dates";
import { collectEventLinks, displayHost, webTarget, type EventLink } from "../../model/links";
import type { Link, Schedule } from "../../model/records";
import { useDataStore } from "../../store/dataStore";
import { joinClassNames } from "../../ui/classNames";
import { textOnColor } from "../../ui/colors";
import { useNow } from "../../ui/hooks";
import { Button, IconButton } from "../../ui/kit/Button";
import { Input } from "../../ui/kit/Input";
import { SparkleMark } from "../../ui/kit/marks";
import { PageHeader } from "../../ui/PageHeader";
import { MISSING_SCHEDULE_COLOR, useScheduleMap } from "../period/useScheduleMap";
import { LinkEditor, emptyLinkDraft, type LinkDraft } from "./LinkEditor";
import { copyLink, matchingEventLinks, matchingLinks, openEventLink, openOwnLink, pinEventLink } from "./linkActions";

const twoDigits = (n: number) => String(n).padStart(2, "0");

function Section({ title, count, children }: { title: string; count: number; children: ReactNode }) {
  return (
    <section className="mt-6">
      <h2 className="mb-3 flex items-baseline gap-2 text-[13px] font-medium text-muted">
        {title}
        <span className="font-mono text-[12px] text-subtle" data-count>
          {twoDigits(count)}
        </span>
      </h2>
      {children}
    </section>
  );
}

function badgeOf(link: Link, schedule: Schedule | undefined): string {
  if (schedule && schedule.icon !== "") return schedule.icon;
  const title = link.title.trim();
  return title === "" ? "↗" : [...title][0].toUpperCase();
}

function LinkCard({
  link,
  schedule,
  index,
  onEdit,
}: {
  link: Link;
  schedule: Schedule | undefined;
  index: number;
  onEdit(): void;
}) {
  const color = schedule?.color ?? MISSING_SCHEDULE_COLOR;
  return (
    <div
      data-link={link.id}
      className="group relative flex items-center gap-3 rounded-[16px] border border-line bg-surface p-4 transition-colors duration-150 focus-within:bg-hover hover:border-glass hover:bg-hover animate-rise"
      style={{ animationDelay: `${Math.min(index * 20, 180)}ms` }}
    >
      {/* The whole card opens the link; the small buttons sit above this one. */}
      <button
        type="button"
        aria-label={`${uiText.links.open}: ${link.title}`}
        title={link.title}
        className="absolute inset-0 rounded-[16px]"
        onClick={() => openOwnLink(link)}
      />
      <span
        className="pointer-events-none flex size-10 shrink-0 items-center justify-center rounded-[12px] text-[17px] font-medium"
        style={{ backgroundColor: color, color: textOnColor(color) }}
        aria-hidden="true"
      >
        {badgeOf(link, schedule)}
      </span>
      <span className="pointer-events-none min-w-0 flex-1">
        <span className="block truncate text-[14px] font-medium">{link.title}</span>
        <span className="block truncate text-[12px] text-muted">{displayHost(link.url)}</span>
      </span>
      {/* Over the text's end, not beside it: hidden, they leave the title its room. */}
      <span className="absolute top-1/2 right-3 flex -translate-y-1/2 gap-0.5 rounded-full bg-hover opacity-0 transition-opacity duration-150 group-focus-within:opacity-100 group-hover:opacity-100">
        <IconButton size="sm" label={uiText.links.copy} onClick={() => void copyLink(link.url)}>
          <Copy size={14} />
        </IconButton>
        <IconButton size="sm" label={uiText.links.edit} onClick={onEdit}>
          <Pencil size={14} />
        </IconButton>
        <IconButton
          size="sm"
          label={uiText.links.delete}
          onClick={() => void useDataStore.getState().deleteLink(link.id)}
        >
          <Trash2 size={14} />
        </IconButton>
      </span>
    </div>
  );
}

function EventLinkRow({ item, color, timeFormat }: { item: EventLink; color: string; timeFormat: string }) {
  const web = webTarget(item.url) !== null;
  const next = item.next;
  return (
    <div
      data-event-link={item.event.id}
      className={joinClassNames(
        "flex items-center gap-3 rounded-[12px] px-3 py-2 hover:bg-hover",
        next === null && "opacity-55",
      )}
    >
      <span className="h-8 w-1 shrink-0 rounded-full" style={{ backgroundColor: color }} aria-hidden="true" />
      <button type="button" className="min-w-0 flex-1 text-left" onClick={() => openOccurrenceEditor(item.event)}>
        <span className="block truncate text-[14px]">{item.event.title}</span>
        <span className="block truncate text-[12px] text-muted">{displayHost(item.url)}</span>
      </button>
      <span className="shrink-0 text-[12px] text-muted">
        {next === null
          ? uiText.links.past
          : uiText.links.next(`${format(next, "d MMM", { locale: dateLocale })}, ${formatTime(next, timeFormat)}`)}
      </span>
      <IconButton size="sm" label={uiText.links.pin} disabled={!web} onClick={() => pinEventLink(item)}>
        <Pin size={14} />
      </IconButton>
      <IconButton size="sm" label={uiText.links.copy} onClick={() => void copyLink(item.url)}>
        <Copy size={14} />
      </IconButton>
      <IconButton size="sm" label={uiText.links.open} disabled={!web} onClick={() => openEventLink(item)}>
        <ExternalLink size={14} />
      </IconButton>
    </div>
  );
}

/** Own links as cards, and the links events carry, by their next occurrence. */
export default function LinksView() {
  const links = useDataStore((s) => s.links);
  const events = useDataStore((s) => s.events);
  const timeFormat = useDataStore((s) => s.settings.timeFormat);
  const schedules = useScheduleMap();
  const now = useNow(60_000);
  const [search, setSearch] = useState("");
  const [draft, setDraft] = useState<LinkDraft | null>(null);
  const query = search.trim().toLowerCase();

  const eventLinks = useMemo(
    () =>
      collectEventLinks(
        events,
        now,
        links.map((l) => l.url),
      ),
    [events, now, links],
  );
  const shownLinks = matchingLinks(links, query, (id) => (id === null ? undefined : schedules.get(id)?.name));
  const shownEventLinks = matchingEventLinks(eventLinks, query);
  const openNew = () => setDraft(emptyLinkDraft);

  return (
    <div className="pb-10">
      <PageHeader title={uiText.links.title} subtitle={uiText.links.subtitle}>
        <div className="relative">
          <Search
            size={14}
            className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-faint"
            aria-hidden="true"
          />
          <Input
            type="search"
            aria-label={uiText.links.search}
            placeholder={uiText.links.search}
            value={search}
            onChange={(e) => setSearch(e.currentTarget.value)}
            className="w-[240px] pl-8"
          />
        </div>
        <Button variant="primary" onClick={openNew}>
          <Plus size={16} />
          {uiText.links.add}
        </Button>
      </PageHeader>
      <div className="page">
        <Section title={uiText.links.mine} count={links.length}>
          {links.length === 0 ? (
            <button
              type="button"
              onClick={openNew}
              className="flex w-full flex-col items-center gap-1.5 rounded-[16px] border border-dashed border-glass py-8 text-center hover:bg-hover"
            >
              <SparkleMark className="size-6 text-lavender-fg" />
              <span className="mt-1 text-[14px] font-medium">{uiText.links.empty}</span>
              <span className="text-[13px] text-muted">{uiText.links.emptyText}</span>
            </button>
          ) : shownLinks.length === 0 ? (
            <p className="text-[13px] text-muted">{uiText.links.nothing}</p>
          ) : (
            <div className="grid grid-cols-[repeat(auto-fill,minmax(260px,1fr))] gap-3">
              {shownLinks.map((l, i) => (
                <LinkCard
                  key={l.id}
                  link={l}
                  index={i}
                  schedule={l.scheduleId === null ? undefined : schedules.get(l.scheduleId)}
                  onEdit={() => setDraft({ id: l.id, title: l.title, url: l.url, scheduleId: l.scheduleId })}
                />
              ))}
            </div>
          )}
        </Section>
        <Section title={uiText.links.fromEvents} count={shownEventLinks.length}>
          {shownEventLinks.length === 0 ? (
            <p className="text-[13px] text-muted">{query !== "" ? uiText.links.nothing : uiText.links.noEvents}</p>
          ) : (
            <div className="flex flex-col">
              {shownEventLinks.map((item) => (
                <EventLinkRow
                  key={item.event.id}
                  item={item}
                  timeFormat={timeFormat}
                  color={schedules.get(item.event.scheduleId)?.color ?? MISSING_SCHEDULE_COLOR}
                />
              ))}
            </div>
          )}
        </Section>
      </div>
      <LinkEditor draft={draft} onClose={() => setDraft(null)} />
    </div>
  );
}
