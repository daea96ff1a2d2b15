import { describe, expect, it } from "vitest";
import { collectEventLinks, displayHost, isWebUrl, normalizeUrl, webTarget, withScheme } from "./links";
import type { Event } from "./records";
import { at, makeEvent } from "./testEvents";
import { TEST_ZONE, requireTimeZone } from "./testZone";

requireTimeZone(TEST_ZONE);

describe("address helpers", () => {
  it.each([
    ["  HTTPS://Example.COM/Docs//  ", "https://example.com/Docs"],
    ["https://user:secret@site.org:8080/a/?q=1#top", "https://site.org:8080/a?q=1#top"],
    ["https://site.org/", "https://site.org"],
    ["not a url//", "not a url"],
  ])("normalizeUrl(%j) = %j", (text, key) => {
    expect(normalizeUrl(text)).toBe(key);
  });

  it.each([
    ["https://site.org", true],
    [" http://site.org/x ", true],
    ["mailto:me@site.org", false],
    ["ftp://files.site.org", false],
    ["site.org", false],
    ["", false],
  ])("isWebUrl(%j) is %s", (text, web) => {
    expect(isWebUrl(text)).toBe(web);
  });

  it.each([
    [" site.org/path ", "https://site.org/path"],
    ["HTTP://site.org", "HTTP://site.org"],
    ["mailto:me@site.org", "mailto:me@site.org"],
    // A host and port without a scheme reads as the scheme "localhost:".
    ["localhost:8080", "localhost:8080"],
  ])("withScheme(%j) = %j", (text, result) => {
    expect(withScheme(text)).toBe(result);
  });

  it.each([
    ["site.org/x", "https://site.org/x"],
    ["https://site.org", "https://site.org"],
    ["localhost:8080", null],
    ["javascript:alert(1)", null],
    ["file:///etc/passwd", null],
  ])("webTarget(%j) = %j", (text, target) => {
    expect(webTarget(text)).toBe(target);
  });

  it.each([
    ["https://www.Example.com:8443/a", "example.com:8443"],
    ["https://docs.site.org", "docs.site.org"],
    ["no url", "no url"],
  ])("displayHost(%j) = %j", (text, host) => {
    expect(displayHost(text)).toBe(host);
  });
});

describe("collectEventLinks", () => {
  const now = at("2026-03-04T10:00");
  let n = 0;
  const linked = (url: string, start: string, fields: Partial<Event> = {}) =>
    makeEvent({ id: `l${++n}`, title: `Event ${n}`, url, start, end: `${start.slice(0, 11)}23:00`, ...fields });

  it("merges case of the host and trailing slashes, keeping the earlier next occurrence with its own text", () => {
    const later = linked("https://site.org/room", "2026-03-10T09:00");
    const sooner = linked("https://SITE.org/room/", "2026-03-05T09:00");
    const items = collectEventLinks([later, sooner], now, []);
    expect(items.map((i) => [i.event.id, i.url])).toEqual([[sooner.id, "https://SITE.org/room/"]]);
  });

  it("skips addresses already stored, also when pinned from a scheme-less one", () => {
    const events = [
      linked("https://Site.org/a/", "2026-03-05T09:00"),
      linked("site.org/b", "2026-03-05T09:00"),
      linked("https://other.org", "2026-03-05T09:00"),
    ];
    const items = collectEventLinks(events, now, ["https://site.org/a", "https://site.org/b"]);
    expect(items.map((i) => i.url)).toEqual(["https://other.org"]);
  });

  it("lists upcoming items by next occurrence, then past ones most recent first; the later past event wins a merge", () => {
    const oldPast = linked("https://past.org", "2026-01-10T09:00");
    const newPast = linked("https://past.org/", "2026-02-10T09:00");
    const otherPast = linked("https://gone.org", "2026-01-20T09:00");
    const running = linked("https://now.org", "2026-03-04T09:00"); // in progress at 10:00
    const weekly = linked("https://weekly.org", "2026-02-02T18:00", {
      recurrence: { kind: "weekly", days: [1], interval: 1 },
    });
    const blank = linked("   ", "2026-03-05T09:00");
    const items = collectEventLinks([oldPast, weekly, otherPast, newPast, running, blank], now, []);
    expect(items.map((i) => [i.url, i.next === null ? "past" : i.next.toISOString()])).toEqual([
      ["https://now.org", at("2026-03-04T09:00").toISOString()],
      ["https://weekly.org", at("2026-03-09T18:00").toISOString()],
      ["https://past.org/", "past"],
      ["https://gone.org", "past"],
    ]);
    expect(items[2].event).toBe(newPast);
    expect(items[2].when).toEqual(at("2026-02-10T09:00"));
  });

  it("prefers an item with a next occurrence over a past one at the same address", () => {
    const past = linked("https://x.org", "2026-02-01T09:00");
    const future = linked("https://x.org", "2026-04-01T09:00");
    expect(collectEventLinks([past, future], now, [])[0].event).toBe(future);
  });
});
