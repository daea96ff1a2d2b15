// @vitest-environment jsdom
// The editor reads and writes the stored note document exactly: what it
// writes comes back unchanged through parseNoteContent and through the
// editor again, and a document it is given keeps every node and mark.
import { Editor } from "@tiptap/core";
import { afterEach, describe, expect, it } from "vitest";
import { backupText, readBackup } from "../io/backup";
import { defaultSettings, type DataSet } from "../model/records";
import { editorContent, noteExtensions, openableDocument } from "./editorExtensions";
import { documentWords } from "./documentWords";
import { notePlainText, noteWordCount, parseNoteContent, type NoteDocument, type NoteNode } from "./noteDocument";

const t = (text: string, ...marks: object[]): NoteNode =>
  marks.length ? ({ type: "text", text, marks } as NoteNode) : { type: "text", text };
const p = (...content: NoteNode[]): NoteNode =>
  content.length ? { type: "paragraph", content } : { type: "paragraph" };
const link = {
  type: "link",
  attrs: { href: "https://a.example", target: "_blank", rel: "noopener noreferrer nofollow", class: null, title: null },
};

/** Every node and mark type of the note document, each attribute at a value of its own. */
export const everyNode: NoteDocument = {
  type: "doc",
  content: [
    { type: "heading", attrs: { level: 1 }, content: [t("Один")] },
    { type: "heading", attrs: { level: 6 }, content: [t("Six")] },
    p(
      t("b", { type: "bold" }),
      t("i", { type: "italic" }),
      t("s", { type: "strike" }),
      t("u", { type: "underline" }),
      t("h", { type: "highlight" }),
      t("c", { type: "code" }),
      t("l", link),
    ),
    p(t("before"), { type: "hardBreak" }, t("after")),
    {
      type: "bulletList",
      content: [
        {
          type: "listItem",
          content: [p(t("x")), { type: "bulletList", content: [{ type: "listItem", content: [p(t("y"))] }] }],
        },
      ],
    },
    { type: "orderedList", attrs: { start: 9, type: "a" }, content: [{ type: "listItem", content: [p(t("nine"))] }] },
    {
      type: "taskList",
      content: [
        {
          type: "taskItem",
          attrs: { checked: true },
          content: [
            p(t("done")),
            { type: "taskList", content: [{ type: "taskItem", attrs: { checked: false }, content: [p(t("sub"))] }] },
          ],
        },
      ],
    },
    { type: "blockquote", content: [p(t("q"))] },
    { type: "codeBlock", attrs: { language: "ts" }, content: [t("let a = 1;")] },
    { type: "codeBlock", attrs: { language: null }, content: [t("plain")] },
    { type: "horizontalRule" },
    p(),
  ],
};

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

function open(content: NoteDocument | null): Editor {
  editor = new Editor({ extensions: noteExtensions(), content: editorContent(content), injectCSS: false });
  return editor;
}

describe("the note editor and the stored document", () => {
  it("keeps a document with every node and mark as it was given", () => {
    expect(open(everyNode).getJSON()).toEqual(everyNode);
  });

  it("writes text that reads back unchanged, also through a second editor", () => {
    const first = open(null);
    first.chain().focus().insertContent("Заголовок").setHeading({ level: 2 }).run();
    first
      .chain()
      .focus("end")
      .insertContent(
        editorContent([
          p(t("жирный", { type: "bold" })),
          { type: "taskList", content: [{ type: "taskItem", attrs: { checked: false }, content: [p(t("дело"))] }] },
        ])!,
      )
      .run();
    const stored = JSON.stringify(first.getJSON());
    const parsed = parseNoteContent(stored);
    expect(parsed).toEqual(first.getJSON());
    first.destroy();
    expect(JSON.stringify(open(parsed).getJSON())).toBe(stored);
  });

  it("appends an empty paragraph after a last block of another kind", () => {
    const doc = open({ type: "doc", content: [{ type: "horizontalRule" }] });
    doc.commands.insertContentAt(doc.state.doc.content.size, editorContent({ type: "codeBlock", content: [t("x")] })!);
    expect(doc.getJSON().content?.at(-1)).toEqual({ type: "paragraph" });
  });

  it("does not make a link of an address other than web, mail or phone", () => {
    const doc = open(null);
    doc.chain().focus().insertContent("go").selectAll().setLink({ href: "javascript:alert(1)" }).run();
    expect(JSON.stringify(doc.getJSON())).not.toContain("link");
    doc.chain().focus().selectAll().setLink({ href: "https://ok.example" }).run();
    expect(JSON.stringify(doc.getJSON())).toContain("https://ok.example");
  });

  it.each([
    ["no blocks", { type: "doc", content: [] }],
    ["an unknown node", { type: "doc", content: [{ type: "nope" }] }],
    ["text straight in the document", { type: "doc", content: [{ type: "text", text: "x" }] }],
    ["a heading inside a paragraph", { type: "doc", content: [{ type: "paragraph", content: [{ type: "heading" }] }] }],
  ])("opens a stored document with %s as the empty document", (_name, doc) => {
    expect(openableDocument(doc as NoteDocument, noteExtensions())).toBeNull();
  });

  it("opens a well-formed document as it is", () => {
    expect(openableDocument(everyNode, noteExtensions())).toBe(everyNode);
  });

  it("is carried unchanged by a backup written and read back", () => {
    const written = JSON.stringify(open(everyNode).getJSON());
    const schedule = {
      id: "s1",
      name: "S",
      color: "#3E63DD",
      icon: "",
      visible: true,
      position: 0,
      createdAt: "2026-01-01T00:00:00.000Z",
    };
    const note = {
      id: "n1",
      title: "N",
      scheduleId: "s1",
      content: written,
      createdAt: "2026-01-01T00:00:00.000Z",
      updatedAt: "2026-01-02T00:00:00.000Z",
    };
    const data: DataSet = { schedules: [schedule], events: [], links: [], notes: [note], settings: defaultSettings };
    const [restored] = readBackup(backupText(data)).notes;
    expect(restored.content).toBe(written);
    expect(parseNoteContent(restored.content)).toEqual(everyNode);
  });
});

describe("the editor's word count", () => {
  it("counts as the plain text does, also after edits that reuse untouched blocks", () => {
    const doc = open(everyNode);
    const counted = () => noteWordCount(notePlainText(doc.getJSON() as NoteDocument));
    expect(documentWords(doc.state.doc)).toBe(counted());
    doc.chain().focus("end").insertContent("ещё два").run();
    doc.chain().focus("start").insertContent("и ").run();
    expect(documentWords(doc.state.doc)).toBe(counted());
    expect(counted()).toBeGreaterThan(15);
  });
});
