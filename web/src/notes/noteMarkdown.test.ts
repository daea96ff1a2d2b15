import { describe, expect, it } from "vitest";
import type { NoteMark, NoteNode } from "./noteDocument";
import { markdownFileName, noteToMarkdown } from "./noteMarkdown";

const t = (text: string, ...marks: (string | NoteMark)[]): NoteNode =>
  marks.length === 0
    ? { type: "text", text }
    : { type: "text", text, marks: marks.map((m) => (typeof m === "string" ? { type: m } : m)) };
const p = (...content: NoteNode[]): NoteNode =>
  content.length ? { type: "paragraph", content } : { type: "paragraph" };
const h = (level: number, text: string): NoteNode => ({ type: "heading", attrs: { level }, content: [t(text)] });
const li = (...content: NoteNode[]): NoteNode => ({ type: "listItem", content });
const task = (checked: boolean, ...content: NoteNode[]): NoteNode => ({
  type: "taskItem",
  attrs: { checked },
  content,
});
const bullets = (...items: NoteNode[]): NoteNode => ({ type: "bulletList", content: items });
const doc = (...content: NoteNode[]): NoteNode => ({ type: "doc", content });
const link = (href: string): NoteMark => ({
  type: "link",
  attrs: { href, target: "_blank", rel: "noopener noreferrer nofollow", class: null, title: null },
});

describe("noteToMarkdown", () => {
  it("writes every node and mark of a document", () => {
    const everything = doc(
      h(2, "Plan"),
      p(
        t("bold", "bold"),
        t(" "),
        t("both", "bold", "italic"),
        t(" "),
        t("gone", "strike"),
        t(" "),
        t("marked", "highlight"),
      ),
      p(
        t("under", "underline"),
        t(" "),
        t("x = 1", "code", "bold", link("https://a.example")),
        t(" "),
        t("site", "bold", link("https://b.example")),
      ),
      p(t("line one"), { type: "hardBreak" }, t("line two")),
      bullets(li(p(t("x")), bullets(li(p(t("y")), bullets(li(p(t("z")))))))),
      {
        type: "orderedList",
        attrs: { start: 9, type: null },
        content: [li(p(t("nine")), p(t("more"))), li(p(t("ten")))],
      },
      {
        type: "taskList",
        content: [
          task(true, p(t("done"))),
          task(false, p(t("open")), { type: "taskList", content: [task(false, p(t("sub")))] }),
        ],
      },
      { type: "blockquote", content: [p(t("first")), p(t("second"))] },
      { type: "codeBlock", attrs: { language: "ts" }, content: [t("let a = 1;\nlet b = 2;")] },
      { type: "codeBlock", attrs: { language: null }, content: [t("plain")] },
      { type: "horizontalRule" },
      p(),
    );
    expect(noteToMarkdown(everything, "All").split("\n")).toEqual([
      "# All",
      "",
      "## Plan",
      "",
      "**bold** ***both*** ~~gone~~ ==marked==",
      "",
      "under `x = 1` [**site**](https://b.example)",
      "",
      "line one  ",
      "line two",
      "",
      "- x",
      "",
      "  - y",
      "",
      "    - z",
      "",
      "9. nine",
      "",
      "   more",
      "10. ten",
      "",
      "- [x] done",
      "- [ ] open",
      "",
      "  - [ ] sub",
      "",
      "> first",
      ">",
      "> second",
      "",
      "```ts",
      "let a = 1;",
      "let b = 2;",
      "```",
      "",
      "```",
      "plain",
      "```",
      "",
      "---",
      "",
    ]);
  });

  it("exports the nested list of the example as eleven lines and one final newline", () => {
    const text = noteToMarkdown(
      doc(p(t("a")), p(t("b")), h(2, "T"), bullets(li(p(t("x")), bullets(li(p(t("y"))))))),
      "N",
    );
    expect(text).toBe("# N\n\na\n\nb\n\n## T\n\n- x\n\n  - y\n");
  });

  it.each([
    ["runs of empty paragraphs leave one empty line", doc(p(t("a")), p(), p(), p(), p(t("b"))), "a\n\nb\n"],
    ["an empty document is one newline", doc(p()), "\n"],
    ["an absent document is one newline", null, "\n"],
    ["a heading without a level is level 1", doc({ type: "heading", content: [t("H")] }), "# H\n"],
    [
      "a list without start counts from 1",
      doc({ type: "orderedList", content: [li(p(t("a"))), li(p(t("b")))] }),
      "1. a\n2. b\n",
    ],
  ])("%s", (_name, document, expected) => {
    expect(noteToMarkdown(document)).toBe(expected);
  });

  it("ends an empty titled note after its heading", () => {
    expect(noteToMarkdown(doc(p()), "Title")).toBe("# Title\n");
  });
});

describe("markdownFileName", () => {
  it.each([
    ["Plan:week 1//2?", "Plan week 1 2.md"],
    ['  a\\b*c"d<e>f|g  ', "a b c d e f g.md"],
    ["", "Untitled.md"],
    ["/:?*", "Untitled.md"],
    ["Notes", "Notes.md"],
  ])("%j gives %j", (title, name) => {
    expect(markdownFileName(title, "Untitled")).toBe(name);
  });
});
