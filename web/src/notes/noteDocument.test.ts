import { describe, expect, it } from "vitest";
import { makeEvent } from "../model/testEvents";
import { isAllowedNoteLink, noteWordCount, notePlainText, parseNoteContent, type NoteNode } from "./noteDocument";
import { collectSummaries, summaryBlocks } from "./summaries";

const t = (text: string): NoteNode => ({ type: "text", text });
const p = (...content: NoteNode[]): NoteNode => ({ type: "paragraph", content });

describe("parseNoteContent", () => {
  it.each([
    ["empty content", ""],
    ["text that is not JSON", "hello"],
    ["a JSON array", "[]"],
    ["a JSON object of another type", '{"type":"paragraph"}'],
    ["a doc whose content is not a list", '{"type":"doc","content":"x"}'],
    ["JSON null", "null"],
  ])("gives none for %s", (_name, content) => {
    expect(parseNoteContent(content)).toBeNull();
  });

  it("gives the stored document itself back", () => {
    const doc = { type: "doc", content: [p(t("a")), { type: "heading", attrs: { level: 2 }, content: [t("b")] }] };
    expect(parseNoteContent(JSON.stringify(doc))).toEqual(doc);
  });

  it("keeps web, mail and phone links and turns every other link into plain text", () => {
    const linked = (href: string) => ({
      type: "text",
      text: href,
      marks: [
        { type: "bold" },
        {
          type: "link",
          attrs: { href, target: "_blank", rel: "noopener noreferrer nofollow", class: null, title: null },
        },
      ],
    });
    const hrefs = [
      "https://a.example",
      "HTTP://b.example",
      "mailto:me@x.example",
      "tel:+7123",
      "javascript:alert(1)",
      " java\tscript:x",
      "file:///etc/passwd",
      "data:text/html,x",
      "relative/path",
    ];
    const doc = { type: "doc", content: [{ type: "paragraph", content: hrefs.map(linked) }] };
    const parsed = parseNoteContent(JSON.stringify(doc));
    const kept = parsed?.content?.[0].content?.map((n) => n.marks?.map((m) => m.type).join("+"));
    expect(kept).toEqual(["bold+link", "bold+link", "bold+link", "bold+link", "bold", "bold", "bold", "bold", "bold"]);
    // A text whose only mark was the link loses the marks field altogether.
    const bare = parseNoteContent(
      JSON.stringify({
        type: "doc",
        content: [p({ ...t("x"), marks: [{ type: "link", attrs: { href: "vbscript:x" } }] })],
      }),
    );
    expect(bare?.content?.[0].content?.[0]).toEqual({ type: "text", text: "x" });
  });

  it.each([
    ["https://x.example", true],
    ["mailto:a@b", true],
    ["  tel:1", true],
    ["javascript:x", false],
    ["JaVaScRiPt:x", false],
    ["\u0001javascript:x", false],
    [null, false],
    ["", false],
  ])("allows %j as a link: %s", (href, allowed) => {
    expect(isAllowedNoteLink(href)).toBe(allowed);
  });
});

describe("notePlainText and noteWordCount", () => {
  const doc: NoteNode = {
    type: "doc",
    content: [
      { type: "heading", attrs: { level: 1 }, content: [t("Title")] },
      p(t("one "), { type: "text", text: "two", marks: [{ type: "bold" }] }, { type: "hardBreak" }, t("three")),
      {
        type: "bulletList",
        content: [
          {
            type: "listItem",
            content: [p(t("a")), { type: "bulletList", content: [{ type: "listItem", content: [p(t("b"))] }] }],
          },
        ],
      },
      { type: "taskList", content: [{ type: "taskItem", attrs: { checked: false }, content: [p(t("c"))] }] },
      { type: "blockquote", content: [p(t("q1")), p(t("q2"))] },
      { type: "codeBlock", attrs: { language: null }, content: [t("x=1")] },
      { type: "horizontalRule" },
      { type: "paragraph" },
    ],
  };

  it("puts blocks and hard breaks on lines of their own and runs inline texts together", () => {
    expect(notePlainText(doc)).toBe("Title\none two\nthree\na\nb\nc\nq1\nq2\nx=1\n\n");
    expect(notePlainText(null)).toBe("");
  });

  it("counts the words on both sides of a hard break apart", () => {
    expect(noteWordCount(notePlainText(doc))).toBe(10);
  });

  it.each([
    ["two words, a lone dash and a year", "два слова — 2026", 3],
    ["nothing but blanks", " \n\t ", 0],
    ["punctuation only", "... !!! --", 0],
    ["words glued by punctuation", "a-b c,d", 2],
    ["letters of any script", "日本 ελληνικά", 2],
  ])("%s", (_name, text, count) => {
    expect(noteWordCount(text)).toBe(count);
  });
});

describe("summaries", () => {
  const events = [
    makeEvent({
      id: "e1",
      scheduleId: "s1",
      title: "Лекция",
      summaries: { "2026-03-05": " Разобрали\n\n\nпримеры ", "2026-03-01": "   " },
    }),
    makeEvent({ id: "e2", scheduleId: "s2", title: "Бег", summaries: { "e2:2026-03-02": "5 км" } }),
    makeEvent({ id: "e3", scheduleId: "s1", title: "Альфа", summaries: { "2026-03-05": "Итог" } }),
  ];

  it("collects the non-blank summaries by date, then title, with the date after the key's last colon", () => {
    expect(collectSummaries(events, null)).toEqual([
      { eventId: "e2", title: "Бег", date: "2026-03-02", text: "5 км" },
      { eventId: "e3", title: "Альфа", date: "2026-03-05", text: "Итог" },
      { eventId: "e1", title: "Лекция", date: "2026-03-05", text: "Разобрали\n\n\nпримеры" },
    ]);
    expect(collectSummaries(events, "s2").map((e) => e.eventId)).toEqual(["e2"]);
  });

  it("gives a heading and one paragraph per line of each entry", () => {
    const blocks = summaryBlocks(collectSummaries(events, "s1"), (d) => `[${d}]`);
    expect(blocks).toEqual([
      { type: "heading", attrs: { level: 3 }, content: [t("[2026-03-05] · Альфа")] },
      p(t("Итог")),
      { type: "heading", attrs: { level: 3 }, content: [t("[2026-03-05] · Лекция")] },
      p(t("Разобрали")),
      p(t("примеры")),
    ]);
  });
});
