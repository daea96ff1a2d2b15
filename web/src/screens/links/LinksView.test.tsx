// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { Link } from "../../model/records";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { dataStore } from "../../store/dataStore";
import { button, click, typeInto } from "../../ui/testRender";
import { uiStore } from "../../ui/uiStore";
import { $, $all, renderView, resetViews, SCHEDULE, setData, settle } from "../testViews";
import LinksView from "./LinksView";

const opened = vi.hoisted(() => [] as string[]);
vi.mock("../../platform/bridge", async (original) => ({
  ...(await original<typeof import("../../platform/bridge")>()),
  openUrl: async (url: string) => {
    opened.push(url);
  },
}));

beforeAll(() => {
  requireTimeZone(TEST_ZONE);
  Element.prototype.scrollIntoView ??= () => undefined;
  Element.prototype.hasPointerCapture ??= () => false;
});
afterEach(() => {
  resetViews();
  act(() => uiStore.setState({ toasts: [] }));
  act(() => dataStore.setState({ links: [] }));
  opened.length = 0;
  vi.useRealTimers();
});

function link(n: number, fields: Partial<Link> = {}): Link {
  return {
    id: `k${n}`,
    title: `Link ${n}`,
    url: `https://site${n}.org`,
    scheduleId: null,
    position: n,
    createdAt: "2026-03-01T00:00:00.000Z",
    ...fields,
  };
}

function show(
  links: Link[],
  events = [
    makeEvent({
      id: "ev",
      title: "Семинар",
      url: "https://meet.org/room",
      start: "2026-03-05T09:00",
      end: "2026-03-05T10:00",
    }),
  ],
) {
  vi.useFakeTimers({ now: at("2026-03-04T10:00"), toFake: ["Date"] });
  setData(events);
  act(() => dataStore.setState({ links }));
  renderView(<LinksView />);
}

const counts = () => $all("[data-count]").map((c) => c.textContent);
const fields = () => $all('[role="dialog"] input') as HTMLInputElement[];

async function saveTyped(url: string, title = "") {
  click(button("Добавить ссылку"));
  const [address, name] = fields();
  expect(document.activeElement).toBe(address);
  typeInto(address, url);
  typeInto(name, title);
  click(button("Сохранить"));
  await settle();
}

describe("the link editor", () => {
  it("titles a link saved without a name by its host and puts https:// in front", async () => {
    show([]);
    await saveTyped("  www.Example.org/docs ");
    expect(dataStore.getState().links.map((l) => [l.title, l.url, l.scheduleId])).toEqual([
      ["example.org", "https://www.Example.org/docs", null],
    ]);
    expect(document.querySelector('[role="dialog"]')).toBeNull();
  });

  it.each(["mailto:me@site.org", "ftp://files.site.org", "localhost:8080"])("refuses %s", async (url) => {
    show([]);
    await saveTyped(url, "Name");
    expect($('[role="alert"]').textContent).toBe("Нужен адрес вида https://…");
    expect(dataStore.getState().links).toEqual([]);
  });

  it("edits a copy of the link and keeps its id", async () => {
    show([link(1, { scheduleId: SCHEDULE.id })]);
    click(button("Изменить"));
    const [address, name] = fields();
    expect([address.value, name.value]).toEqual(["https://site1.org", "Link 1"]);
    typeInto(name, "  Портал  ");
    click(button("Сохранить"));
    await settle();
    expect(dataStore.getState().links.map((l) => [l.id, l.title, l.scheduleId])).toEqual([
      ["k1", "Портал", SCHEDULE.id],
    ]);
  });
});

describe("own links", () => {
  it("heads the section with a two-digit count and filters by the search", () => {
    const links = Array.from({ length: 7 }, (_, i) => link(i + 1));
    show([...links.slice(0, 6), link(7, { title: "Учебный портал", scheduleId: SCHEDULE.id })]);
    expect(counts()).toEqual(["07", "01"]);
    typeInto($('input[type="search"]'), " УЧЁБА ");
    expect($all("[data-link]").map((c) => c.dataset.link)).toEqual(["k7"]);
    typeInto($('input[type="search"]'), "nothing like it");
    expect(document.body.textContent).toContain("Ничего не нашлось");
    expect(counts()).toEqual(["07", "00"]);
  });

  it("shows the schedule icon, else the title's first letter, else an arrow", () => {
    show([link(1, { scheduleId: SCHEDULE.id }), link(2, { title: " вики" }), link(3, { title: "  " })]);
    expect($all("[data-link] span[aria-hidden]").map((b) => b.textContent)).toEqual(["📚", "В", "↗"]);
  });

  it("deletes without a question and undoes from the snackbar", async () => {
    show([link(1)]);
    click(button("Удалить"));
    await settle();
    expect(dataStore.getState().links).toEqual([]);
    const toast = uiStore.getState().toasts.at(-1)!;
    act(() => toast.action!.run());
    await settle();
    expect(dataStore.getState().links.map((l) => l.id)).toEqual(["k1"]);
  });

  it("opens the card's address", () => {
    show([link(1)]);
    click(button("Открыть: Link 1"));
    expect(opened).toEqual(["https://site1.org"]);
  });
});

describe("links from events", () => {
  it("pins an event's address, which then leaves the section", async () => {
    show([]);
    expect(document.body.textContent).toContain("ближайшее: 5 мар., 09:00");
    click(button("В мои ссылки"));
    await settle();
    expect(dataStore.getState().links.map((l) => [l.title, l.url, l.scheduleId])).toEqual([
      ["Семинар", "https://meet.org/room", SCHEDULE.id],
    ]);
    expect($all("[data-event-link]")).toEqual([]);
    expect(document.body.textContent).toContain("В событиях пока нет ссылок");
  });

  it("never opens or pins an address that is not a web address", async () => {
    show(
      [],
      [makeEvent({ id: "bad", url: "javascript:alert(1)", start: "2026-03-05T09:00", end: "2026-03-05T10:00" })],
    );
    const pin = button("В мои ссылки")!;
    const open = button("Открыть")!;
    expect([pin.disabled, open.disabled]).toEqual([true, true]);
    const { openEventLink, pinEventLink } = await import("./linkActions");
    const [item] = (await import("../../model/links")).collectEventLinks(dataStore.getState().events, new Date(), []);
    openEventLink(item);
    pinEventLink(item);
    await settle();
    expect([opened, dataStore.getState().links]).toEqual([[], []]);
  });

  it("draws past items faint, marked as past, and opens the event in the editor", () => {
    show(
      [],
      [makeEvent({ id: "old", title: "Было", url: "site.org", start: "2026-02-01T09:00", end: "2026-02-01T10:00" })],
    );
    const row = $('[data-event-link="old"]');
    expect(row.className).toContain("opacity-55");
    expect(row.textContent).toContain("прошло");
    click(button("Открыть"));
    expect(opened).toEqual(["https://site.org"]);
    click(row.querySelector("button"));
    expect(uiStore.getState().editor?.id).toBe("old");
  });
});
